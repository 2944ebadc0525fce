// The program's start-up and tear-down around the UI event loop.
#pragma once

#include <QSize>
#include <QString>

namespace kx {

struct AppOptions {
    bool demo = false;      // emulated devices on a private bus in this process
    QString screenshot;     // save the window here once it is shown, then exit
    bool minimized = false; // start in the tray
    QString screenshotTour; // save every page, tab and window in this folder, then exit
    QSize windowSize;       // for the screenshots, at scale 1; empty: as fitted
};

int RunApplication(int argc, char** argv, const AppOptions& options);

} // namespace kx
