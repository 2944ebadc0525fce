#include "platform/desktop/autostart.h"

#include "platform/app_paths.h"
#include "platform/file_io.h"

#include <unistd.h>

#include <cstdlib>
#include <sstream>
#include <system_error>

namespace kx::desktop {

namespace fs = std::filesystem;

namespace {

bool IsSet(const char* value) {
    return value != nullptr && value[0] != '\0';
}

// One Exec argument: quoted when it holds a reserved character, with the
// escapes the desktop entry format asks for inside quotes and in values.
std::string ExecArgument(const std::string& arg) {
    static constexpr std::string_view kReserved = " \t\"'\\><~|&;$*?#()`";
    const bool quote = arg.find_first_of(kReserved) != std::string::npos;
    std::string out;
    for (char c : arg) {
        if (c == '%') {
            out += "%%";
            continue;
        }
        if (quote && (c == '"' || c == '`' || c == '$' || c == '\\'))
            out += '\\';
        out += c;
    }
    if (quote)
        out = '"' + out + '"';
    // The value itself is a string: its backslashes are escaped once more.
    std::string value;
    for (char c : out) {
        if (c == '\\')
            value += '\\';
        value += c;
    }
    return value;
}

} // namespace

fs::path AutostartEntryPathFrom(const char* xdgConfigHome, const char* home) {
    fs::path config;
    if (IsSet(xdgConfigHome) && fs::path(xdgConfigHome).is_absolute())
        config = xdgConfigHome;
    else if (IsSet(home))
        config = fs::path(home) / ".config";
    else
        return {};
    return config / "autostart" / kAutostartFile;
}

fs::path AutostartEntryPath() {
    return AutostartEntryPathFrom(std::getenv("XDG_CONFIG_HOME"), std::getenv("HOME"));
}

std::string AutostartEntryText(const fs::path& program) {
    const std::string path = program.string();
    if (path.empty() || path.find_first_of("\n\r") != std::string::npos)
        return {};
    return "[Desktop Entry]\n"
           "Type=Application\n"
           "Name=Kestrelix\n"
           "Comment=Keeps the keyboard, mouse, mouse pad and headset set up from the tray\n"
           "Exec=" +
           ExecArgument(path) +
           " --minimized\n"
           "Icon=org.kestrelix.Kestrelix\n"
           "Terminal=false\n"
           "X-GNOME-Autostart-enabled=true\n";
}

bool IsAutostartEnabled(const fs::path& entry) {
    const fileio::FileBytes file = fileio::ReadFileBytes(entry, fileio::kMaxSettingsFileSize);
    if (file.status != fileio::ReadStatus::Ok && file.status != fileio::ReadStatus::Empty)
        return false;
    std::istringstream in(file.bytes);
    for (std::string line; std::getline(in, line);)
        if (line == "Hidden=true")
            return false;
    return true;
}

bool IsAutostartEnabled() {
    return IsAutostartEnabled(AutostartEntryPath());
}

bool SetAutostart(const fs::path& entry, bool on, const fs::path& program) {
    if (entry.empty())
        return false;
    std::error_code ec;
    if (!on) {
        fs::remove(entry, ec);
        return !ec && !fs::exists(entry, ec);
    }
    const std::string text = AutostartEntryText(program);
    if (text.empty())
        return false;
    fs::create_directories(entry.parent_path(), ec);
    // A half-written entry must never be what the session reads at login.
    return fileio::WriteFileAtomic(entry, text);
}

bool SetAutostart(bool on) {
    return SetAutostart(AutostartEntryPath(), on, paths::ExecutableFolder() / "kestrelix");
}

} // namespace kx::desktop
