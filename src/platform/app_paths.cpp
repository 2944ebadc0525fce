/*
 * Works out the per-user data folder and the program's own folder from the environment, with
 * fallbacks. The "From" functions take the environment values as arguments and hold the rules;
 * their short counterparts read the real environment and pass it on. Folders are created only
 * through EnsureDirectory().
 */
#include "platform/app_paths.h"

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>
#include <system_error>

namespace kx::paths {

namespace fs = std::filesystem;

namespace {

bool IsSet(const char* value) {
    return value != nullptr && value[0] != '\0';
}

// HOME may be unset under some service managers; the password database still knows.
const char* HomeFromPasswd() {
    // pw_dir points into storage the next lookup may overwrite; the caller copies it into a path
    // at once.
    const passwd* entry = getpwuid(getuid());
    return entry != nullptr ? entry->pw_dir : nullptr;
}

std::optional<fs::path> EnsureDirectory(const fs::path& dir) {
    std::error_code ec;
    fs::create_directories(dir, ec);
    // The directory test decides, not the creation result: an existing folder passes, while a
    // plain file of that name gives nullopt.
    if (!fs::is_directory(dir, ec)) {
        return std::nullopt;
    }
    return dir;
}

} // namespace

fs::path UserDataRootFrom(const char* xdgDataHome, const char* home) {
    // With XDG_DATA_HOME "data" and HOME "/home/u" the result is /home/u/.local/share/Kestrelix.
    if (IsSet(xdgDataHome) && fs::path(xdgDataHome).is_absolute()) {
        return fs::path(xdgDataHome) / kProductFolder;
    }
    if (!IsSet(home)) {
        home = HomeFromPasswd();
    }
    // Without any home folder there is nowhere sensible; /tmp keeps the program usable.
    fs::path base = IsSet(home) ? fs::path(home) : fs::temp_directory_path();
    return base / ".local" / "share" / kProductFolder;
}

fs::path UserDataRoot() {
    return UserDataRootFrom(std::getenv("XDG_DATA_HOME"), std::getenv("HOME"));
}

std::optional<fs::path> EnsureUserDataRoot(const fs::path& root) {
    return EnsureDirectory(root);
}

std::optional<fs::path> EnsureUserDataRoot() {
    return EnsureUserDataRoot(UserDataRoot());
}

bool IsPlainName(std::string_view name) {
    // A string_view can hold a NUL, which would cut the name short once it reaches a system call.
    return !name.empty() && name != "." && name != ".." &&
           name.find('/') == std::string_view::npos && name.find('\0') == std::string_view::npos;
}

std::optional<fs::path> DeviceFolder(const fs::path& root, std::string_view family) {
    // Checked before joining, because ".." would climb out of the root and an absolute name would
    // replace it.
    if (!IsPlainName(family)) {
        return std::nullopt;
    }
    return EnsureDirectory(root / fs::path(std::string(family)));
}

std::optional<fs::path> DeviceFolder(std::string_view family) {
    return DeviceFolder(UserDataRoot(), family);
}

fs::path ExecutableFolder() {
    std::error_code ec;
    fs::path exe = fs::read_symlink("/proc/self/exe", ec);
    return ec ? fs::path() : exe.parent_path();
}

fs::path ProgramFolderFrom(const char* kestrelixHome, const fs::path& executableFolder) {
    if (IsSet(kestrelixHome)) {
        return fs::path(kestrelixHome);
    }
    std::error_code ec;
    if (fs::is_directory(executableFolder / kDefaultDataFolder, ec)) {
        return executableFolder;
    }
    // Resolved as text, without touching the disk: /opt/k/bin becomes /opt/k/share/kestrelix.
    return (executableFolder / ".." / "share" / "kestrelix").lexically_normal();
}

fs::path ProgramFolder() {
    return ProgramFolderFrom(std::getenv("KESTRELIX_HOME"), ExecutableFolder());
}

fs::path DefaultDataFolder() {
    return ProgramFolder() / kDefaultDataFolder;
}

fs::path DefaultTemplatePath(const fs::path& defaultDataFolder, std::string_view family) {
    return defaultDataFolder / (std::string(family) + ".Json");
}

} // namespace kx::paths
