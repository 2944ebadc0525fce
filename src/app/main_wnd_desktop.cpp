// The main window as a desktop citizen: the pointer over it counts as the
// window being active, the desktop's own keyboard and mouse settings, a start
// in the tray at login and, where no tray is, word of where the window went.
#include "app/main_wnd.h"

#include "app/desktop_notice.h"
#include "app/desktop_settings_launcher.h"
#include "app/main_wnd_parts.h"
#include "device/model/base/corvanta_usb_device.h"
#include "platform/debug_out.h"
#include "ui/kx_ui.h"

#include <QDBusConnection>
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
    TellNoTray();
}

void CMainWnd::TellNoTray() {
    if (m_noTrayTold)
        return;
    m_noTrayTold = true;
    // Waits in the window for the user's return.
    if (ui::CControlUI* hint = GetPaintManager().FindControl(kNoTrayHint))
        hint->SetVisible(true);
    const QDBusConnection bus =
        m_noticeBus.isEmpty() ? QDBusConnection::sessionBus() : QDBusConnection(m_noticeBus);
    SendDesktopNotice(bus, {QStringLiteral("Kestrelix"), QStringLiteral("org.kestrelix.Kestrelix"),
                            GetPaintManager().GetText(QStringLiteral("app_name")),
                            GetPaintManager().GetText(kNoTrayHint),
                            QStringLiteral("org.kestrelix.Kestrelix")});
}

void CMainWnd::OnNoTrayHint(ui::TNotifyUI& msg, int) {
    if (msg.pSender)
        msg.pSender->SetVisible(false);
}

} // namespace kx
