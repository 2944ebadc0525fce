// Recording through the real capture layers: keys and buttons injected into
// a private X server with XTest and captured through RECORD, and Qt input
// events reaching the program's own window.
#include "app/hook_dispatch.h"
#include "platform/input/xtest_typist.h"
#include "support/xvfb.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QThread>
#include <QWindow>

#include <gtest/gtest.h>

#include <array>
#include <memory>
#include <string>
#include <vector>

namespace kx {
namespace {

// Linux evdev key codes. X keycodes are these plus 8; XTestTypist::Key and the hand-made
// QKeyEvents below add the 8.
constexpr int kA = 30, kH = 35, kI = 23, kQ = 16, kLShift = 42;

// Flattens the rows to strings such as keyboard_key_A:down, so a whole recording compares in one
// step and a mismatch prints readably. A row without an event gives its bare name key.
std::vector<std::string> Describe(const MacroRecorder& r) {
    std::vector<std::string> out;
    for (const MacroActionRow& row : r.Rows())
        out.push_back(row.event ? row.nameKey + (row.event->down ? ":down" : ":up") : row.nameKey);
    return out;
}

// Runs the UI thread's loop until `done` or a generous deadline.
template <typename Pred> bool Pump(Pred done, int ms = 3000) {
    // The condition is tested before the clock, so a condition that already holds returns without
    // running the loop.
    QElapsedTimer t;
    t.start();
    while (!done() && t.elapsed() < ms)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    // Asked once more after the loop, so a condition met during the last pass still counts
    // although the time is up.
    return done();
}

// Unlike Pump this runs the loop for the whole time, which gives unwanted events the chance to
// show up before a check. With 0 it returns at once and processes nothing, so Key without a wait
// only sends.
void Settle(int ms) {
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < ms)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
}

// An X server of our own and a client that types and clicks into it.
class XRecordHook : public ::testing::Test {
protected:
    // GTEST_SKIP returns from here, so m_typist and m_dispatch may still be null when TearDown
    // runs. The hook is given the private display before the dispatch exists, and so before a
    // recording can install it.
    void SetUp() override {
        m_x = std::make_unique<test::XvfbServer>();
        if (m_x->Display().empty())
            GTEST_SKIP() << "Xvfb could not start";
        m_typist = std::make_unique<test::XTestTypist>(m_x->Display());
        if (!m_typist->Ready())
            GTEST_SKIP() << "no XTest on the test X server";
        m_hook.SetDisplay(m_x->Display());
        m_dispatch = std::make_unique<HookDispatch>(m_hook);
    }
    // Runs after a skipped SetUp too; resetting an empty pointer does nothing. The dispatch goes
    // first because it works on m_hook, and the hook is uninstalled while the X server is still
    // running.
    void TearDown() override {
        m_dispatch.reset();
        m_hook.Uninstall();
    }

    void Key(int evdev, bool press, int thenMs = 0) {
        m_typist->Key(evdev, press);
        Settle(thenMs);
    }
    void Button(unsigned button, bool press) { m_typist->Button(button, press); }
    void MoveTo(int x, int y) { m_typist->MoveTo(x, y); }
    // Starts a recording the way a button of the program would. The trigger must be one that
    // RecordingTriggerOf knows, because its result is dereferenced unchecked. A non-empty fixed
    // text selects the fixed delay. The caller gets only the installed flag; the notices stay in
    // m_lastStart.
    bool Record(MacroRecorder& recorder, const char* trigger, const char* fixed = "") {
        const auto start =
            m_dispatch->StartRecording(recorder, *RecordingTriggerOf(trigger, *fixed != 0), fixed);
        m_lastStart = start;
        return start.installed;
    }

    // Declared first and so destroyed last, after the typist and the hook that were pointed at
    // this server.
    std::unique_ptr<test::XvfbServer> m_x;
    std::unique_ptr<test::XTestTypist> m_typist;
    CDeviceHook m_hook;
    std::unique_ptr<HookDispatch> m_dispatch;
    HookDispatch::RecordingStart m_lastStart;
};

TEST_F(XRecordHook, TypedWordWithShiftWhileAnotherWindowHasTheFocus) {
    // Another program's window has the focus: the recording still sees the keys.
    m_typist->FocusOwnWindow();

    MacroRecorder recorder;
    ASSERT_TRUE(Record(recorder, "macro_btn_starredio"));
    EXPECT_EQ(m_hook.Scope(), CaptureScope::Desktop);
    EXPECT_EQ(m_lastStart.textId, nullptr);
    for (auto [key, press] : {std::pair{kLShift, true},
                              {kH, true},
                              {kH, false},
                              {kLShift, false},
                              {kI, true},
                              {kI, false}})
        Key(key, press);
    ASSERT_TRUE(Pump([&] { return recorder.Rows().size() >= 6; }));
    // Six rows have arrived; the extra 60 ms would let a seventh, unwanted one arrive before the
    // comparison.
    Settle(60);
    m_dispatch->StopRecording();
    EXPECT_EQ(Describe(recorder),
              (std::vector<std::string>{"keyboard_key_LShift:down", "keyboard_key_H:down",
                                        "keyboard_key_H:up", "keyboard_key_LShift:up",
                                        "keyboard_key_I:down", "keyboard_key_I:up"}));
    const std::vector<Json::Value> events = recorder.Events();
    // Shift is stored under another Type than the letters. The letters' Button values, 0x0B for H
    // and 0x0C for I, are their usages on the HID keyboard page and not evdev codes.
    EXPECT_EQ(events[0]["Type"].asInt(), 9);
    EXPECT_EQ(events[0]["Button"].asInt(), 2);
    EXPECT_EQ(events[1]["Type"].asInt(), 10);
    EXPECT_EQ(events[1]["Button"].asInt(), 0x0B);
    EXPECT_EQ(events[4]["Button"].asInt(), 0x0C);
    // Typing after the stop reaches no recorder.
    Key(kA, true);
    Key(kA, false, 100);
    EXPECT_EQ(recorder.Rows().size(), 6u);
}

// A row's delay is the time until the event after it. The 150 ms for which A is held therefore
// belong to the press in row 0, and the 400 ms before Q to the release in row 1. The last row has
// no successor and gets 0.
TEST_F(XRecordHook, RealTimeDelaysFollowTheGapsBetweenEvents) {
    MacroRecorder recorder;
    ASSERT_TRUE(Record(recorder, "macro_btn_starredio"));
    Key(kA, true, 150);
    Key(kA, false, 400);
    Key(kQ, true);
    Key(kQ, false);
    ASSERT_TRUE(Pump([&] { return recorder.Rows().size() >= 4; }));
    m_dispatch->StopRecording();
    const auto& rows = recorder.Rows();
    // Server time stamps: the gaps are at least what was waited, plus little.
    EXPECT_GE(rows[0].event->delay, 145);
    EXPECT_LT(rows[0].event->delay, 150 + 120);
    EXPECT_GE(rows[1].event->delay, 395);
    EXPECT_LT(rows[1].event->delay, 400 + 120);
    EXPECT_EQ(rows[3].event->delay, 0);
}

TEST_F(XRecordHook, FixedDelayBelowTheLeastIsRaisedWithANotice) {
    MacroRecorder recorder;
    // This start is only made for its notice: the text 5 comes back as 10, along with the key of
    // the message to show.
    ASSERT_TRUE(Record(recorder, "redio_later_constant_time", "5"));
    EXPECT_STREQ(m_lastStart.fixedDelay.messageKey, "message_text_31");
    EXPECT_EQ(m_lastStart.fixedDelay.text, "10");
    m_dispatch->StopRecording();
    // Empties the list so that the rows of the second recording start at index 0.
    recorder.SetRows({});
    ASSERT_TRUE(Record(recorder, "macro_btn_starredio", "5"));
    Key(kA, true, 50);
    Key(kA, false, 50);
    ASSERT_TRUE(Pump([&] { return recorder.Rows().size() >= 2; }));
    m_dispatch->StopRecording();
    // The fixed delay replaces the measured one: both keys were followed by 50 ms, yet the rows
    // say 10. The last row gets it too, where a real-time recording leaves 0.
    EXPECT_EQ(recorder.Rows()[0].event->delay, 10);
    EXPECT_EQ(recorder.Rows()[1].event->delay, 10);
}

TEST_F(XRecordHook, HeldKeyWithAutoRepeatGivesOneDownAndOneUp) {
    // Repeat soon and fast, so holding for half a second repeats many times.
    ASSERT_TRUE(m_typist->SetAutoRepeat(60, 20));
    MacroRecorder recorder;
    ASSERT_TRUE(Record(recorder, "macro_btn_starredio"));
    // With a delay of 60 ms and an interval of 20 ms, a hold of 500 ms yields roughly (500 - 60) /
    // 20 = 22 repeats, none of which may become a row.
    Key(kA, true, 500);
    Key(kA, false, 150);
    ASSERT_TRUE(Pump([&] { return recorder.Rows().size() >= 2; }));
    Settle(100);
    m_dispatch->StopRecording();
    EXPECT_EQ(Describe(recorder),
              (std::vector<std::string>{"keyboard_key_A:down", "keyboard_key_A:up"}));
    // Measured from the first press to the release. If a repeat restarted the measurement, the
    // delay would be near the 20 ms interval instead.
    EXPECT_GE(recorder.Rows()[0].event->delay, 450);
}

TEST_F(XRecordHook, SideButtonsAndTheStopClick) {
    MacroRecorder recorder;
    ASSERT_TRUE(Record(recorder, "macro_btn_starredio"));
    // The button as the toolkit places it at scale 2, in the server's pixels.
    const ScreenRect stop = m_dispatch->CaptureRectOf(QRect(150, 150, 50, 20), 2.0);
    // Position and size are both doubled: 150 becomes 300, 50 becomes 100, 20 becomes 40. Captured
    // positions are in server pixels, so the stop area has to be in them too.
    EXPECT_EQ((std::array{stop.x, stop.y, stop.width, stop.height}),
              (std::array{300, 300, 100, 40}));
    recorder.SetStopArea(stop);
    MoveTo(320, 310); // on the stop button
    // The point (320, 310) lies within 300 to 400 by 300 to 340, so neither press nor release
    // makes a row, and the recording goes on. The same left button at (10, 10) below is recorded.
    Button(1, true);
    Button(1, false);
    MoveTo(10, 10);
    Button(8, true); // back
    Button(9, true); // forward, before back is released
    Button(8, false);
    Button(9, false);
    Button(1, true);
    Button(1, false);
    // Six is the count without the click on the stop button; if that were recorded, the list
    // compared below would begin with mouse_key_left.
    ASSERT_TRUE(Pump([&] { return recorder.Rows().size() >= 6; }));
    Settle(60);
    m_dispatch->StopRecording();
    EXPECT_EQ(Describe(recorder),
              (std::vector<std::string>{"mouse_key_back:down", "mouse_key_forward:down",
                                        "mouse_key_back:up", "mouse_key_forward:up",
                                        "mouse_key_left:down", "mouse_key_left:up"}));
}

TEST_F(XRecordHook, InsertBeforeAndReplaceTheSelectedRow) {
    MacroRecorder recorder;
    ASSERT_TRUE(Record(recorder, "macro_btn_starredio"));
    Key(kA, true);
    Key(kA, false);
    ASSERT_TRUE(Pump([&] { return recorder.Rows().size() >= 2; }));
    m_dispatch->StopRecording();

    // Row 1 is the release of A. The new events go in before it in the order typed, which gives A
    // down, Q down, Q up, A up.
    recorder.Select(1);
    ASSERT_TRUE(Record(recorder, "redio_previous_ignore_time"));
    EXPECT_EQ(m_hook.Mode(), 8);
    Key(kQ, true);
    Key(kQ, false);
    ASSERT_TRUE(Pump([&] { return recorder.Rows().size() >= 4; }));
    m_dispatch->StopRecording();

    // In this mode the first captured event takes the place of the selected row, here A down. The
    // release of the right button that follows adds nothing, so the list keeps four rows.
    recorder.Select(0);
    ASSERT_TRUE(Record(recorder, "macro_action_edit"));
    EXPECT_EQ(m_hook.Mode(), 32);
    Button(3, true);
    Button(3, false);
    // Replacing leaves the number of rows unchanged, so the wait watches row 0 turn into a mouse
    // row instead of counting.
    ASSERT_TRUE(Pump([&] { return recorder.Rows()[0].mouse; }));
    Settle(60);
    m_dispatch->StopRecording();
    EXPECT_EQ(Describe(recorder),
              (std::vector<std::string>{"mouse_key_right:down", "keyboard_key_Q:down",
                                        "keyboard_key_Q:up", "keyboard_key_A:up"}));
}

TEST_F(XRecordHook, KeyCaptureDeliversOneKeyPerPress) {
    ASSERT_TRUE(m_typist->SetAutoRepeat(60, 20));
    std::vector<int> captured;
    // The callback receives the key's row as MacroKeyRowOfEvdev gives it, not the evdev code. The
    // repeats during the 300 ms hold must not call it again.
    m_dispatch->SetKeyCaptured([&](int row) { captured.push_back(row); });
    ASSERT_TRUE(m_dispatch->StartKeyCapture());
    Key(kQ, true, 300); // held long enough to repeat
    Key(kQ, false, 100);
    ASSERT_TRUE(Pump([&] { return !captured.empty(); }));
    Settle(60);
    m_dispatch->StopKeyCapture();
    EXPECT_EQ(captured, std::vector<int>{MacroKeyRowOfEvdev(kQ)});
    // Stopping the capture also takes the hook out.
    EXPECT_FALSE(m_hook.Installed());
}

TEST_F(XRecordHook, OwnWindowDoesNotTakeTheKeysWhileRecording) {
    QLineEdit edit;
    edit.show();
    edit.activateWindow();
    edit.setFocus();
    MacroRecorder recorder;
    ASSERT_TRUE(Record(recorder, "macro_btn_starredio"));
    // Handed straight to the window without passing through the X server, so RECORD cannot report
    // it. It carries the text a, which the edit would insert if the event got through.
    QKeyEvent press(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier, kA + 8, 0, 0, "a");
    QCoreApplication::sendEvent(edit.windowHandle(), &press);
    m_dispatch->StopRecording();
    QKeyEvent again(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier, kA + 8, 0, 0, "a");
    QCoreApplication::sendEvent(edit.windowHandle(), &again);
    // Held back while recording (RECORD sees real keys; this one is not
    // counted twice), typed once the recording stopped.
    EXPECT_EQ(edit.text(), "a");
    EXPECT_TRUE(recorder.Rows().empty());
}

TEST(XRecordMissing, FallsBackToTheProgramsOwnWindowsAndSaysSo) {
    test::XvfbServer x("640x480x24", {"-extension", "RECORD"});
    if (x.Display().empty())
        GTEST_SKIP() << "Xvfb could not start";
    CDeviceHook hook;
    hook.SetDisplay(x.Display());
    // Declared after the hook it works on, so it is destroyed before it.
    HookDispatch dispatch(hook);
    MacroRecorder recorder;
    const auto start =
        dispatch.StartRecording(recorder, *RecordingTriggerOf("macro_btn_starredio", false));
    // A missing extension does not make the start fail. It succeeds with the narrower scope, and
    // textId names the message that tells the user.
    EXPECT_TRUE(start.installed);
    EXPECT_EQ(hook.Scope(), CaptureScope::OwnWindows);
    EXPECT_STREQ(start.textId, CDeviceHook::kWindowOnlyTextId);
}

// The window-only capture, with input events as the window system hands them in.
class WindowHook : public ::testing::Test {
protected:
    // Desktop capture is switched off before any start, so the own-window scope does not depend on
    // the machine. The edit must be shown because windowHandle() is null until the native window
    // exists, and Key and Click send their events to it.
    void SetUp() override {
        m_hook.SetDesktopCapture(false);
        m_edit.show();
        m_edit.setFocus();
    }
    // The event carries the X keycode as its native scan code and a time stamp chosen by the
    // caller. Delays come from these stamps, so the cases need no real waiting and can expect
    // exact values.
    void Key(int evdev, bool press, unsigned long time, Qt::Key key = Qt::Key_unknown,
             bool repeat = false) {
        QKeyEvent e(press ? QEvent::KeyPress : QEvent::KeyRelease, key, Qt::NoModifier,
                    static_cast<quint32>(evdev + 8), 0, 0, {}, repeat);
        e.setTimestamp(time);
        QCoreApplication::sendEvent(m_edit.windowHandle(), &e);
    }
    void Click(Qt::MouseButton b, bool press, QPointF global, unsigned long time) {
        // The button state holds b during a press and no button after a release, as Qt reports it.
        // The local position is worked out from the global one so that the two agree.
        QMouseEvent e(press ? QEvent::MouseButtonPress : QEvent::MouseButtonRelease,
                      m_edit.mapFromGlobal(global), global, b, press ? b : Qt::NoButton,
                      Qt::NoModifier);
        e.setTimestamp(time);
        QCoreApplication::sendEvent(m_edit.windowHandle(), &e);
    }

    // Must stay above m_dispatch, whose initializer uses it.
    CDeviceHook m_hook;
    HookDispatch m_dispatch{m_hook};
    QLineEdit m_edit;
};

TEST_F(WindowHook, SameRowsAsTheDesktopCaptureAndKeysHeldBack) {
    MacroRecorder recorder;
    const auto start =
        m_dispatch.StartRecording(recorder, *RecordingTriggerOf("macro_btn_starredio", false));
    ASSERT_TRUE(start.installed);
    // Qt's own coordinates: no scaling inside the program's windows.
    recorder.SetStopArea(m_dispatch.CaptureRectOf(QRect(500, 500, 50, 20), 2.0));
    EXPECT_EQ(m_hook.Scope(), CaptureScope::OwnWindows);
    EXPECT_STREQ(start.textId, CDeviceHook::kWindowOnlyTextId);
    Key(kLShift, true, 1000, Qt::Key_Shift);
    Key(kH, true, 1100, Qt::Key_H);
    Key(kH, true, 1130, Qt::Key_H, true); // auto-repeat
    Key(kH, false, 1200, Qt::Key_H);
    Key(kLShift, false, 1250, Qt::Key_Shift);
    Key(kI, true, 1300, Qt::Key_I);
    Key(kI, false, 1400, Qt::Key_I);
    // The rect stays at 500 to 550 by 500 to 520, so this click hits it. Doubled, it would start
    // at 1000 and the click would be recorded.
    Click(Qt::LeftButton, true, {510, 505}, 1500); // the stop button
    Click(Qt::BackButton, true, {20, 20}, 1600);
    Click(Qt::BackButton, false, {20, 20}, 1650);
    m_dispatch.StopRecording();
    EXPECT_EQ(Describe(recorder),
              (std::vector<std::string>{"keyboard_key_LShift:down", "keyboard_key_H:down",
                                        "keyboard_key_H:up", "keyboard_key_LShift:up",
                                        "keyboard_key_I:down", "keyboard_key_I:up",
                                        "mouse_key_back:down", "mouse_key_back:up"}));
    std::vector<int> delays;
    for (const MacroActionRow& row : recorder.Rows())
        delays.push_back(row.event->delay);
    EXPECT_EQ(delays, (std::vector<int>{100, 100, 50, 50, 100, 200, 50, 0}));
    EXPECT_EQ(m_edit.text(), "");
}

TEST_F(WindowHook, NothingIsTakenWhileTheComputerSuspends) {
    bool awake = false;
    // The callback reads awake by reference and is asked again for later events, so changing the
    // variable is enough to resume.
    m_dispatch.SetAccepting([&] { return awake; });
    MacroRecorder recorder;
    ASSERT_TRUE(
        m_dispatch.StartRecording(recorder, *RecordingTriggerOf("macro_btn_starredio", false))
            .installed);
    Key(kA, true, 10, Qt::Key_A);
    Click(Qt::RightButton, true, {5, 5}, 20);
    EXPECT_TRUE(recorder.Rows().empty());
    awake = true;
    Key(kA, false, 30, Qt::Key_A);
    m_dispatch.StopRecording();
    // The release is recorded on its own although its press was dropped: events are judged one by
    // one, not in pairs.
    EXPECT_EQ(Describe(recorder), std::vector<std::string>{"keyboard_key_A:up"});
}

TEST_F(WindowHook, LockKeysStillReachTheWindow) {
    struct KeyCounter : QObject {
        int presses = 0;
        bool eventFilter(QObject*, QEvent* e) override {
            // Counts the key presses that get past the hook to the edit. Returning false lets them
            // go on to it.
            presses += e->type() == QEvent::KeyPress;
            return false;
        }
    } counter;
    m_edit.installEventFilter(&counter);
    MacroRecorder recorder;
    ASSERT_TRUE(
        m_dispatch.StartRecording(recorder, *RecordingTriggerOf("macro_btn_starredio", false))
            .installed);
    QKeyEvent caps(QEvent::KeyPress, Qt::Key_CapsLock, Qt::NoModifier, 58 + 8, 0, 0);
    QKeyEvent a(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier, kA + 8, 0, 0, "a");
    QCoreApplication::sendEvent(m_edit.windowHandle(), &caps);
    QCoreApplication::sendEvent(m_edit.windowHandle(), &a);
    // Two presses were sent and one arrived: Caps Lock passes while A is held back.
    EXPECT_EQ(counter.presses, 1);
    EXPECT_EQ(m_edit.text(), "");
    m_dispatch.StopRecording();
    QCoreApplication::sendEvent(m_edit.windowHandle(), &a);
    EXPECT_EQ(m_edit.text(), "a");
}

} // namespace
} // namespace kx
