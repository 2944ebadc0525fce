// The program's start-up and tear-down around the UI event loop.
#pragma once

#include <QString>

namespace kx {

struct AppOptions {
    bool demo = false;      // emulated devices on a private bus in this process
    QString screenshot;     // save the window here once it is shown, then exit
    bool minimized = false; // start in the tray
};

int RunApplication(int argc, char** argv, const AppOptions& options);

} // namespace kx
