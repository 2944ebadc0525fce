// Notifications reach the selected device by name and by prefix; without a
// selected device the routes that need one change nothing.
#include "main_wnd_fixture.h"

#include "app/hook_dispatch.h"
#include "app/program_bus.h"
#include "support/user_input.h"

namespace kx::test {
namespace {

using emu::DeviceModel;

// Sends a notification as a control of that name would.
void Send(CMainWnd& wnd, const QString& type, const QString& name) {
    // The sender is a free-standing option on the stack. It belongs to no window, and its pointer
    // is valid only until Notify returns.
    ui::COptionUI sender;
    sender.SetName(name);
    ui::TNotifyUI msg;
    msg.sType = type;
    msg.pSender = &sender;
    wnd.Notify(msg);
}

TEST_F(MainWndTest, FunctionTabsGoToTheSelectedDevice) {
    EmulatedDevice kb = Emulate(DeviceModel::Keyboard);
    ASSERT_TRUE(WaitUntil([this] { return KeyboardLive(); }));
    const struct {
        const char* name;
        int tab;
    } cases[] = {{"key_Op_tab", 2}, {"macro_Op_tab", 3}, {"system_Op_tab", 4}, {"deng_Op_tab", 1}};
    // Each row expects a different tab from the row before it. Lighting comes last, so its 1 has
    // to replace the 4 set just before and cannot be a leftover.
    for (const auto& c : cases) {
        Send(*m_wnd, "selectchanged", c.name);
        EXPECT_EQ(Keyboard()->GetFunctionTab(), c.tab) << c.name;
    }
}

TEST_F(MainWndTest, KeyClicksSelectAKeyOnlyOnTheAssignmentTab) {
    EmulatedDevice kb = Emulate(DeviceModel::Keyboard);
    ASSERT_TRUE(WaitUntil([this] { return KeyboardLive(); }));
    Keyboard()->SetProfileName("p1");
    Keyboard()->SetProfileFiles();
    // The same click is sent on two tabs, so only the tab can explain the different results: -1,
    // no key, on lighting and 17, the number after the prefix, on assignment.
    Send(*m_wnd, "selectchanged", "deng_Op_tab");
    Send(*m_wnd, "click", "key_17");
    EXPECT_EQ(Keyboard()->GetSelectionValue(0), -1) << "lighting tab";
    Send(*m_wnd, "selectchanged", "key_Op_tab");
    Send(*m_wnd, "click", "key_17");
    EXPECT_EQ(Keyboard()->GetSelectionValue(0), 17);
}

TEST_F(MainWndTest, KeyCaptureRunsFromTheHookMessageUntilADeviceIsPicked) {
    EmulatedDevice kb = Emulate(DeviceModel::Keyboard);
    ASSERT_TRUE(WaitUntil([this] { return KeyboardLive(); }));
    CDeviceHook& hook = m_wnd->InputHook().Hook();
    bool handled = false;
    // The first argument switches the capture on with 1 and off with 0. The flag starts false, so
    // the check below proves that the window claimed the message.
    m_wnd->HandleMessage(mainmsg::kHookControl, 1, 0, handled);
    EXPECT_TRUE(handled);
    ASSERT_TRUE(hook.Installed());
    EXPECT_EQ(hook.Mode(), hookmode::kKeyCapture);
    m_wnd->HandleMessage(mainmsg::kHookControl, 0, 0, handled);
    EXPECT_FALSE(hook.Installed());

    // The capture is started again so that the removal checked at the end can only come from
    // picking the device.
    m_wnd->HandleMessage(mainmsg::kHookControl, 1, 0, handled);
    // This route gets the real option from the device list instead of a loose sender. The cast
    // gives null if the control is absent or of another type.
    auto* option = dynamic_cast<ui::COptionUI*>(
        m_wnd->GetPaintManager().FindSubControlByName(Entry(), "device_select"));
    ASSERT_NE(option, nullptr);
    option->Selected(true, false);
    ui::TNotifyUI msg;
    msg.sType = "selectchanged";
    msg.pSender = option;
    m_wnd->Notify(msg);
    EXPECT_FALSE(hook.Installed());
}

TEST_F(MainWndTest, RoutesNeedingADeviceDoNothingWithoutOne) {
    // The starting tab is remembered rather than assumed, because the test only claims that
    // nothing changes.
    const int before = Keyboard()->GetFunctionTab();
    Send(*m_wnd, "selectchanged", "macro_Op_tab");
    Send(*m_wnd, "click", "key_3");
    EXPECT_EQ(Keyboard()->GetFunctionTab(), before);
    EXPECT_EQ(Keyboard()->GetSelectionValue(0), -1);
}

// A button the user can see does something: the title bar's game mode, cloud
// and screen lighting buttons have no route, so they are not shown.
TEST_F(MainWndTest, TitleBarShowsOnlyButtonsThatDoSomething) {
    m_wnd->ShowWindow(true);
    ASSERT_TRUE(WaitUntil([this] { return m_wnd->GetHWND()->isVisible(); }));
    ui::CPaintManagerUI& pm = m_wnd->GetPaintManager();
    for (const char* name : {"gamemodebtn", "cloudbtn", "smarteyesbtn"}) {
        if (ui::CControlUI* button = pm.FindControl(name)) {
            EXPECT_FALSE(button->isVisible()) << name << " is shown and does nothing";
        }
    }
    // Its working neighbours are within reach: the title bar itself is shown.
    for (const char* name :
         {"music_setting_btn", "skinbtn", "setbtn", "minbtn", "maxbtn", "closebtn"})
        EXPECT_EQ(WhyUnreachable(pm.FindControl(name)), "") << name;
}

TEST_F(MainWndTest, LightControlButtonTogglesEveryDeviceAndAnnouncesIt) {
    ProgramBus bus;
    m_wnd->SetProgramBus(&bus);
    QList<int> announced;
    // The slot drops the first argument and keeps the new state, so two clicks from the initial
    // "on" leave 0 and then 1.
    QObject::connect(&bus, &ProgramBus::LightControlChanged,
                     [&announced](int, int on) { announced << on; });
    Send(*m_wnd, "click", "control_light_status");
    EXPECT_FALSE(m_wnd->LightControl());
    EXPECT_FALSE(Keyboard()->GetSoftwareLightControl());
    Send(*m_wnd, "click", "control_light_status");
    EXPECT_TRUE(Keyboard()->GetSoftwareLightControl());
    EXPECT_EQ(announced, (QList<int>{0, 1}));

    // From another program: only kind 1 with 0 or 1 counts, and nothing is announced.
    const struct {
        int kind, on;
        bool accepted, after;
    } cases[] = {
        {1, 0, true, false}, {2, 1, false, false}, {1, 5, false, false}, {1, 1, true, true}};
    // The rows share one state and depend on their order. The first turns the light off, so had
    // the refused {2, 1} been applied, it would show as on. The last row turns it on again.
    for (const auto& c : cases) {
        EXPECT_EQ(bus.SetLightControl(c.kind, c.on), c.accepted) << c.kind << "," << c.on;
        EXPECT_EQ(m_wnd->LightControl(), c.after) << c.kind << "," << c.on;
    }
    EXPECT_EQ(announced.size(), 2);
}

// A device is chosen by a click on its name in the selector bar, not only on
// its icon.
TEST_F(MainWndTest, ClickingADevicesNameSelectsIt) {
    EmulatedDevice kb = Emulate(DeviceModel::Keyboard);
    EmulatedDevice mouse = Emulate(DeviceModel::Mouse);
    ASSERT_TRUE(WaitUntil([this] { return KeyboardLive(); }));
    m_wnd->ShowWindow(true);
    m_wnd->GetHWND()->resize(1000, 640);
    QCoreApplication::processEvents();
    panels::CDeviceOptionUI* mouseEntry = m_wnd->Entry(m_wnd->EntryOfPage(kPageMouse));
    ASSERT_TRUE(WaitUntil([&] { return mouseEntry->IsShown(); }));
    m_wnd->ShowEntry(KeyboardEntry(), true, true);
    ASSERT_EQ(m_wnd->SelectedDevice(), Keyboard());
    ui::CControlUI* name =
        m_wnd->GetPaintManager().FindSubControlByName(mouseEntry, "device_select_name");
    ASSERT_TRUE(ClickLikeAUser(name));
    EXPECT_TRUE(WaitUntil([&] { return m_wnd->SelectedDevice() == mouseEntry->GetDevice(); }));
    EXPECT_TRUE(mouseEntry->GetDevice()->IsVisible()) << "its page is shown";
}

// With no device, the page's button sends the window out of the way, and
// never out of reach (minimised where no tray is shown).
TEST_F(MainWndTest, TheNoDevicePagesButtonPutsTheWindowAway) {
    m_wnd->ShowWindow(true);
    m_wnd->GetHWND()->resize(1000, 640);
    QCoreApplication::processEvents();
    ui::CControlUI* button = m_wnd->GetPaintManager().FindControl("nodevice_ok_btn");
    ASSERT_TRUE(ClickLikeAUser(button));
    QWidget* w = m_wnd->GetHWND();
    EXPECT_TRUE(WaitUntil([w] { return !w->isVisible() || w->isMinimized(); }));
}

} // namespace
} // namespace kx::test
