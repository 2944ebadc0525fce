/*
 * Turns the argument list into one CliOptions and prints the help. ParseCommandLine walks the
 * arguments once, taking values along with their options, and checks combinations after the walk,
 * so options may come in any order. The first error ends it with mode Invalid and a message. The
 * modes come from kFlags, which PrintUsage prints too.
 */
#include "app/cli_options.h"

#include <ostream>
#include <utility>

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

// Used for the help only: ParseCommandLine tests these names itself, so a new run option needs an
// entry here and a branch there.
constexpr RunFlag kRunFlags[] = {
    {"--demo", "start with emulated devices (keyboard, mouse, mouse pad, headset)"},
    {"--minimized", "start in the tray without showing the window (the login start)"},
    {"--screenshot FILE", "save the window as PNG once it is shown, then exit"},
    {"--screenshot-tour DIR",
     "save every device page and tab, and the settings, music, colour-picker and about "
     "windows, as PNG files in DIR, then exit"},
    {"--window-size WxH",
     "with --screenshot or --screenshot-tour: the window's size at scale 1 (the screen's "
     "scale multiplies it)"},
};

// Starts from fresh options, so nothing parsed before the error reaches the caller.
CliOptions Invalid(std::string error) {
    CliOptions options;
    options.mode = CliMode::Invalid;
    options.error = std::move(error);
    return options;
}

// "1000x640" into its two numbers; false for anything else.
bool ParseSize(const std::string& text, int& width, int& height) {
    // For "1000x640" x is 4, giving "1000" and "640". "x640" and "1000x" stop here; in "10x20x30"
    // the second part is "20x30" and fails the digit test.
    const std::size_t x = text.find('x');
    if (x == std::string::npos || x == 0 || x + 1 >= text.size())
        return false;
    auto number = [](const std::string& s, int& out) {
        // Five digits at most keep std::stoi within range, up to 99999. Signs and spaces fail the
        // digit test, and 0 fails the last one.
        if (s.size() > 5 || s.find_first_not_of("0123456789") != std::string::npos)
            return false;
        out = std::stoi(s);
        return out > 0;
    };
    return number(text.substr(0, x), width) && number(text.substr(x + 1), height);
}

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
                return Invalid("--screenshot needs a file");
            // The next argument is taken as the value whatever it looks like, even with leading
            // dashes; ++i keeps the loop from reading it as an option.
            options.screenshot = args[++i];
            continue;
        }
        if (arg == "--screenshot-tour") {
            if (i + 1 >= args.size())
                return Invalid("--screenshot-tour needs a folder");
            options.screenshotTour = args[++i];
            continue;
        }
        if (arg == "--window-size") {
            if (i + 1 >= args.size() ||
                !ParseSize(args[i + 1], options.windowWidth, options.windowHeight))
                return Invalid("--window-size needs WIDTHxHEIGHT");
            ++i;
            continue;
        }
        bool known = false;
        for (const Flag& f : kFlags) {
            if (arg == f.name) {
                // With several modes the last one wins: "--version --help" shows the help.
                options.mode = f.mode;
                known = true;
            }
        }
        if (arg == "-h") {
            options.mode = CliMode::Help;
            known = true;
        }
        if (!known)
            return Invalid("unknown option '" + arg + "'");
    }
    if (!options.screenshot.empty() && !options.screenshotTour.empty())
        return Invalid("--screenshot and --screenshot-tour exclude each other");
    // ParseSize accepts only positive numbers, so a width above 0 means that a size was given.
    if (options.windowWidth > 0 && options.screenshot.empty() && options.screenshotTour.empty())
        return Invalid("--window-size goes with --screenshot or --screenshot-tour");
    return options;
}

void PrintUsage(std::ostream& out) {
    out << "usage: kestrelix [--demo] [--minimized] [--screenshot FILE | --screenshot-tour DIR]\n"
           "                 [--window-size WxH]\n"
           "       kestrelix --list-devices | --probe | --check-updates | --version | --help\n"
           "Configuration centre for the keyboard, mouse, mouse pad and headset.\n\n";
    auto line = [&out](const std::string& name, const char* help) {
        // Help texts start at one column: "--demo" has 6 characters and gets 18 spaces, while a
        // name of 24 or more gets one.
        out << "  " << name << std::string(name.size() < 24 ? 24 - name.size() : 1, ' ') << help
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
