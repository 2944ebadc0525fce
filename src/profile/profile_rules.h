// Automatic profiles: an ordered list of rules, each naming a program, the
// devices it concerns and the profile they take while that program is in use.
// Kept as "ProfileRules.json" in the per-user folder.
#pragma once

#include "platform/desktop/program_info.h"
#include "platform/file_io.h"

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace kx {

inline constexpr const char* kProfileRulesFile = "ProfileRules.json";

enum class RuleMatch {
    Program,     // the executable's file name, or its path when the rule holds a '/'
    WindowClass, // WM_CLASS, either part, letter case ignored
};

struct ProfileRule {
    std::string program;
    RuleMatch match = RuleMatch::Program;
    std::string device; // a family: "keyboard", "mouse", "mousepad" or "headset"
    int productId = 0;  // a specific device of the family; 0 any
    std::string profile;
    bool operator==(const ProfileRule&) const = default;
};

// The families a rule may name, as the device API names them.
const std::vector<std::string>& RuleDeviceNames();

// Whether the program is the one the rule names. The command line is looked
// at too, so that a program run through an interpreter or a compatibility
// layer (whose executable is that layer) is found by its own name.
bool RuleMatches(const ProfileRule& rule, const desktop::ProgramInfo& program);
// Whether the rule concerns the device (family name as above, product id).
bool RuleNamesDevice(const ProfileRule& rule, const std::string& family, int productId);

struct RuleFile {
    fileio::ReadStatus status = fileio::ReadStatus::Missing;
    std::vector<ProfileRule> rules;
};

// The rules file of the per-user folder.
std::filesystem::path ProfileRulesPath();
// A missing file holds no rules. A damaged one (not JSON, not a rule list)
// is kept as "<file>.bak" and reads as no rules; a rule lacking a program, a
// known device or a profile is left out.
RuleFile ReadProfileRules(const std::filesystem::path& file);
// Atomic; false when the file could not be written.
bool WriteProfileRules(const std::filesystem::path& file, const std::vector<ProfileRule>& rules);

} // namespace kx
