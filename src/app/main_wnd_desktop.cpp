// The main window as a desktop citizen: the pointer over it counts as the
// window being active, the desktop's own keyboard and mouse settings, and a
// start in the tray at login.
#include "app/main_wnd.h"

#include "app/desktop_settings_launcher.h"
#include "device/model/corvanta_usb_device.h"
#include "platform/debug_out.h"
#include "ui/kx_ui.h"

#include <QWidget>

namespace kx {

void CMainWnd::OnHover(bool inside) {
    DebugOut::Line(inside ? "鼠标移入" : "鼠标移出");
    for (auto& family : m_families)
        for (model::CCorvantaUSBDevice* d : family)
            d->SetWindowActive(inside);
}

void CMainWnd::OnDeviceSettings(ui::TNotifyUI&, int page) {
    if (page != static_cast<int>(DeviceSettingsPage::Keyboard) &&
        page != static_cast<int>(DeviceSettingsPage::Mouse))
        return;
    if (!OpenDeviceSettings(static_cast<DeviceSettingsPage>(page)))
        DebugOut::Line("no desktop settings to open for page " + std::to_string(page));
}

// A button leading to settings this desktop does not have is not shown.
void CMainWnd::ShowDeviceSettingsButtons(ui::CControlUI* under) {
    if (!under)
        return;
    for (ui::CControlUI* c : under->findChildren<ui::CControlUI*>()) {
        QString prefix;
        int page = -1;
        if (!ui::CNotifyPump::SplitIndexedName(c->GetName(), &prefix, &page) ||
            prefix != QLatin1String("windowdeviceset_"))
            continue;
        c->SetVisible((page == 0 || page == 1) &&
                      FindDeviceSettings(static_cast<DeviceSettingsPage>(page)).has_value());
    }
}

void CMainWnd::StayInTray() {
    SetWindowHiddenOnDevices(true);
    if (m_tray.IsVisible())
        return;
    // No tray to come back through: the task bar holds it.
    if (QWidget* w = GetHWND())
        w->showMinimized();
}

} // namespace kx
