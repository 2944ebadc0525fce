// The main window's settings window: opening it with the update targets of
// the connected devices, the messages it sends back, and the updater's
// progress handed on to it.
#include "app/main_wnd.h"

#include "app/language_service.h"
#include "app/program_bus.h"
#include "app/set_wnd.h"
#include "device/model/base/corvanta_usb_device.h"
#include "platform/app_paths.h"
#include "platform/installed_version.h"
#include "ui/kx_ui.h"
#include "update/update_server.h"
#include "update/update_time_file.h"
#include "update/updater.h"

#include <QWidget>

namespace kx {

// Gives one entry per page, taken from the first device of that family whose transport is open; a
// page without one keeps its zeroed entry. With a closed mouse first and an open wireless one
// second, the mouse page gets {true, version of the wireless handle, true}.
std::array<update::PageVersion, kPageCount> CMainWnd::PageVersions() {
    std::array<update::PageVersion, kPageCount> pages{};
    for (int page = 0; page < kPageCount; ++page) {
        for (model::CCorvantaUSBDevice* d : m_families[static_cast<std::size_t>(page)]) {
            CReportTransport& t = d->CommandTransport();
            if (!t.IsOpen())
                continue;
            const bool wireless = t.IsWireless();
            // The version has to come from the handle in use, since a transport has separate wired
            // and wireless ones.
            const CHidDevice& handle = wireless ? t.WirelessDevice() : t.WiredDevice();
            pages[static_cast<std::size_t>(page)] = {true, handle.GetAttributes().versionNumber,
                                                     wireless};
            break;
        }
    }
    return pages;
}

// Runs the settings window as a modal dialog living on this function's stack. A second request
// while it is open returns at once, so m_setWnd is both the guard against a second window and the
// way messages reach the open one.
void CMainWnd::OpenSettings(bool nearButton) {
    if (m_setWnd)
        return;
    CSetWnd wnd(GetPaintManager().GetResourceContext());
    CSetWnd::Setup setup;
    // Without a language service, or with a negative current index, the window starts on index 0.
    setup.languageIndex = m_language ? std::max(0, m_language->CurrentIndex()) : 0;
    setup.languageConfig =
        QString::fromStdString((paths::DefaultDataFolder() / "Language.config").string());
    setup.targets =
        update::BuildUpdateTargets(PageVersions(), InstalledVersion(), InstalledVersionText());
    setup.check = {update::UpdateBaseUrl(), update::UpdateTimePath()};
    setup.updater = update::FindUpdater();
    setup.toOwner = [this](unsigned msg, uintptr_t wParam) { SendMessage(msg, wParam); };
    setup.sdk = m_sdkSettings;
    setup.sdkStatus = m_sdkStatus;
    // Goes through ChangeSdkSettings, so what is chosen in the window is stored as well as
    // applied, and the resulting status goes back to the window.
    setup.applySdk = [this](const SdkSettings& s) { return ChangeSdkSettings(s); };
    // After the modal loop: the rules window is one of the main window's own.
    setup.openRules = [this] {
        QTimer::singleShot(0, GetCallTarget(), [this] { OpenRulesForSelected(); });
    };
    wnd.SetUp(std::move(setup));
    if (!wnd.Create(GetHWND(), QStringLiteral("  "), ui::wndstyle::kTool))
        return;
    QWidget* main = GetHWND();
    QWidget* own = wnd.GetHWND();
    if (nearButton && main && own) {
        const double scale = GetPaintManager().GetDPIScale();
        const QRect frame = main->geometry();
        // QRect::right() is the last column inside the frame, hence the + 1. A frame at x 100,
        // 1000 wide, ends at 1100; with a window 400 wide at scale 1.5 the left edge is 1100 - 400
        // - 45 = 655, and the top lies 90 below the frame's.
        own->move(frame.right() + 1 - own->width() - qRound(30 * scale),
                  frame.top() + qRound(60 * scale));
    } else {
        wnd.CenterWindow();
    }
    // The pointer is set only for the length of the modal loop. It must be null again before wnd
    // is destroyed on return, because the language, progress and closing code use it whenever it
    // is not null.
    m_setWnd = &wnd;
    wnd.ShowModal();
    m_setWnd = nullptr;
}

void CMainWnd::OnSettingsButton(ui::TNotifyUI&, int) {
    OpenSettings(true);
}

// Returns true for the messages it knows even when there was nothing to do, such as a missing
// control or a closed settings window; false leaves the message to the caller.
bool CMainWnd::HandleSettingsMessage(unsigned msg, uintptr_t wParam, intptr_t lParam) {
    switch (msg) {
    case mainmsg::kOpenSettings:
        OpenSettings(false);
        return true;
    case mainmsg::kClearUpdateMark:
        if (auto* button = dynamic_cast<ui::CButtonUI*>(GetPaintManager().FindControl("setbtn")))
            button->SetForeImage(QString());
        return true;
    case mainmsg::kShowSettingProgress:
        if (ui::CControlUI* progress = GetPaintManager().FindControl("setting_progress"))
            progress->SetVisible(true);
        return true;
    // wParam is the kind of report, 1 to 4, and only kind 4 has its lParam checked, as a value
    // from 0 to 100. So (4, 100) is passed on, (4, 101) is dropped, and (3, 101) is passed on.
    case mainmsg::kUpdaterProgress:
        // Only reports the settings window can apply are passed on.
        if (m_setWnd && wParam >= 1 && wParam <= 4 &&
            (wParam != 4 || (lParam >= 0 && lParam <= 100)))
            m_setWnd->PostMessage(msg, wParam, lParam);
        return true;
    default:
        return false;
    }
}

} // namespace kx
