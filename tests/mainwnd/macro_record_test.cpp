// Recording into the macro editor through the input hook: keys and buttons
// injected into a private X server with XTest, the rows they fill, and the
// recorded macro reaching the emulated keyboard through a key.
#include "macro_panel_fixture.h"

#include "app/hook_dispatch.h"
#include "platform/input/xtest_typist.h"
#include "support/user_input.h"
#include "support/xvfb.h"

namespace kx::test {
namespace {

using Rows = std::vector<std::string>;
// Linux evdev codes, as the typist takes them. The saved events use other numbers: A is 30 here
// and 4 in the file, H is 35 here and 11 there.
constexpr int kEvdevA = 30, kEvdevH = 35, kEvdevLShift = 42;
// X11 numbers the right button 3, while the macro file stores it as 2.
constexpr unsigned kRightButton = 3;

// Gives each test its own X server, so the injected input goes there and not to the session the
// tests run in. Without Xvfb or XTest the tests are skipped, not failed.
class MacroRecordTest : public MacroPanelTest {
protected:
    void SetUp() override {
        MacroPanelTest::SetUp();
        // A failed ASSERT in the base set-up only returns from that function, so without this
        // check the code below would go on with a half-built fixture.
        if (HasFatalFailure())
            return;
        m_x = std::make_unique<XvfbServer>();
        if (m_x->Display().empty())
            GTEST_SKIP() << "Xvfb could not start";
        m_typist = std::make_unique<XTestTypist>(m_x->Display());
        if (!m_typist->Ready())
            GTEST_SKIP() << "no XTest on the test X server";
        // The hook has to be pointed at the private server before a recording starts, or it would
        // not see what the typist injects.
        m_wnd->InputHook().Hook().SetDisplay(m_x->Display());
        AddMacros(1);
    }
    // Also runs after a failed assertion in mid-recording. The X server is a member of this class
    // and is destroyed before the window in the base class, so the capture has to end here.
    void TearDown() override {
        if (m_wnd)
            m_wnd->StopMacroRecording(true);
    }
    void Key(int evdev, bool press) { m_typist->Key(evdev, press); }
    void Tap(int evdev) {
        Key(evdev, true);
        Key(evdev, false);
    }
    // Injected input arrives through the event loop, which the wait keeps running. The count may
    // be exceeded, so tests compare the exact rows afterwards.
    bool RowsReach(int count) {
        return WaitUntil([&] { return m_panel->ActionCount() >= count; }, 4000);
    }
    // The whole locked state in one check: stop button in place of start, the action editor
    // disabled, and the name list deaf to the mouse though not greyed out.
    bool Locked() const {
        return m_panel->IsRecording() && Control("macro_btn_stopredio")->IsVisible() &&
               !Control("macro_btn_starredio")->IsVisible() &&
               !Control("macro_tab_macroaction_edit")->IsEnabled() &&
               !Control("macro_name_tab")->IsMouseEnabled();
    }
    // The device selector lies outside the keyboard page, so it is looked up in the whole window
    // and not through Control().
    bool SelectorEnabled() const {
        return m_wnd->GetPaintManager().FindControl("device_select_layout")->IsEnabled();
    }

    // Declared before the typist and therefore destroyed after it, so the typist never outlives
    // the server it is connected to.
    std::unique_ptr<XvfbServer> m_x;
    std::unique_ptr<XTestTypist> m_typist;
};

TEST_F(MacroRecordTest, KeysAndButtonsFillRowsUntilStopAndAreSaved) {
    Click("macro_btn_starredio");
    ASSERT_TRUE(Locked());
    EXPECT_FALSE(Control("macro_record_scope_label")->IsVisible()) << "desktop-wide: no notice";
    EXPECT_FALSE(SelectorEnabled());

    // Shift is held around H to show that presses and releases are recorded singly and in order, a
    // modifier being a row like any other key: six events, six rows.
    Key(kEvdevLShift, true);
    Tap(kEvdevH);
    Key(kEvdevLShift, false);
    m_typist->Button(kRightButton, true);
    m_typist->Button(kRightButton, false);
    ASSERT_TRUE(RowsReach(6)) << m_panel->ActionCount();
    // Clicks on the panel while it records change nothing.
    Click("macro_btn_delete");
    Click("macro_inset_moveleftkey_btn");
    EXPECT_EQ(m_panel->ActionCount(), 6);

    Click("macro_btn_stopredio");
    EXPECT_FALSE(m_panel->IsRecording());
    EXPECT_TRUE(Control("macro_btn_starredio")->IsVisible());
    EXPECT_TRUE(Control("macro_tab_macroaction_edit")->IsEnabled());
    EXPECT_TRUE(SelectorEnabled());
    // Stopping must also remove the hook, not just ignore what it delivers.
    EXPECT_FALSE(m_wnd->InputHook().Hook().Installed());
    const Rows expected = {"keyboard_key_LShift:down", "keyboard_key_H:down",
                           "keyboard_key_H:up",        "keyboard_key_LShift:up",
                           "mouse_key_right:down",     "mouse_key_right:up"};
    EXPECT_EQ(Shown(), expected);
    const Rows saved = Saved(0);
    ASSERT_EQ(saved.size(), 6u);
    // Recorded delays differ from run to run, so only the part before the delay is compared.
    // Modifiers are saved as type 9 with a bit, 2 for left Shift; other keys as type 10 with their
    // usage.
    EXPECT_EQ(saved[0].substr(0, 9), "9/2/down/");
    EXPECT_EQ(saved[1].substr(0, 10), "10/11/down");
    EXPECT_EQ(saved[4].substr(0, 9), "1/2/down/");
    EXPECT_EQ(saved[5], "1/2/up/0") << "the last row keeps no delay";

    // Keys after the stop reach nothing.
    Tap(kEvdevA);
    // Gives a hook that was still listening the chance to add a row before the count is checked.
    QCoreApplication::processEvents();
    EXPECT_EQ(m_panel->ActionCount(), 6);
}

TEST_F(MacroRecordTest, AFixedDelayBelowTenIsRaisedAndEveryRowTakesIt) {
    auto* check = dynamic_cast<ui::COptionUI*>(Control("macro_check_time"));
    ASSERT_NE(check, nullptr);
    check->Selected(true, false);
    Control("macro_fixed_time_edit")->SetText("5");
    Click("macro_btn_starredio");
    // The user is told about the raised value, but the recording still starts.
    EXPECT_EQ(m_asked, Rows{"message_text_31"});
    EXPECT_EQ(Control("macro_fixed_time_edit")->GetText(), "10");
    Tap(kEvdevA);
    ASSERT_TRUE(RowsReach(2));
    Click("macro_btn_stopredio");
    // Both rows hold 10, the last one too, unlike a recording with measured times, where the last
    // row is saved with 0.
    EXPECT_EQ(Saved(0), (Rows{"10/4/down/10", "10/4/up/10"}));
}

// Starting a recording in any way opens no box of its own and records
// nothing the user did to the program itself; a fixed delay that has to be
// raised is said before the capture starts.
TEST_F(MacroRecordTest, StartingARecordingShowsNothingAndRecordsNothingOfItsOwn) {
    m_wnd->ShowWindow(true);
    // The row menu cases need a row to open on; this one stays the only row throughout.
    Click("macro_inset_moveleftkey_btn");
    struct Asked {
        std::string id;
        bool whileCapturing;
    };
    std::vector<Asked> asked;
    // Replaces the fixture's answers so that each question also notes whether the hook was
    // installed at that moment, which cannot be found out afterwards.
    m_wnd->SetDialogs(
        [&](const QString& id, MsgButtons) {
            asked.push_back({id.toStdString(), m_wnd->InputHook().Hook().Installed()});
            return 1;
        },
        nullptr);
    const struct {
        const char* name;
        const char* rowMenuItem; // null: the Start Recording button
        const char* fixedDelay;  // null: no fixed delay
        const char* told;
    } starts[] = {
        {"the button", nullptr, nullptr, nullptr},
        {"the button, fixed delay", nullptr, "20", nullptr},
        {"the button, raised delay", nullptr, "5", "message_text_31"},
        {"before the row, recorded times", "redio_previous_record_time", nullptr, nullptr},
        {"after the row, no times", "redio_later_ignore_time", nullptr, nullptr},
        {"before the row, fixed times", "redio_previous_constant_time", nullptr, nullptr},
    };
    for (const auto& s : starts) {
        auto* check = dynamic_cast<ui::COptionUI*>(Control("macro_check_time"));
        ASSERT_NE(check, nullptr);
        // The check box keeps its state between passes, so it is set both ways each time.
        check->Selected(s.fixedDelay != nullptr, false);
        if (s.fixedDelay)
            Control("macro_fixed_time_edit")->SetText(s.fixedDelay);
        const int rows = m_panel->ActionCount();
        asked.clear();
        if (s.rowMenuItem)
            RowMenu(0, s.rowMenuItem);
        else
            ASSERT_TRUE(ClickLikeAUser(Control("macro_btn_starredio"))) << s.name;
        ASSERT_TRUE(Locked()) << s.name;
        QCoreApplication::processEvents();
        // The click that started the recording must not show up as a row, even after the pending
        // events have run.
        EXPECT_EQ(m_panel->ActionCount(), rows) << s.name << ": nothing recorded yet";
        if (s.told) {
            ASSERT_EQ(asked.size(), 1u) << s.name;
            EXPECT_EQ(asked[0].id, s.told) << s.name;
            EXPECT_FALSE(asked[0].whileCapturing) << s.name << ": said before the capture";
        } else {
            EXPECT_TRUE(asked.empty()) << s.name << ": " << (asked.empty() ? "" : asked[0].id);
        }
        ASSERT_TRUE(ClickLikeAUser(Control("macro_btn_stopredio"))) << s.name;
        EXPECT_FALSE(m_panel->IsRecording()) << s.name;
        EXPECT_EQ(m_panel->ActionCount(), rows) << s.name << ": the stop click is not a row";
    }
}

TEST_F(MacroRecordTest, RowMenuRecordsAfterTheRowWithoutDelays) {
    Click("macro_inset_moveleftkey_btn");
    Click("macro_inset_moverightkey_btn");
    // The recording goes in behind row 0, so the right move slides from row 1 to row 3 as the two
    // key events arrive.
    RowMenu(0, "redio_later_ignore_time");
    ASSERT_TRUE(Locked());
    Tap(kEvdevA);
    ASSERT_TRUE(RowsReach(4));
    Click("macro_btn_stopredio");
    EXPECT_EQ(Shown(), (Rows{"mouse_move_to_left_text:10", "keyboard_key_A:down",
                             "keyboard_key_A:up", "mouse_move_to_right_text:10"}));
    // This menu item drops the measured times, so even a row that is not the last is saved with 0.
    EXPECT_EQ(Saved(0)[1], "10/4/down/0");
}

TEST_F(MacroRecordTest, InsideTheWindowOnlyThePanelSaysSo) {
    // Restricts the capture before the start, since the notice is expected as soon as the
    // recording runs.
    m_wnd->InputHook().Hook().SetDesktopCapture(false);
    Click("macro_btn_starredio");
    ASSERT_TRUE(Locked());
    ui::CControlUI* scope = Control("macro_record_scope_label");
    EXPECT_TRUE(scope->IsVisible());
    EXPECT_EQ(scope->GetTextRaw(), CDeviceHook::kWindowOnlyTextId);
    Click("macro_btn_stopredio");
    EXPECT_FALSE(scope->IsVisible());
}

TEST_F(MacroRecordTest, ARecordedMacroOnAKeyReachesTheKeyboard) {
    Click("macro_btn_starredio");
    Tap(kEvdevA);
    ASSERT_TRUE(RowsReach(2));
    Click("macro_btn_stopredio");
    ASSERT_EQ(Saved(0).size(), 2u);

    constexpr int kKeyF = 67;
    std::vector<KeyListEntry> keys = Keyboard()->Assignments();
    // A macro key for index 0, the one macro the set-up added.
    keys[kKeyF].current = {0x70, 0, 0};
    Keyboard()->SetAssignments(keys);
    Keyboard()->Profile().WriteKeyList(keys);
    Click("key_Op_tab");
    // The key list was set from code, so the panel offers no save button: notified.
    Notify("key_butt_prosave", "click");
    Settle();
    // Both events, 4 bytes each: the delay, the type with bit 7 for down, the usage.
    const std::vector<std::uint8_t> memory = m_kb.core->Area(emu::MemoryArea::Macro);
    // The first delay was measured and is not known in advance, so the expected bytes are built
    // from the saved file.
    const MacroEvent down =
        MacroEventFromJson(json::ParseJsonFile(Library().MacroFile(0))["Events"][0]);
    // The delay goes low byte first: 300 would be 0x2C, 0x01. 0x8A is type 10 with the down bit,
    // and 0x04 is A. The release has delay 0 and the plain type 0x0A.
    const std::uint8_t records[] = {static_cast<std::uint8_t>(down.delay & 0xFF),
                                    static_cast<std::uint8_t>(down.delay >> 8),
                                    0x8A,
                                    0x04,
                                    0x00,
                                    0x00,
                                    0x0A,
                                    0x04};
    EXPECT_NE(std::search(memory.begin(), memory.end(), std::begin(records), std::end(records)),
              memory.end());
}

} // namespace
} // namespace kx::test
