// What the files of the main window share: the routing row and the names of
// the layout's containers more than one of them uses.
#pragma once

#include "app/main_wnd.h"

namespace kx {

inline const QString kPowerSwitch = QStringLiteral("device_power_switch");
inline const QString kNoDeviceHint = QStringLiteral("No_device_Link");
inline const QString kNoDeviceDetail = QStringLiteral("no_device_hint");
inline const QString kNoTrayHint = QStringLiteral("no_tray_hint");

// One row of the notification routing: type, control name (or name prefix),
// whether it needs a selected device, and the handler; a null handler is a
// route whose panel is not built yet.
struct CMainWnd::Route {
    const char* type;
    const char* name;
    bool prefix;
    bool needsDevice;
    int arg;
    void (CMainWnd::*handler)(ui::TNotifyUI&, int);
};

} // namespace kx
