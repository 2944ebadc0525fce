#include "platform/desktop/program_look.h"

#include "platform/file_io.h"

#include <cstdlib>
#include <filesystem>
#include <map>
#include <sstream>
#include <vector>

namespace kx::desktop {
namespace {

namespace fs = std::filesystem;

constexpr std::uintmax_t kMaxEntrySize = 256 * 1024;

std::vector<fs::path> DataDirs() {
    std::vector<fs::path> dirs;
    const char* home = std::getenv("XDG_DATA_HOME");
    const char* user = std::getenv("HOME");
    if (home && *home)
        dirs.emplace_back(home);
    else if (user && *user)
        dirs.push_back(fs::path(user) / ".local/share");
    const char* system = std::getenv("XDG_DATA_DIRS");
    std::stringstream list((system && *system) ? system : "/usr/local/share:/usr/share");
    for (std::string dir; std::getline(list, dir, ':');)
        if (!dir.empty())
            dirs.emplace_back(dir);
    return dirs;
}

struct Entry {
    std::string name;
    std::string icon;
};

// The [Desktop Entry] group's Exec's program, Name and Icon.
std::pair<std::string, Entry> ReadEntry(const fs::path& file) {
    const fileio::FileBytes bytes = fileio::ReadFileBytes(file, kMaxEntrySize);
    std::istringstream in(bytes.bytes);
    std::string exec;
    Entry entry;
    bool inGroup = false;
    for (std::string line; std::getline(in, line);) {
        if (!line.empty() && line.front() == '[') {
            inGroup = line == "[Desktop Entry]";
            continue;
        }
        if (!inGroup)
            continue;
        if (line.starts_with("Exec="))
            exec = line.substr(5);
        else if (line.starts_with("Name="))
            entry.name = line.substr(5);
        else if (line.starts_with("Icon="))
            entry.icon = line.substr(5);
    }
    // The first word that is neither "env" nor a variable it sets is the program.
    std::istringstream words(exec);
    std::string program;
    while (words >> program &&
           (program == "env" || (program.find('=') != std::string::npos && program[0] != '/'))) {
    }
    return {fs::path(program).filename().string(), entry};
}

// An icon name as an image file: the name itself when it is a path, else the
// hicolor theme's or the pixmaps folder's file.
std::string IconFile(const std::string& icon) {
    if (icon.empty())
        return {};
    std::error_code ec;
    if (icon.front() == '/')
        return fs::is_regular_file(icon, ec) ? icon : std::string();
    for (const fs::path& dir : DataDirs())
        for (const char* size : {"48x48", "scalable", "64x64", "32x32", "128x128", "256x256"})
            for (const char* ext : {".png", ".svg"}) {
                const fs::path file = dir / "icons/hicolor" / size / "apps" / (icon + ext);
                if (fs::is_regular_file(file, ec))
                    return file.string();
            }
    for (const char* ext : {".png", ".svg"}) {
        const fs::path file = fs::path("/usr/share/pixmaps") / (icon + ext);
        if (fs::is_regular_file(file, ec))
            return file.string();
    }
    return {};
}

} // namespace

ProgramLooks::ProgramLooks() {
    // The first folder that has an entry for a program wins, as on the desktop.
    for (const fs::path& dir : DataDirs()) {
        std::error_code ec;
        for (fs::recursive_directory_iterator it(dir / "applications", ec), end; !ec && it != end;
             it.increment(ec)) {
            if (it->path().extension() != ".desktop")
                continue;
            auto [program, entry] = ReadEntry(it->path());
            if (!program.empty())
                m_entries.emplace(program, Entry{entry.name, entry.icon});
        }
    }
}

ProgramLook ProgramLooks::Of(const std::string& exe) const {
    const std::string file = fs::path(exe).filename().string();
    ProgramLook look{file, {}};
    if (const auto it = m_entries.find(file); it != m_entries.end()) {
        if (!it->second.name.empty())
            look.name = it->second.name;
        look.icon = IconFile(it->second.icon);
    }
    return look;
}

} // namespace kx::desktop
