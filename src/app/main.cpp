/*
 * Reads the command line into one mode and runs it; the mode's result is the exit code of the
 * process. Run starts the window program, while the other modes print their result and end. The
 * update check and the probe make one discovery pass and pass on what it found.
 */
#include "app/application.h"
#include "app/check_updates_command.h"
#include "app/cli_options.h"
#include "app/list_devices_command.h"
#include "app/probe_command.h"
#include "device/access/discover_once.h"
#include "platform/hid/default_backends.h"
#include "platform/installed_version.h"
#include "update/update_server.h"
#include "update/update_time_file.h"

#include <iostream>

int main(int argc, char** argv) {
    using namespace kx;
    // Starting at argv + 1 leaves out the program name.
    const CliOptions options = ParseCommandLine(std::vector<std::string>(argv + 1, argv + argc));
    switch (options.mode) {
    case CliMode::Run:
        return RunApplication(argc, argv,
                              {options.demo, QString::fromStdString(options.screenshot),
                               options.minimized, QString::fromStdString(options.screenshotTour),
                               QSize(options.windowWidth, options.windowHeight)});
    case CliMode::Invalid:
        std::cerr << "kestrelix: " << options.error << "\n";
        PrintUsage(std::cerr);
        return 2;
    case CliMode::Help:
        PrintUsage(std::cout);
        return 0;
    case CliMode::Version:
        std::cout << "kestrelix " << BuildVersionText() << "\n";
        return 0;
    case CliMode::ListDevices:
        // The temporary HID system lives until the full expression ends, so it outlasts the call
        // that uses it.
        return RunListDevices(*hid::MakeDefaultHidSystem(), std::cout, std::cerr);
    // The braces confine the locals; without them the jump to a later case would cross their
    // initialisation, which C++ rejects.
    case CliMode::CheckUpdates: {
        const auto system = hid::MakeDefaultHidSystem();
        const auto targets =
            update::BuildUpdateTargets(PageVersionsOf(*system, DiscoverOnce(*system)),
                                       InstalledVersion(), InstalledVersionText());
        return RunCheckUpdates(targets, {update::UpdateBaseUrl(), update::UpdateTimePath()},
                               InterfaceTexts(), std::cout, std::cerr);
    }
    case CliMode::Probe: {
        const auto system = hid::MakeDefaultHidSystem();
        std::vector<ClaimedEntry> claimed;
        for (auto& [index, identity] : DiscoverOnce(*system))
            claimed.push_back({index, identity});
        return RunProbe(*system, claimed, std::cout, std::cerr);
    }
    }
    // Reached only by a mode value that has no case above; it ends with the same code as an
    // invalid command line.
    return 2;
}
