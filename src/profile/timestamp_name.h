// Identifiers of profiles, macros and effects: the local creation time,
// "2021_03_07_14_05_09_042". Also the check that a name read from a file has
// an identifier's form before it is used as a file name.
#pragma once

#include <chrono>
#include <filesystem>
#include <functional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace kx {

std::string MakeTimestampName(std::chrono::system_clock::time_point when);
std::string MakeTimestampName();

// A timestamp name for which folder/<name><extension> does not exist yet:
// starts at `when` and moves on a millisecond at a time while the name is
// taken. Empty when no free name was found (or the folder cannot be checked).
std::string MakeUniqueTimestampName(const std::filesystem::path& folder, std::string_view extension,
                                    std::chrono::system_clock::time_point when);
std::string MakeUniqueTimestampName(const std::filesystem::path& folder,
                                    std::string_view extension);
// The same, also passing over the names in `taken` (identifiers a list holds
// whose files may not exist); `when` ends past the name given, so asking again
// with it goes on from there.
std::string MakeUniqueTimestampName(const std::filesystem::path& folder, std::string_view extension,
                                    const std::set<std::string>& taken,
                                    std::chrono::system_clock::time_point& when);

// Entries sharing an identifier would delete each other's file: every later
// one of `ids` gets a fresh identifier, `copy(index, shared, fresh)` giving it
// its own file; one whose copy fails is cleared (no file of its own). Empty
// identifiers are left alone. True when any identifier changed.
bool SeparateSharedIdentifiers(
    const std::filesystem::path& folder, std::string_view extension, std::vector<std::string>& ids,
    const std::function<bool(std::size_t, const std::string&, const std::string&)>& copy);

// The timestamp form above, or a GUID (8-4-4-4-12 hex digits, braces optional).
// Such a name cannot leave its folder or name a hidden file.
bool IsIdentifierName(std::string_view name);

} // namespace kx
