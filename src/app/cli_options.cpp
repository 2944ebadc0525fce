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
    {"--check-updates", CliMode::CheckUpdates,
     "ask the update server about the program and the connected devices and print one line each"},
};

struct RunFlag {
    const char* name;
    const char* help;
};

constexpr RunFlag kRunFlags[] = {
    {"--demo", "start with emulated devices (keyboard, mouse, mouse pad, headset)"},
    {"--minimized", "start in the tray without showing the window (the login start)"},
    {"--screenshot FILE", "save the window as PNG once it is shown, then exit"},
};

} // namespace

CliOptions ParseCommandLine(const std::vector<std::string>& args) {
    CliOptions options;
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        if (arg == "--demo") {
            options.demo = true;
            continue;
        }
        if (arg == "--minimized") {
            options.minimized = true;
            continue;
        }
        if (arg == "--screenshot") {
            if (i + 1 >= args.size())
                return {CliMode::Invalid, false, {}, "--screenshot needs a file"};
            options.screenshot = args[++i];
            continue;
        }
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
            return {CliMode::Invalid, false, {}, "unknown option '" + arg + "'"};
    }
    return options;
}

void PrintUsage(std::ostream& out) {
    out << "usage: kestrelix [--demo] [--minimized] [--screenshot FILE]\n"
           "       kestrelix --list-devices | --probe | --check-updates | --version | --help\n"
           "Configuration centre for the keyboard, mouse, mouse pad and headset.\n\n";
    auto line = [&out](const std::string& name, const char* help) {
        out << "  " << name << std::string(name.size() < 20 ? 20 - name.size() : 1, ' ') << help
            << "\n";
    };
    for (const RunFlag& f : kRunFlags)
        line(f.name, f.help);
    for (const Flag& f : kFlags)
        line(f.name, f.help);
    out << "\nEmulated devices on the virtual HID bus are seen when KESTRELIX_VHID_DIR names "
           "its folder.\n";
}

} // namespace kx
