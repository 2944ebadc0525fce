// The facts behind a refused open, read without privileges: where udev would
// find the project's rule, where a copy to install lies, and whether this
// user's session on the node's seat is the active one (sd-login).
#pragma once

#include "platform/hid/access_cause.h"

#include <filesystem>
#include <string>
#include <sys/types.h>
#include <vector>

namespace kx::hid {

inline constexpr const char* kUdevRuleName = "60-kestrelix.rules";

// udev's rule folders in the order it lets one file of a name shadow another.
std::vector<std::filesystem::path> UdevRuleFolders();
// Where this build keeps a copy of the rule: beside the build tree's program
// folder, and the rules folder the install puts it in.
std::vector<std::filesystem::path> RuleCopyFolders();

// The rule file udev reads: the first of `folders` holding kUdevRuleName
// decides; empty when none does or that one is masked (empty, or /dev/null).
std::string InstalledRule(const std::vector<std::filesystem::path>& folders);
// The first readable copy of the rule in `folders`; empty when none.
std::string RuleCopy(const std::vector<std::filesystem::path>& folders);

// `uid`'s session on `seat`: the active one, one in the background, or none.
SeatSession SessionOnSeat(uid_t uid, const std::string& seat);

// Everything together for a node of the running user.
AccessFacts SystemAccessFacts(bool nodeTagged, const std::string& seat);

} // namespace kx::hid
