// One row of the main window's notification routing, shared by the files
// that add routes.
#pragma once

#include "app/main_wnd.h"

namespace kx {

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
