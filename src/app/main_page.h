// CMainPage: the notification pump registered with the main window under the
// name "mainpage". Controls that name it as their virtual window reach it
// first; it handles nothing itself, so their notifications go on to the
// window's own routes.
#pragma once

#include "ui/notify_pump.h"

namespace kx {

class CMainPage : public ui::CNotifyPump {
public:
    static constexpr const char* kName = "mainpage";
};

} // namespace kx
