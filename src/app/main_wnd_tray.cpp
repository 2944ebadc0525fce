// The main window's tray icon, its menu and the about window.
#include "app/main_wnd.h"

#include "app/about_wnd.h"
#include "app/main_wnd_parts.h"
#include "app/msg_wnd.h"
#include "app/music_wnd.h"
#include "app/set_wnd.h"
#include "panels/color_select_wnd.h"
#include "ui/kx_ui.h"

#include <QCursor>
#include <QGuiApplication>
#include <QScreen>

namespace kx {
namespace {

constexpr int kTrayMenuDelayMs = 10;
} // namespace

// Any click but the left one only starts the timer for the menu. A left click toggles the window:
// visible and not minimized, it is hidden and the devices are told; hidden or minimized, it is
// fitted to its monitor and brought to the front.
void CMainWnd::TrayClicked(bool left) {
    if (!left) {
        if (ui::CControlUI* root = GetPaintManager().GetRoot())
            GetPaintManager().SetTimer(root, mainwnd_timer::kTrayMenu, kTrayMenuDelayMs);
        return;
    }
    if (ui::CControlUI* hint = GetPaintManager().FindControl(kNoDeviceHint))
        hint->SetVisible(ConnectedEntries() == 0);
    // Done before the toggle and in both directions, so no dialog stays open over a window that is
    // being hidden.
    CloseChildWindows();
    QWidget* w = GetHWND();
    if (w && w->isVisible() && !w->isMinimized()) {
        ShowWindow(false);
        SetWindowHiddenOnDevices(true);
    } else {
        FitToMonitor();
        ComeToFront();
    }
    SendMessage(mainmsg::kLinkStateHint, 0);
}

void CMainWnd::ShowTrayMenu() {
    // Where the desktop's panel sits decides which corner of the menu meets the pointer.
    QPoint at = QCursor::pos();
    unsigned align = ui::menualign::kLeft | ui::menualign::kTop;
    // screenAt() gives null when the point lies on no screen; the primary screen then stands in.
    if (QScreen* screen = QGuiApplication::screenAt(at) ? QGuiApplication::screenAt(at)
                                                        : QGuiApplication::primaryScreen()) {
        const QRect full = screen->geometry();
        const QRect avail = screen->availableGeometry();
        // A side where the work area is smaller than the screen holds the panel; the first match
        // in the order top, left, bottom, right wins. With a 40 pixel panel on top of a screen
        // starting at 0, avail.top() is 40 and the menu goes to y 41. If no side differs, the menu
        // keeps the pointer's position and the left and top alignment.
        if (avail.top() > full.top()) {
            at.setY(avail.top() + 1);
            align = ui::menualign::kTop | ui::menualign::kRight;
        } else if (avail.left() > full.left()) {
            at.setX(avail.left() + 1);
            align = ui::menualign::kLeft | ui::menualign::kBottom;
        } else if (avail.bottom() < full.bottom()) {
            at.setY(avail.bottom() - 20);
            align = ui::menualign::kRight | ui::menualign::kBottom;
        } else if (avail.right() < full.right()) {
            at.setX(avail.right() - 1);
            align = ui::menualign::kRight | ui::menualign::kBottom;
        }
    }
    // The menu is deleted here only when Init fails; after a success this function keeps no
    // pointer to it.
    auto* menu = new ui::CMenuWnd();
    if (!menu->Init(&GetPaintManager(), QStringLiteral("XML\\menu.xml"), at, align,
                    [this](const QString& item) { MenuCommand(item); }))
        delete menu;
}

void CMainWnd::MenuCommand(const QString& item) {
    if (item == QLatin1String("exit")) {
        CloseChildWindows();
        Close(0);
    } else if (item == QLatin1String("about_menu")) {
        OpenAbout();
    } else if (item == QLatin1String("setwnd_menu")) {
        OpenSettings(false);
    }
    // Macro actions go to the macro editor.
}

// Same pattern as OpenSettings: a stack window, one at a time, with m_about set only while its
// modal loop runs.
void CMainWnd::OpenAbout() {
    if (m_about)
        return;
    CAboutWnd about(GetPaintManager().GetResourceContext());
    if (!about.Create(GetHWND(), QStringLiteral("  "), ui::wndstyle::kTool, 0, 0, 800, 572))
        return;
    about.CenterWindow();
    m_about = &about;
    about.ShowModal();
    m_about = nullptr;
}

// Closes whatever is open with result 0, which the message box reports as not confirmed. The
// settings and about pointers are not cleared here: the functions that opened those windows do it
// once ShowModal returns, so until then a second call still finds them set.
void CMainWnd::CloseChildWindows() {
    if (m_about)
        m_about->Close(0);
    if (m_setWnd)
        m_setWnd->Close(0);
    if (m_musicWnd)
        m_musicWnd->Close(0); // as cancelled: nothing of it is saved
    if (m_message)
        m_message->Close(0);
    if (CMsgWnd* notice = OpenNotice())
        notice->Close(0);
    if (m_colorPicker)
        m_colorPicker->Close(0);
    if (m_fileDialog)
        m_fileDialog->reject();
    CloseRulesWindow();
}

} // namespace kx
