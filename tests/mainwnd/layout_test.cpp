// The main window at its smallest and at its usual size, at both scales:
// nothing on the keyboard page is cut off, and every connected device keeps
// its place in the bar; the first window shown is laid out at its size.
#include "main_wnd_fixture.h"

#include "panels/device_option_ui.h"
#include "support/layout_check.h"

#include <QScreen>
#include <QWidget>

namespace kx::test {
namespace {

using emu::DeviceModel;

class WindowSizesTest : public MainWndTest {
protected:
    WindowSizesTest()
        : MainWndTest(0, {DeviceModel::Keyboard, DeviceModel::Mouse, DeviceModel::MousePad,
                          DeviceModel::Headset}) {}
    void Settle() {
        for (int i = 0; i < 4; ++i)
            QCoreApplication::processEvents();
    }
    ui::CControlUI* PageControl(const char* name) const {
        return m_wnd->GetPaintManager().FindSubControlByName(Keyboard(), QString::fromLatin1(name));
    }
};

TEST_F(WindowSizesTest, TheKeyboardPageAndTheBarFitAtTheSmallestAndTheUsualSize) {
    ASSERT_TRUE(WaitUntil([this] { return Keyboard()->KeySlotCount() > 0; }));
    QWidget* w = m_wnd->GetHWND();
    w->show();
    m_wnd->ShowEntry(KeyboardEntry(), true, true);
    PageControl("profile_fun_spread_btn")->Activate(); // the profile actions shown too
    ASSERT_TRUE(PageControl("profile_menu_layout")->IsVisible());
    for (int dpi : {96, 144}) {
        ui::CPaintManagerUI::SetAllDPI(m_wnd->GetPaintManager().GetResourceContext(), dpi);
        const double scale = dpi / 96.0;
        for (QSize size :
             {m_wnd->GetPaintManager().GetMinInfo() * scale, QSize(1000, 640) * scale}) {
            w->resize(size);
            Settle();
            const std::string at = std::to_string(w->width()) + "x" + std::to_string(w->height()) +
                                   " at " + std::to_string(dpi);
            for (const char* tab : {"deng_Op_tab", "key_Op_tab", "system_Op_tab"}) {
                PageControl(tab)->Activate();
                Settle();
                const std::vector<std::string> clipped = ClippedControls(w);
                for (const std::string& c : clipped)
                    ADD_FAILURE() << at << " " << tab << ": " << c;
            }
            // Every connected entry lies wholly inside the bar.
            ui::CControlUI* bar = m_wnd->GetPaintManager().FindControl("device_select_layout");
            for (int i = 0; i < m_wnd->EntryCount(); ++i) {
                panels::CDeviceOptionUI* e = m_wnd->Entry(i);
                if (e->IsShown()) {
                    EXPECT_TRUE(bar->rect().contains(e->geometry()))
                        << at << ": entry " << i << " sticks out of the bar";
                }
            }
        }
    }
}

TEST_F(WindowSizesTest, TheSmallestWindowFitsTheScreen) {
    QWidget* w = m_wnd->GetHWND();
    ui::CPaintManagerUI::SetAllDPI(m_wnd->GetPaintManager().GetResourceContext(), 144);
    const QSize screen = w->screen()->availableGeometry().size();
    EXPECT_LE(w->minimumWidth(), screen.width());
    EXPECT_LE(w->minimumHeight(), screen.height());
    ui::CPaintManagerUI::SetAllDPI(m_wnd->GetPaintManager().GetResourceContext(), 96);
}

// The window is fitted to its screen while start-up still hides it: once
// shown, its layout has the size the window has, not the one it was built at.
class FirstShowTest : public MainWndTest {};

TEST_F(FirstShowTest, TheWindowOpensLaidOutAtItsSize) {
    QWidget* w = m_wnd->GetHWND();
    ASSERT_TRUE(WaitUntil([&] { return w->isVisible(); }));
    ASSERT_TRUE(WaitUntil([&] { return w->size() != QSize(800, 572); }, 2000))
        << "the window was not fitted";
    QCoreApplication::processEvents();
    EXPECT_EQ(m_wnd->GetPaintManager().GetRoot()->size(), w->size());
    ui::CControlUI* status = m_wnd->GetPaintManager().FindControl("statusbar");
    EXPECT_EQ(status->mapTo(w, QPoint(0, status->height())).y(), w->height())
        << "the status bar ends where the window does";
}

} // namespace
} // namespace kx::test
