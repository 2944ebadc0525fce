// Where the program keeps per-user data and where it finds the data folders
// it ships with (skin/, DefaultData/, Font/).
#pragma once

#include <filesystem>
#include <optional>
#include <string_view>

namespace kx::paths {

inline constexpr std::string_view kProductFolder = "Kestrelix";
inline constexpr std::string_view kDefaultDataFolder = "DefaultData";

// Per-user root, "$XDG_DATA_HOME/Kestrelix" or "$HOME/.local/share/Kestrelix".
// Not created here.
std::filesystem::path UserDataRoot();
// The same from explicit environment values (nullptr or "" = unset). A relative
// XDG_DATA_HOME is ignored, as the XDG base directory rules require.
std::filesystem::path UserDataRootFrom(const char* xdgDataHome, const char* home);

// The per-user root, created when missing; nullopt when it cannot be created.
std::optional<std::filesystem::path> EnsureUserDataRoot();
std::optional<std::filesystem::path> EnsureUserDataRoot(const std::filesystem::path& root);

// One device family's folder below the per-user root, created when missing.
// nullopt when the family is not a plain folder name or the folder cannot be made.
std::optional<std::filesystem::path> DeviceFolder(std::string_view family);
std::optional<std::filesystem::path> DeviceFolder(const std::filesystem::path& root,
                                                  std::string_view family);

// A single path component: not empty, no separator, not "." or "..".
bool IsPlainName(std::string_view name);

// Folder of the running executable (from /proc/self/exe); empty when unknown.
std::filesystem::path ExecutableFolder();

// Program folder: $KESTRELIX_HOME when set, else the executable's folder when it
// holds DefaultData/ (build tree), else ../share/kestrelix beside it (installed).
std::filesystem::path ProgramFolder();
std::filesystem::path ProgramFolderFrom(const char* kestrelixHome,
                                        const std::filesystem::path& executableFolder);

// ProgramFolder()/DefaultData and the family's factory profile in it.
std::filesystem::path DefaultDataFolder();
std::filesystem::path DefaultTemplatePath(const std::filesystem::path& defaultDataFolder,
                                          std::string_view family);

} // namespace kx::paths
