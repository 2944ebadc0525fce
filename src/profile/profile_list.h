// A device family's profile list, "ProfileList.ini" (JSON despite its name):
// names in combo order, the file identifier of each, the selected entry. The
// profile panel shows it; every change re-reads the file and writes it back.
#pragma once

#include <json/json.h>

#include <filesystem>
#include <string>
#include <vector>

namespace kx {

inline constexpr int kMaxProfiles = 50;
inline constexpr const char* kProfileListFile = "ProfileList.ini";
inline constexpr int kHeadsetDeviceType = 7;

enum class ProfileResult {
    Ok,
    LimitReached,  // "message_text_30"
    DuplicateName, // "message_text_5"
    EmptyName,     // "message_text_5_1"
    NoSelection,
    OnlyProfile, // the last profile cannot be deleted
    InvalidFile, // an import that is not a profile
    WriteFailed,
};

struct ProfileEntry {
    std::string name;
    std::string uuid; // empty when the list held no usable identifier
};

// Naming rules (case is ignored when names are compared).
std::string NextProfileName(const std::vector<std::string>& names);                     // profileN
std::string CopyProfileName(const std::vector<std::string>& names, std::string name);   // "x copy"
std::string ImportProfileName(const std::vector<std::string>& names, std::string name); // "x(1)"

class ProfileList {
public:
    ProfileList(std::filesystem::path folder, std::filesystem::path templatePath, int deviceType);

    // Reads the list. A missing, empty or damaged one (unreadable, too large,
    // not JSON or not a list) is rebuilt from the profile files in the folder,
    // or holds "profile1" when there are none; a damaged list is first set
    // aside as "ProfileList.ini.damaged-<time>". Entries sharing an identifier
    // are given their own, each with its own copy of the file.
    ProfileResult Load();
    const std::vector<ProfileEntry>& Entries() const { return m_entries; }
    std::vector<std::string> Names() const;
    int Count() const { return static_cast<int>(m_entries.size()); }
    int Selected() const { return m_selected; }
    std::string CurrentUuid() const;
    std::filesystem::path FilePath(int index) const; // empty when none

    // Selects an entry; an index outside the list selects the first.
    ProfileResult Select(int index);
    // The new entry is appended; the selection stays where it is.
    ProfileResult Add(std::string* name = nullptr);
    ProfileResult Copy(std::string* name = nullptr);
    ProfileResult Import(const std::filesystem::path& source, std::string* name = nullptr);
    ProfileResult Export(const std::filesystem::path& target) const;
    // Removes the selected entry and its file; the entry before it (or the
    // first) becomes selected, which the caller then switches the device to.
    ProfileResult Delete();
    ProfileResult Rename(const std::string& name);
    // The selected profile starts again from the template (a headset keeps its
    // own equaliser presets).
    ProfileResult Reset();

private:
    void ReadEntries(const Json::Value& root);
    ProfileResult Rebuild();
    bool SeparateSharedFiles();
    bool CopyProfileFile(const std::string& from, const std::string& to,
                         const std::string& name) const;
    ProfileResult Append(const std::string& name, Json::Value document);
    bool WriteList() const;
    bool HasName(const std::string& name, int except = -1) const;

    std::filesystem::path m_folder;
    std::filesystem::path m_template;
    int m_deviceType;
    std::vector<ProfileEntry> m_entries;
    int m_selected = 0;
    bool m_listReplaceable = true; // false while a damaged list could not be set aside
};

} // namespace kx
