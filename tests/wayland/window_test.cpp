// The program on a real Wayland compositor (headless Weston): the window maps
// at the size the output allows, every page and tab a user reaches is what the
// compositor shows, and a drop list opens as a popup of the window, wholly on
// the output and at its combo.
#include "wayland_session.h"

#include "../mainwnd/four_devices_fixture.h"
#include "app/music_wnd.h"
#include "device/model/base/corvanta_usb_device.h"
#include "panels/color_select_wnd.h"
#include "support/drop_list_check.h"
#include "support/user_input.h"

#include <QSystemTrayIcon>
#include <QTimer>
#include <QWindow>
#include <functional>
#include <map>

namespace kx::test {
namespace {

using model::CCorvantaUSBDevice;

constexpr const auto& kPages = kFourPages;
constexpr const auto& kTabs = kPageTabs;

class WaylandWindowTest : public FourDevicesTest {
protected:
    void SetUp() override {
        if (const std::string why = WaylandSkipReason(); !why.empty())
            GTEST_SKIP() << why;
        ASSERT_TRUE(ConnectAll(false));
        m_wnd->GetHWND()->show();
        ASSERT_TRUE(WaitUntil([this] { return Exposed(m_wnd->GetHWND()); }, 5000))
            << "the compositor never showed the window";
    }
    static bool Exposed(QWidget* w) { return w->windowHandle() && w->windowHandle()->isExposed(); }
    // The page chosen in the selector bar by a click on its entry.
    void ChoosePage(int page) {
        panels::CDeviceOptionUI* entry = m_wnd->Entry(m_wnd->EntryOfPage(page));
        auto* option = m_wnd->GetPaintManager().FindSubControlByName(entry, "device_select");
        ASSERT_NE(option, nullptr);
        if (!WhyUnreachable(option).empty()) // off the bar's shown part: the bar's arrows
            m_wnd->ShowEntry(m_wnd->EntryOfPage(page), true, true);
        else
            ASSERT_TRUE(ClickLikeAUser(option));
        Settle();
        ASSERT_EQ(m_wnd->Entry(m_wnd->EntryOfPage(page))->IsEntrySelected(), true);
    }
};

// The output is larger than 1500 x 960: the window takes the 1.5 scale; a
// smaller output keeps 1000 x 640.
TEST_F(WaylandWindowTest, MapsAtTheOutputsSizeAndEveryPageIsWhatTheCompositorShows) {
    const QSize output = OutputSize();
    const QSize expected =
        output.width() > 1500 && output.height() > 960 ? QSize(1500, 960) : QSize(1000, 640);
    ASSERT_TRUE(WaitUntil([&] { return m_wnd->GetHWND()->size() == expected; }, 3000))
        << "window " << m_wnd->GetHWND()->width() << "x" << m_wnd->GetHWND()->height();
    for (int page : kPages) {
        int shown = 0;
        ChoosePage(page);
        if (HasFatalFailure())
            return;
        for (const char* tab : kTabs) {
            ui::CControlUI* option = Control(page, QString::fromLatin1(tab));
            if (!option || !WhyUnreachable(option).empty())
                continue;
            ASSERT_TRUE(ClickLikeAUser(option)) << page << " " << tab;
            Settle();
            const std::optional<QPoint> at = WhereShown(m_wnd->GetHWND());
            EXPECT_TRUE(at.has_value()) << "page " << page << " " << tab
                                        << ": the output does not show what the window draws";
            ++shown;
        }
        EXPECT_GT(shown, 0) << "page " << page << " showed no tab";
    }
}

// The lighting mode list of the keyboard: a popup of the main window, drawn
// wholly on the output, and put against its combo (above or below it) in the
// terms the compositor places a popup in: its offset from the parent window.
// (Qt makes the list an xdg popup once the compositor has delivered input to
// the program; headless Weston has no seat, so here the compositor places it
// as a window of its own, and the offset is checked on Qt's side.)
TEST_F(WaylandWindowTest, ADropListOpensAsAPopupOnTheOutputAtItsCombo) {
    ChoosePage(kPageKeyboard);
    ASSERT_TRUE(ClickLikeAUser(Control(kPageKeyboard, QStringLiteral("deng_Op_tab"))));
    Settle();
    auto* combo = dynamic_cast<ui::CComboUI*>(
        Control(kPageKeyboard, QStringLiteral("light_combo_modeSelect")));
    ASSERT_NE(combo, nullptr);
    ASSERT_TRUE(OpenByClick(combo));
    ui::CComboDropBox* drop = combo->GetDropBox();
    ASSERT_TRUE(WaitUntil([drop] { return Exposed(drop); }, 3000)) << "the list never mapped";
    ASSERT_EQ(drop->windowHandle()->type(), Qt::Popup);
    EXPECT_EQ(drop->windowHandle()->transientParent(), m_wnd->GetHWND()->windowHandle());

    const QImage output = OutputPicture();
    ASSERT_FALSE(output.isNull()) << "no picture of the output";
    EXPECT_TRUE(FindOnOutput(output, drop->grab().toImage(), 0.98).has_value())
        << "the list is not wholly on the output";
    const QPoint offset = drop->geometry().topLeft() - m_wnd->GetHWND()->geometry().topLeft();
    const QRect face(combo->mapTo(m_wnd->GetHWND(), QPoint(0, 0)), combo->size());
    EXPECT_EQ(offset.x(), face.x());
    const bool below = offset.y() == face.bottom() + 1;
    const bool above = offset.y() + drop->height() == face.top();
    EXPECT_TRUE(below || above) << "list at " << offset.y() << ", combo at " << face.y();
    PressKey(combo, Qt::Key_Escape);
    EXPECT_FALSE(combo->IsDropped());
}

// The music window (from a music mode chosen in the drop list) and the colour
// picker (from a DPI stage's colour on the mouse page): each a window of its
// own the compositor places for the main window (its transient child),
// mapped and drawn wholly on the output, and closed by its close button.
TEST_F(WaylandWindowTest, TheMusicWindowAndTheColourPickerOpenAsTransientWindowsOnTheOutput) {
    struct Case {
        const char* what;
        std::function<QWidget*()> opener; // the control a user clicks, reached as a user does
        std::function<ui::WindowImplBase*()> window;
    };
    const Case cases[] = {
        {"music window",
         [this]() -> QWidget* {
             ChoosePage(kPageKeyboard);
             EXPECT_TRUE(ClickLikeAUser(Control(kPageKeyboard, QStringLiteral("deng_Op_tab"))));
             Settle();
             auto* modes = dynamic_cast<ui::CComboUI*>(
                 Control(kPageKeyboard, QStringLiteral("light_combo_modeSelect")));
             if (!modes || !ChooseLikeAUser(modes, 18)) // a music mode
                 return nullptr;
             Settle();
             return m_wnd->GetPaintManager().FindControl("music_setting_btn");
         },
         [this]() -> ui::WindowImplBase* {
             MusicWnd* w = m_wnd->MusicWindow();
             return w && w->Built() ? w : nullptr;
         }},
        {"colour picker",
         [this]() -> QWidget* {
             ChoosePage(kPageMouse);
             for (const char* tab : kTabs) {
                 ui::CControlUI* option = Control(kPageMouse, QString::fromLatin1(tab));
                 if (!option || !WhyUnreachable(option).empty() || !ClickLikeAUser(option))
                     continue;
                 Settle();
                 ui::CControlUI* colour = Control(kPageMouse, QStringLiteral("DPI_color_option_1"));
                 if (colour && WhyUnreachable(colour).empty())
                     return colour;
             }
             return nullptr;
         },
         [this]() -> ui::WindowImplBase* {
             panels::CColorSelectWnd* p = m_wnd->ColorPicker();
             return p && p->Opened() ? p : nullptr;
         }},
    };
    for (const Case& c : cases) {
        QWidget* opener = c.opener();
        ASSERT_NE(opener, nullptr) << c.what << ": nothing to open it with";
        bool shown = false, onOutput = false, transient = false;
        QTimer poll;
        QObject::connect(&poll, &QTimer::timeout, [&] {
            ui::WindowImplBase* w = c.window();
            if (!w || !Exposed(w->GetHWND()))
                return;
            poll.stop();
            shown = true;
            transient =
                w->GetHWND()->windowHandle()->transientParent() == m_wnd->GetHWND()->windowHandle();
            onOutput = WhereShown(w->GetHWND()).has_value();
            auto* close = w->GetHWND()->findChild<QWidget*>(QStringLiteral("closebtn"));
            if (!close || !ClickLikeAUser(close))
                w->Close(0);
        });
        poll.start(10);
        ASSERT_TRUE(ClickLikeAUser(opener)) << c.what;
        EXPECT_TRUE(shown) << c.what << " never mapped";
        EXPECT_TRUE(transient) << c.what << " is not a transient window of the main window";
        EXPECT_TRUE(onOutput) << "the output does not show the " << c.what;
        EXPECT_EQ(c.window(), nullptr) << c.what << ": its close button did not close it";
    }
}

// No tray on this desktop: closing the window asks the compositor to minimise
// it (its task bar brings it back) and never hides it out of reach; the
// window says so. (A Wayland client is not told it was minimised: the
// compositor's picture shows it.)
TEST_F(WaylandWindowTest, WithoutATrayCloseMinimisesAndSaysSo) {
    if (QSystemTrayIcon::isSystemTrayAvailable())
        GTEST_SKIP() << "this session shows a tray";
    ui::CControlUI* hint = m_wnd->GetPaintManager().FindControl("no_tray_hint");
    ASSERT_NE(hint, nullptr);
    EXPECT_FALSE(hint->IsVisible());
    ASSERT_TRUE(ClickLikeAUser(m_wnd->GetPaintManager().FindControl("closebtn")));
    QCoreApplication::processEvents();
    EXPECT_TRUE(m_wnd->GetHWND()->isVisible()) << "hidden with no tray icon to bring it back";
    EXPECT_TRUE(hint->IsVisible());
    EXPECT_FALSE(WhereShown(m_wnd->GetHWND()).has_value()) << "the compositor did not minimise it";
}

} // namespace
} // namespace kx::test
