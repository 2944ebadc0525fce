// What the device code needs of the macro library file "macro.config" in a
// device folder: how many macros it lists and their names, in list order
// (a macro's place in the list is its number).
#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace kx::model {

inline constexpr std::string_view kMacroListFile = "macro.config";

// Names of "MacroInfo"[i]."MacroName"; a missing or malformed file lists none.
std::vector<std::string> MacroNames(const std::filesystem::path& deviceFolder);
int MacroCount(const std::filesystem::path& deviceFolder);

} // namespace kx::model
