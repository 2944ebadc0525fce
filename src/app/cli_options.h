// The kestrelix command line.
#pragma once

#include <iosfwd>
#include <string>
#include <vector>

namespace kx {

enum class CliMode { Run, Help, Version, ListDevices, Probe, CheckUpdates, Invalid };

struct CliOptions {
    CliMode mode = CliMode::Run;
    bool demo = false;
    std::string screenshot;     // file, for --screenshot
    std::string error;          // for Invalid
    bool minimized = false;     // start in the tray, window not shown
    std::string screenshotTour; // folder, for --screenshot-tour
    int windowWidth = 0;        // --window-size, in layout units (0: as fitted)
    int windowHeight = 0;
};

CliOptions ParseCommandLine(const std::vector<std::string>& args);
void PrintUsage(std::ostream& out);

} // namespace kx
