#include "app/cli_options.h"

#include <ostream>

namespace kx {
namespace {

struct Flag {
    const char* name;
    CliMode mode;
    const char* help;
};

constexpr Flag kFlags[] = {
    {"--help", CliMode::Help, "show this help and exit"},
    {"--version", CliMode::Version, "print the version and exit"},
    {"--list-devices", CliMode::ListDevices,
     "run one discovery pass and print the claimed device entries"},
    {"--probe", CliMode::Probe,
     "run one discovery pass, read every command collection found and print what it answered"},
};

} // namespace

CliOptions ParseCommandLine(const std::vector<std::string>& args) {
    CliOptions options;
    for (const std::string& arg : args) {
        bool known = false;
        for (const Flag& f : kFlags) {
            if (arg == f.name) {
                options.mode = f.mode;
                known = true;
            }
        }
        if (arg == "-h") {
            options.mode = CliMode::Help;
            known = true;
        }
        if (!known)
            return {CliMode::Invalid, "unknown option '" + arg + "'"};
    }
    return options;
}

void PrintUsage(std::ostream& out) {
    out << "usage: kestrelix [OPTION]\n"
           "Configuration centre for the keyboard, mouse, mouse pad and headset.\n\n";
    for (const Flag& f : kFlags)
        out << "  " << f.name << std::string(16 - std::string(f.name).size(), ' ') << f.help
            << "\n";
    out << "\nEmulated devices on the virtual HID bus are seen when KESTRELIX_VHID_DIR names "
           "its folder.\n";
}

} // namespace kx
