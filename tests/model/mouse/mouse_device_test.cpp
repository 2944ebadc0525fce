// The mouse page against the emulated mouse, wired and through its receiver:
// reading it on connect, the onboard record the page's edits write, the key
// map, the receiver's sleep, and the mouse's own events.
#include "model/mouse/mouse_page_fixture.h"

#include "firmware/mouse/mouse_model.h"
#include "model/base/macro_library_files.h"

namespace kx::model::test {
namespace {

using namespace proto::mouse;
using emu::DeviceModel;

// The emulated mouse lists its buttons in an order of its own (right first).
constexpr int kSlotOfPosition[kMouseButtonCount] = {1, 0, 2, 4, 3, 6, 7, 5, 9, 10, 8};

// Hands the page a notification as if the control had sent it, and expects the page to handle it.
// A missing control ends only this helper, not the calling test, because a fatal assertion returns
// from the function it stands in.
void Notify(CCorvantaMouseDevice& page, ui::CControlUI* sender, const QString& type) {
    ASSERT_NE(sender, nullptr) << type.toStdString();
    ui::TNotifyUI msg;
    msg.sType = type;
    msg.pSender = sender;
    EXPECT_TRUE(page.OnSystemSettingNotify(msg)) << sender->GetName().toStdString();
}

// Both links must give the same page from the same factory contents. Only the first command
// differs, as the receiver is asked for its link before anything is read.
TEST_F(MousePageTest, ConnectReadsTheMouseOnEitherLink) {
    for (const MouseLink& l : kMouseLinks) {
        auto d = Connected(l);
        for (int p = 0; p < kMouseButtonCount; ++p)
            EXPECT_EQ(m_page->Slots()[static_cast<std::size_t>(p)], kSlotOfPosition[p])
                << l.what << " position " << p;
        // The positions above map to slots 0 to 10. Slot 11 is the twelfth, which the device lists
        // but no position uses.
        EXPECT_EQ(m_page->KeySlotCount(), 12) << "the tilt slot has no position but is counted";
        const SensorScale scale = m_page->Scale();
        EXPECT_EQ(scale.sensor, emu::kMouseSensor);
        EXPECT_EQ(scale.positions, emu::kMouseDpiPositions);
        EXPECT_EQ(Control<ui::CProgressUI>("DPI_slider_0")->GetMaxValue(), emu::kMouseDpiPositions);
        // The factory stages: position 6 shows 700 DPI; 126 is beyond this sensor's
        // 100 positions, so the slider stops at its top, 15300 DPI on the coarse scale.
        EXPECT_EQ(Control("DPI_edit_0")->GetText(), "700") << l.what;
        // The coarse scale counts 100 DPI a step up to position 48, which is 4900, and 200 above
        // it. Position 100 therefore shows 4900 + 52 * 200 = 15300.
        EXPECT_EQ(Control("DPI_edit_4")->GetText(), "15300") << l.what;
        // The onboard record: profile 0, wave, active DPI stage 1.
        EXPECT_EQ(m_page->OnboardProfile(), 0);
        EXPECT_EQ(m_page->PreviewMode(), 0);
        EXPECT_EQ(m_page->Profile().GetActiveDpiStage(), 1);
        EXPECT_TRUE(Control<ui::COptionUI>("DPI_select_check_1")->IsSelected());
        EXPECT_FALSE(Control("DPI_enable_check_1")->IsEnabled()) << "the active stage stays on";
        EXPECT_TRUE(Control<ui::COptionUI>("polling_rate_option_3")->IsSelected());
        EXPECT_TRUE(m_page->PreviewRunning());
        EXPECT_TRUE(Control("mouse_logo")->GetToolTip().startsWith("Logo\n"))
            << "the logo is found by its mark and tells the light mode";
        const auto requests = Summary(d.log->Requests());
        // The first request is looked at next, and front() on an empty list is undefined.
        ASSERT_FALSE(requests.empty());
        EXPECT_EQ(requests.front().command, l.link == proto::kLinkWireless
                                                ? proto::kCmdQueryWirelessLink
                                                : proto::kCmdStartConfig)
            << "on the receiver the mouse must answer first";
        // The page's values could look right although a command was refused, so the status of each
        // reply is checked as well.
        for (const proto::Frame& reply : d.log->Replies())
            EXPECT_EQ(reply[proto::kOffStatus], 0) << l.what;
        // The same page serves the next link. Its handles are closed and its threads stopped
        // before another mouse is plugged in.
        Detach();
        m_page->StopThreads();
    }
}

// Each edit takes the path of a user's change: the control is set, its notification is handed to
// the page, and Settle waits until the commands have run. Only then is the record in the emulated
// mouse compared.
TEST_F(MousePageTest, PageEditsWriteRecordZeroOnEitherLink) {
    for (const MouseLink& l : kMouseLinks) {
        auto d = Connected(l);
        // A stage's slider, typed DPI and colour, another stage switched off, the
        // active stage and the report rate: each goes out at once.
        Control<ui::CProgressUI>("DPI_slider_2")->SetValue(40);
        Notify(*m_page, Control("DPI_slider_2"), ui::notify::kValueChanged);
        Settle();
        EXPECT_EQ(StageX(StoredRecord(*d.core), 2), 40) << l.what;

        // A typed DPI is taken when the edit loses focus. 7300 lands on position 59, which shows
        // 4900 + 11 * 200 = 7100, so the edit's text changes to what the mouse really uses.
        Control("DPI_edit_3")->SetText("7300");
        Notify(*m_page, Control("DPI_edit_3"), ui::notify::kKillFocus);
        Settle();
        EXPECT_EQ(StageX(StoredRecord(*d.core), 3), 59) << "7300 on the coarse scale";
        EXPECT_EQ(Control("DPI_edit_3")->GetText(), "7100");

        Control("DPI_edit_0")->SetText("99999");
        Notify(*m_page, Control("DPI_edit_0"), ui::notify::kKillFocus);
        Settle();
        EXPECT_EQ(StageX(StoredRecord(*d.core), 0), emu::kMouseDpiPositions)
            << "a typed DPI beyond the sensor is its top";

        // The colour is given as 0xAARRGGBB, and its last three bytes must arrive in the record as
        // red, green and blue.
        m_page->CommitDpiStageColor(2, 0xFF102030);
        // Stage 4 can be switched off because stage 1 is the active one here; the active stage's
        // own check box is disabled. Stage 0 is made active right after.
        Control<ui::COptionUI>("DPI_enable_check_4")->Selected(false, false);
        Notify(*m_page, Control("DPI_enable_check_4"), ui::notify::kSelectChanged);
        Control<ui::COptionUI>("DPI_select_check_0")->Selected(true, false);
        Notify(*m_page, Control("DPI_select_check_0"), ui::notify::kSelectChanged);
        Control<ui::COptionUI>("polling_rate_option_1")->Selected(true, false);
        Notify(*m_page, Control("polling_rate_option_1"), ui::notify::kSelectChanged);
        // One wait covers the four edits before it, so the record read next must hold all of them.
        // A later write that carried older values would show up here.
        Settle();
        const Record r = StoredRecord(*d.core);
        // Stages lie one after another, so the third begins two stage sizes past the first. The
        // range below ends one past the blue byte because an end iterator is exclusive.
        const std::size_t stage2 = rec::kStages + 2 * rec::kStageSize;
        EXPECT_EQ(std::vector<int>(r.begin() + stage2 + rec::kStageRed,
                                   r.begin() + stage2 + rec::kStageBlue + 1),
                  (std::vector<int>{0x10, 0x20, 0x30}));
        EXPECT_EQ(r[rec::kStages + 4 * rec::kStageSize + rec::kStageEnabled], 0);
        EXPECT_EQ(r[rec::kActiveStage], 0);
        EXPECT_EQ(r[rec::kReportRate], 1);
        EXPECT_EQ(r[rec::kIndex], 0) << "the program writes record 0 with first byte 0";
        EXPECT_EQ(r[rec::kFlag], 1);
        EXPECT_FALSE(d.core->InConfig()) << "every write is closed";

        // The profile keeps the same values.
        const std::vector<DpiStage> saved = m_page->Profile().ReadDpiStages();
        // The list is indexed up to 4 just below, so its length is checked with a fatal assertion
        // first.
        ASSERT_EQ(saved.size(), 5u);
        EXPECT_EQ(saved[3].x, 59);
        EXPECT_EQ(saved[4].enabled, 0);
        EXPECT_EQ(m_page->Profile().ReadSystemSettings().reportRateStage, 1);
        Detach();
        m_page->StopThreads();
    }
}

// These settings end in the saved profile alone. The test therefore checks two sides: the values
// the profile reads back, and a request log that stays empty.
TEST_F(MousePageTest, PointerOptionsStayOnThisComputer) {
    auto d = Connected(kMouseLinks[0]);
    // Connecting has already filled the log with reads. Clearing it leaves only what the edits
    // below would cause.
    d.log->Clear();
    struct Case {
        const char* control;
        const QString& type;
        std::function<void()> change;
    };
    // Both helpers return a function instead of acting at once, so each control changes just
    // before its own notification and not while the table is being built.
    auto slider = [this](const char* name, int v) {
        return [this, name, v] { Control<ui::CProgressUI>(name)->SetValue(v); };
    };
    auto check = [this](const char* name, bool on) {
        return [this, name, on] { Control<ui::COptionUI>(name)->Selected(on, false); };
    };
    // The order of the last two rows matters. The check box turns page scrolling on, then the
    // slider sets 7 lines and must turn it off again, which gives scrollPage 0 and a cleared box.
    const Case cases[] = {
        {"pointer_speed_slider", ui::notify::kValueChanged, slider("pointer_speed_slider", 15)},
        {"double_click_slider", ui::notify::kValueChanged, slider("double_click_slider", 700)},
        {"pointer_precision_check", ui::notify::kSelectChanged,
         check("pointer_precision_check", false)},
        {"scrolls_page_check", ui::notify::kSelectChanged, check("scrolls_page_check", true)},
        {"scroll_speed_slider", ui::notify::kValueChanged, slider("scroll_speed_slider", 7)},
    };
    for (const Case& c : cases) {
        c.change();
        Notify(*m_page, Control(c.control), c.type);
    }
    // The wait comes before the log is read, so a command queued by an edit would have been sent
    // and would be seen.
    Settle();
    EXPECT_TRUE(d.log->Requests().empty()) << "nothing of the pointer reaches the mouse";
    const MouseSystemSettings s = m_page->Profile().ReadSystemSettings();
    EXPECT_EQ(s.mouseSpeed, 15);
    EXPECT_EQ(s.doubleClickTime, 700);
    EXPECT_EQ(s.pointerPrecision, 0);
    EXPECT_EQ(s.scrollPage, 0) << "moving the scroll slider ends page scrolling";
    EXPECT_EQ(s.wheelScrollLines, 7);
    EXPECT_FALSE(Control<ui::COptionUI>("scrolls_page_check")->IsSelected());
}

// Three translations meet here: positions become device slots, macro numbers become compact ones,
// and a missing macro falls back to the button's default. The bytes in the mouse's key map show
// the result of all three.
TEST_F(MousePageTest, KeyChangeWritesTheKeyMapInTheMousesOrder) {
    // The library holds three macros, so numbers 1 and 2 below exist and number 9 does not.
    WriteMacroLibrary(DataFolder(),
                      {{{{1, 4, "down", 10}}}, {{{1, 5, "down", 10}}}, {{{1, 6, "down", 10}}}});
    for (const MouseLink& l : kMouseLinks) {
        auto d = Connected(l);
        std::vector<KeyListEntry> keys = m_page->Assignments();
        ASSERT_EQ(keys.size(), static_cast<std::size_t>(kMouseButtonCount));
        keys[0].current = {0x20, 0x00, 0x04}; // the left button types A
        keys[1].current = {0x70, 2, 1};       // macros 2, 1, 2: sent as 0, 1, 0
        keys[3].current = {0x70, 1, 1};
        keys[4].current = {0x70, 2, 1};
        keys[6].current = {0x70, 9, 1}; // a macro that is gone: the default goes
        m_page->SetAssignments(keys);
        // Macros are listed once each, in the order the positions first use them. Position 1 uses
        // macro 2 and position 3 uses macro 1, so 2 comes first and is sent as 0; the missing
        // macro 9 is not listed.
        EXPECT_EQ(m_page->GetUsedMacros(), (std::vector<int>{2, 1})) << l.what;
        EXPECT_EQ(ResultOf([&](ResultFn done) { m_page->WriteKeyTableFromAssignments(done); }),
                  proto::kResultOk);
        const std::vector<std::uint8_t> map = d.core->Area(emu::MemoryArea::KeyMap);
        auto slot = [&](int position) {
            // An entry takes three bytes. Position 0 has slot 1 and starts at byte 3; position 3
            // has slot 4 and starts at byte 12.
            const std::size_t at = static_cast<std::size_t>(kSlotOfPosition[position]) * 3;
            return std::vector<int>(map.begin() + static_cast<long>(at),
                                    map.begin() + static_cast<long>(at) + 3);
        };
        EXPECT_EQ(slot(0), (std::vector<int>{0x20, 0x00, 0x04})) << l.what;
        EXPECT_EQ(slot(1), (std::vector<int>{0x70, 0, 1}));
        EXPECT_EQ(slot(3), (std::vector<int>{0x70, 1, 1}));
        EXPECT_EQ(slot(4), (std::vector<int>{0x70, 0, 1}));
        // Position 6 has slot 7, so these are bytes 21 to 23. They hold the default code, not the
        // number of the macro that is gone.
        EXPECT_EQ(slot(6), (std::vector<int>{0x13, 0x02, 0x00}));
        // Bytes 33 to 35 are slot 11. The table is written as a whole, so a slot without a
        // position has to be carried over from the defaults.
        EXPECT_EQ(std::vector<int>(map.begin() + 33, map.begin() + 36),
                  (std::vector<int>{0x12, 0x01, 0x00}))
            << "the slot without a position keeps its code";
        Detach();
        m_page->StopThreads();
    }
}

// A sleeping mouse leaves the receiver reachable, so opening succeeds and the link query has to
// stop the rest. Reads leave the page unfilled, and writes report no reply without touching the
// memory.
TEST_F(MousePageTest, ReceiverWithTheMouseAsleepStopsAtTheLinkUntilItWakes) {
    // The steps of Connected are spelled out because the mouse has to fall asleep before
    // OnConnected starts reading.
    auto d = Emulate(DeviceModel::MouseReceiver);
    ASSERT_TRUE(Attach(d, proto::kLinkWireless));
    d.core->SetAwake(false);
    // This copy is compared after the two failed writes to show that no part of them reached the
    // profile area.
    const auto profileBefore = d.core->Area(emu::MemoryArea::Profile);
    m_page->OnConnected();
    Settle();
    EXPECT_EQ(m_page->Slots()[0], kNoSlot) << "nothing was read";
    EXPECT_EQ(ResultOf([&](ResultFn done) { m_page->WriteProfileRecord(done); }),
              proto::kResultNoReply);
    EXPECT_EQ(ResultOf([&](ResultFn done) { m_page->WriteKeyTableFromAssignments(done); }),
              proto::kResultNoReply);
    // The log covers the connect and both writes, so each of them must have stopped at its link
    // query.
    for (const Request& r : Summary(d.log->Requests()))
        EXPECT_EQ(r.command, proto::kCmdQueryWirelessLink) << "only the link was asked";
    EXPECT_EQ(d.core->Area(emu::MemoryArea::Profile), profileBefore);

    d.core->SetAwake(true);
    // The connect is repeated by hand after waking, and this time it fills the slots that stayed
    // at kNoSlot before.
    m_page->OnConnected();
    Settle();
    EXPECT_EQ(m_page->Slots()[0], kSlotOfPosition[0]);
    EXPECT_EQ(ResultOf([&](ResultFn done) { m_page->WriteProfileRecord(done); }), proto::kResultOk);
    const Record r = StoredRecord(*d.core);
    // Position 6 is the first factory stage, the one shown as 700 DPI.
    EXPECT_EQ(StageX(r, 0), 6) << "the profile's stages went out";
    EXPECT_EQ(r[rec::kCleared], 0);
}

// The event word alone tells the page which profile is on, and in its longer form which stage. The
// switch is made in the emulated mouse first, so that its memory and the event agree.
TEST_F(MousePageTest, ProfileSwitchOnTheMouseRefreshesThePage) {
    for (const MouseLink& l : kMouseLinks) {
        auto d = Connected(l);
        ASSERT_TRUE(AttachEvents(d, l.eventKind)) << l.what;
        // Connecting may already have refreshed the page. From zero, the first count can only come
        // from the event.
        m_page->refreshes = 0;
        const auto plain = d.core->SelectProfile(2, std::nullopt);
        // SelectProfile returns an optional, and an empty one equals no value. This assertion
        // therefore also guards the dereference that follows.
        ASSERT_EQ(plain, 0x1002);
        d.firmware->SendEvent(*plain);
        ASSERT_TRUE(WaitUntil([&] { return m_page->refreshes > 0; })) << l.what;
        // The refresh must run on the test's own thread, which owns the controls.
        EXPECT_EQ(m_page->lastRefreshThread, QThread::currentThread());
        EXPECT_EQ(m_page->OnboardProfile(), 2);

        // With the DPI stage (0x11XY) the page shows the stage the mouse is on.
        const auto marked = d.core->SelectProfile(1, 3);
        // In 0x1131 the third digit is DPI stage 3 and the last is profile 1. The plain form
        // 0x1002 above carries the profile alone.
        ASSERT_EQ(marked, 0x1131);
        d.firmware->SendEvent(*marked);
        ASSERT_TRUE(WaitUntil([&] { return m_page->refreshes > 1; })) << l.what;
        EXPECT_EQ(m_page->OnboardProfile(), 1);
        EXPECT_TRUE(Control<ui::COptionUI>("DPI_select_check_3")->IsSelected()) << l.what;
        EXPECT_FALSE(Control<ui::COptionUI>("DPI_select_check_1")->IsSelected());
        Detach();
        m_page->StopThreads();
    }
}

// The value from SelectProfile is dropped and only the refresh event is sent. Since that event
// names no profile, the page has to read the new number and record from the mouse.
TEST_F(MousePageTest, RefreshEventReadsTheRecordTheMouseSwitchedTo) {
    auto d = Connected(kMouseLinks[0]);
    ASSERT_TRUE(AttachEvents(d, kKindWired));
    ASSERT_EQ(m_page->PreviewMode(), 0);
    d.core->SelectProfile(3, std::nullopt); // its record holds static light (3)
    d.firmware->SendEvent(emu::events::kRefresh);
    ASSERT_TRUE(WaitUntil([&] { return m_page->PreviewMode() == 3; }));
    EXPECT_EQ(m_page->OnboardProfile(), 3);
    EXPECT_EQ(m_page->Profile().ReadLightInfo().mode, 3);
}

// The same press is sent in three settings. It lights the ring only when the mouse is wired and
// its own record is in reactive mode; through the receiver even that mode stays dark.
TEST_F(MousePageTest, ButtonPressLightsTheRingOnlyFromTheMouseInReactiveMode) {
    struct Case {
        const char* what;
        MouseLink link;
        std::uint8_t mode; // set on the mouse before it connects
        bool lit;
    };
    const Case cases[] = {
        {"wired, reactive", kMouseLinks[0], 6, true},
        {"wired, static", kMouseLinks[0], 3, false},
        {"receiver, reactive", kMouseLinks[1], 6, false},
    };
    for (const Case& c : cases) {
        auto d = Emulate(c.link.model);
        // The mode is put straight into the emulated memory before the page attaches, so the page
        // learns it from the record it reads on connect.
        WriteMemory(*d.core, proto::kCmdWriteProfileData, rec::kMode, {c.mode});
        ASSERT_TRUE(Attach(d, c.link.link));
        m_page->OnConnected();
        Settle();
        ASSERT_EQ(m_page->PreviewMode(), c.mode) << c.what;
        // Held still, the preview keeps whatever levels the press gave.
        m_page->CommandTransport().SetSynchronised(true);
        ASSERT_TRUE(AttachEvents(d, c.link.eventKind));
        m_page->refreshes = 0;
        d.firmware->SendEvent(emu::events::kButton);
        // In the dark cases a press leaves nothing to wait for. The profile switch sent after it
        // does refresh the page, and as the events are read in order, that refresh proves the
        // press was read too.
        d.firmware->SendEvent(emu::events::ProfileSwitch(0, std::nullopt));
        ASSERT_TRUE(WaitUntil([&] { return m_page->refreshes > 0; })) << "both events were read";
        for (int led = 0; led < static_cast<int>(kMouseLights); ++led)
            EXPECT_EQ(m_page->ReactiveLevel(led), c.lit ? 255 : 0) << c.what << " light " << led;
        // The preview is let go again, since the page and its transport are used for the next
        // case.
        m_page->CommandTransport().SetSynchronised(false);
        Detach();
        m_page->StopThreads();
    }
}

// The page is only attached, not connected, so the power block must come from RefreshPowerStatus
// and not from the reads of a connect.
TEST_F(MousePageTest, PowerStatusIsShownOnBothLinks) {
    class Probe : public ui::CControlUI, public IPowerView {
    public:
        void ShowPowerStatus(const std::uint8_t (&block)[kPowerBlockSize]) override {
            // The block is passed by reference, so the probe keeps a copy to look at after the
            // call has returned.
            shown.assign(std::begin(block), std::end(block));
        }
        std::vector<std::uint8_t> shown;
    };
    for (const MouseLink& l : kMouseLinks) {
        auto d = Emulate(l.model);
        ASSERT_TRUE(Attach(d, l.link));
        Probe view;
        m_page->SetPowerView(&view);
        m_page->RefreshPowerStatus();
        Settle();
        // The size is checked before the block is indexed. It is also what fails when the page did
        // not call the view at all.
        ASSERT_EQ(view.shown.size(), static_cast<std::size_t>(kPowerBlockSize)) << l.what;
        EXPECT_GT(view.shown[proto::kPowerCharge], 0);
        EXPECT_EQ(view.shown[proto::kPowerOnWireless], l.link == proto::kLinkWireless ? 1 : 0);
        // The view lives on the stack of this pass, so the page must drop its pointer before the
        // view is destroyed.
        m_page->SetPowerView(nullptr);
        Detach();
    }
}

} // namespace
} // namespace kx::model::test
