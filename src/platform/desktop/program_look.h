// How the desktop presents a program: the name and icon of its desktop entry
// (XDG applications folders), found by the executable the entry starts.
#pragma once

#include <map>
#include <string>

namespace kx::desktop {

struct ProgramLook {
    std::string name; // the entry's Name, else the executable's file name
    std::string icon; // an image file; empty when the entry names none that exists
};

// The desktop entries as they are now (read once, when made).
class ProgramLooks {
public:
    ProgramLooks();
    // `exe`: the executable's path.
    ProgramLook Of(const std::string& exe) const;

private:
    struct Entry {
        std::string name;
        std::string icon;
    };
    std::map<std::string, Entry> m_entries; // by the file name of the program started
};

} // namespace kx::desktop
