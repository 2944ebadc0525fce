// Automatic profiles: the rules of "ProfileRules.json" and the program watch
// they need. Says, for a device, which rule applies to the programs in use;
// the main window makes the switches. The watch runs only while rules exist.
#pragma once

#include "platform/desktop/program_watch.h"
#include "profile/profile_rules.h"

#include <filesystem>
#include <functional>
#include <memory>
#include <vector>

namespace kx {

class AutoProfiles {
public:
    AutoProfiles(std::filesystem::path rulesFile, desktop::WatchKind kind);
    ~AutoProfiles();

    // Called whenever the programs in use (true) or the rules (false) changed.
    void SetOnChange(std::function<void(bool programs)> onChange) {
        m_onChange = std::move(onChange);
    }
    const std::vector<ProfileRule>& Rules() const { return m_rules; }
    // Stores the rules; false (and nothing changed) when they could not be written.
    bool SetRules(std::vector<ProfileRule> rules);
    // Reads the file again (another program, or the user, changed it).
    void Reload();

    // The first rule, in order, that names the device, whose profile is one
    // of `profiles` (letter case ignored) and whose program is in use; -1 none.
    int ActiveRule(const std::string& family, int productId,
                   const std::vector<std::string>& profiles) const;
    // Whether the rule's profile is one of `profiles`.
    static bool ProfileExists(const ProfileRule& rule, const std::vector<std::string>& profiles);
    // The watch's name; null while none runs.
    const char* WatchName() const { return m_watch ? m_watch->Name() : nullptr; }

private:
    void UpdateWatch();

    std::filesystem::path m_file;
    desktop::WatchKind m_kind;
    std::vector<ProfileRule> m_rules;
    std::unique_ptr<desktop::ProgramWatch> m_watch;
    std::function<void(bool)> m_onChange;
};

} // namespace kx
