// Notification delivery: notifiers, the pump's tables (name, prefix, type,
// virtual windows), blocked senders, and control timers.
#include "ui_test_support.h"

#include <QSignalBlocker>
#include <gtest/gtest.h>

namespace kx::ui::test {
namespace {

// Follows a notification from the control that sends it to the handler that takes it. SendNotify
// hands a message to each registered notifier, at once or on a later turn of the event loop, and a
// pump then picks one handler by name, prefix or type, or passes the message to a virtual window's
// pump. Timers join the same path: the manager fires them into the control's DoEvent, whose
// default turns them into timer notifications. Those tests must let the event loop run, by Spin or
// qWaitFor, before they read the log.
TEST(SendNotify, ReachesEveryNotifierInOrder) {
    auto ctx = FixtureContext();
    BuiltWindow w(ctx.get(), QStringLiteral("nested.xml"));
    Recorder second;
    w.pm.AddNotifier(&second);
    // The refused second add must also have no effect: the log below holds one entry for one send,
    // not two.
    EXPECT_FALSE(w.pm.AddNotifier(&second)) << "a notifier is added once";
    CControlUI* key = w.pm.FindControl(QStringLiteral("key_12"));
    // The two values are of different kinds: wParam is compared as unsigned and lParam is signed,
    // so -3 must arrive with its sign.
    w.pm.SendNotify(key, QStringLiteral("click"), 7, -3);
    ASSERT_EQ(w.recorder.log.size(), 1u);
    ASSERT_EQ(second.log.size(), 1u);
    EXPECT_EQ(second.log[0].sender, QStringLiteral("key_12"));
    EXPECT_EQ(second.log[0].wParam, 7u);
    EXPECT_EQ(second.log[0].lParam, -3);
    EXPECT_TRUE(w.pm.RemoveNotifier(&second));
    // After the removal only the window's own recorder grows, to two entries, while the second
    // keeps its one.
    w.pm.SendNotify(key, QStringLiteral("click"));
    EXPECT_EQ(w.recorder.log.size(), 2u);
    EXPECT_EQ(second.log.size(), 1u);
}

TEST(SendNotify, BlockedSenderSendsNothing) {
    auto ctx = FixtureContext();
    BuiltWindow w(ctx.get(), QStringLiteral("nested.xml"));
    CControlUI* key = w.pm.FindControl(QStringLiteral("key_12"));
    {
        // The manager respects Qt's signal blocking on the sender although notifications are not
        // signals. The inner scope ends the block, so the same call gets through afterwards.
        const QSignalBlocker block(key);
        w.pm.SendNotify(key, QStringLiteral("click"));
    }
    EXPECT_EQ(w.recorder.Count(QStringLiteral("click")), 0);
    w.pm.SendNotify(key, QStringLiteral("click"));
    EXPECT_EQ(w.recorder.Count(QStringLiteral("click")), 1);
}

TEST(SendNotify, AsyncArrivesOnTheNextTurnAndNotAfterTheSenderDied) {
    auto ctx = FixtureContext();
    BuiltWindow w(ctx.get(), QStringLiteral("nested.xml"));
    CControlUI* key = w.pm.FindControl(QStringLiteral("key_12"));
    CControlUI* status = w.pm.FindControl(QStringLiteral("status"));
    // The last argument queues the message instead of delivering it, which is why the log is still
    // empty after both calls.
    w.pm.SendNotify(key, QStringLiteral("later"), 0, 0, true);
    w.pm.SendNotify(status, QStringLiteral("never"), 0, 0, true);
    EXPECT_TRUE(w.recorder.log.empty());
    // The sender is destroyed while its message waits. That message must be dropped, since its
    // pSender would point to a dead control; the one from key_12 is not affected.
    delete status;
    Spin(10);
    EXPECT_EQ(w.recorder.Count(QStringLiteral("later"), QStringLiteral("key_12")), 1);
    EXPECT_EQ(w.recorder.Count(QStringLiteral("never")), 0);
}

TEST(SendNotify, NotifierRemovedDuringDeliveryIsSkipped) {
    auto ctx = FixtureContext();
    BuiltWindow w(ctx.get(), QStringLiteral("nested.xml"));
    Recorder last;
    // Removes another notifier from inside its own Notify, so the list changes while SendNotify is
    // still going through it.
    struct Remover : INotifyUI {
        CPaintManagerUI* pm;
        INotifyUI* victim;
        void Notify(TNotifyUI&) override { pm->RemoveNotifier(victim); }
    } remover;
    remover.pm = &w.pm;
    remover.victim = &last;
    // The order of these two adds matters: the remover must have its turn before last for the
    // removal to come in time. Delivery from a plain copy of the list would still reach last.
    w.pm.AddNotifier(&remover);
    w.pm.AddNotifier(&last);
    w.pm.SendNotify(w.root, QStringLiteral("x"));
    EXPECT_TRUE(last.log.empty());
}

TEST(NotifyPump, SplitsIndexedNames) {
    // The prefix keeps its underscore, and the number is what follows the last one: DPI_slider_3
    // gives DPI_slider_ and 3. At least one digit and nothing but digits must follow. 99999999999
    // has the right form but does not fit an int, so it fails too.
    struct Case {
        const char* name;
        bool ok;
        const char* prefix;
        int number;
    } cases[] = {
        {"key_12", true, "key_", 12},
        {"DPI_slider_3", true, "DPI_slider_", 3},
        {"color_option_0", true, "color_option_", 0},
        {"key_", false, "", 0},
        {"key_1a", false, "", 0},
        {"closebtn", false, "", 0},
        {"_7", true, "_", 7},
        {"key_99999999999", false, "", 0},
    };
    for (const Case& c : cases) {
        QString prefix;
        int number = -1;
        EXPECT_EQ(CNotifyPump::SplitIndexedName(QString::fromLatin1(c.name), &prefix, &number),
                  c.ok)
            << c.name;
        // The two outputs are checked only on success; a caller should not rely on what they hold
        // after false.
        if (c.ok) {
            EXPECT_EQ(prefix, QString::fromLatin1(c.prefix)) << c.name;
            EXPECT_EQ(number, c.number) << c.name;
        }
    }
}

// A pump whose handlers record which one ran.
struct TaggedPump : CNotifyPump {
    TaggedPump() {
        // key_12 fits this entry, the prefix entry and the type entry for click, so the value in
        // ran shows which table is asked first.
        On(QStringLiteral("click"), QStringLiteral("key_12"), [this](TNotifyUI&) { ran = "name"; });
        // The prefix is registered without its underscore, yet it matches key_7, which
        // SplitIndexedName splits into key_ and 7.
        OnPrefix(QStringLiteral("click"), QStringLiteral("key"), [this](TNotifyUI&, int n) {
            ran = "prefix";
            number = n;
        });
        OnType(QStringLiteral("click"), [this](TNotifyUI&) { ran = "type"; });
        On(QStringLiteral("selectchanged"), QStringLiteral("opt_a"),
           [this](TNotifyUI&) { ran = "option"; });
    }
    // Stays empty when no handler ran, which tells an unhandled message from a handled one.
    QString ran;
    // Stays at -1 unless the prefix handler ran, as that is the only one given a number.
    int number = -1;
};

TEST(NotifyPump, FirstMatchingTableWins) {
    auto ctx = FixtureContext();
    BuiltWindow w(ctx.get(), QStringLiteral("nested.xml"));
    auto* key = w.pm.FindControl(QStringLiteral("key_12"));
    auto* opt = w.pm.FindControl(QStringLiteral("opt_a"));
    auto* status = w.pm.FindControl(QStringLiteral("status"));
    struct Case {
        CControlUI* sender;
        const char* name;
        const char* type;
        const char* ran;
        int number;
    } cases[] = {
        {key, "key_12", "click", "name", -1}, {key, "key_7", "click", "prefix", 7},
        {key, "key_x", "click", "type", -1},  {opt, "opt_a", "selectchanged", "option", -1},
        {opt, "opt_a", "click", "type", -1},  {status, "status", "timer", "", -1},
    };
    for (const Case& c : cases) {
        // A new pump for each case starts with ran empty and number -1, so no result carries over
        // from the case before.
        TaggedPump pump;
        // The live control is renamed, so a single control can stand for key_12, key_7 and key_x.
        // The last has no number, so it passes the prefix table and ends at the type handler.
        c.sender->SetName(QString::fromLatin1(c.name));
        TNotifyUI msg;
        msg.sType = QString::fromLatin1(c.type);
        msg.pSender = c.sender;
        // An empty expected tag means that no handler fits, and NotifyPump must then return false,
        // as for the timer message from status.
        EXPECT_EQ(pump.NotifyPump(msg), *c.ran != 0) << c.name << " " << c.type;
        EXPECT_EQ(pump.ran, QString::fromLatin1(c.ran)) << c.name << " " << c.type;
        EXPECT_EQ(pump.number, c.number) << c.name;
    }
}

TEST(NotifyPump, VirtualWindowTakesItsControlsFirst) {
    auto ctx = FixtureContext();
    BuiltWindow w(ctx.get(), QStringLiteral("nested.xml"));
    // page1 names the virtual window; key_12 inherits it.
    w.pm.FindControl(QStringLiteral("page1"))->SetVirtualWnd(QStringLiteral("keyboard"));
    // Both pumps have the same tables, so only the object whose ran was set tells which of them
    // handled the message.
    TaggedPump main;
    TaggedPump page;
    ASSERT_TRUE(main.AddVirtualWnd(QStringLiteral("keyboard"), &page));
    // A virtual window name can be registered only once; the second attempt is refused even with
    // the same pump.
    EXPECT_FALSE(main.AddVirtualWnd(QStringLiteral("keyboard"), &page));
    TNotifyUI msg;
    msg.sType = QStringLiteral("click");
    msg.pSender = w.pm.FindControl(QStringLiteral("key_12"));
    // The main pump returns true although the page's pump did the work, so the caller sees the
    // message as handled.
    EXPECT_TRUE(main.NotifyPump(msg));
    EXPECT_EQ(page.ran, QStringLiteral("name"));
    EXPECT_TRUE(main.ran.isEmpty());
    // Controls outside the page stay with the main pump.
    msg.pSender = w.pm.FindControl(QStringLiteral("minbtn"));
    // The earlier result is cleared, otherwise the check that the page stayed out of this message
    // would fail on the old tag.
    page.ran.clear();
    EXPECT_TRUE(main.NotifyPump(msg));
    EXPECT_EQ(main.ran, QStringLiteral("type"));
    EXPECT_TRUE(page.ran.isEmpty());
    // Without the registration the page's controls fall back to the main pump.
    ASSERT_TRUE(main.RemoveVirtualWnd(QStringLiteral("keyboard")));
    main.ran.clear();
    msg.pSender = w.pm.FindControl(QStringLiteral("key_12"));
    EXPECT_TRUE(main.NotifyPump(msg));
    EXPECT_EQ(main.ran, QStringLiteral("name"));
    EXPECT_TRUE(page.ran.isEmpty());
}

TEST(NotifyPump, UserClickTakesTheSamePathAsSendNotify) {
    auto ctx = FixtureContext();
    BuiltWindow w(ctx.get(), QStringLiteral("nested.xml"));
    w.host.show();
    // The test brings the page to the front before it clicks the key. The false keeps this step
    // from sending a tabselect of its own.
    static_cast<CTabLayoutUI*>(w.pm.FindControl(QStringLiteral("pages")))->SelectItem(1, false);
    w.Settle();
    // Joins a notifier to a pump by passing each message on, which is all a window needs for its
    // controls to reach pump handlers.
    struct PumpNotifier : INotifyUI, TaggedPump {
        void Notify(TNotifyUI& msg) override { NotifyPump(msg); }
    } pump;
    w.pm.AddNotifier(&pump);
    auto* key = w.pm.FindControl(QStringLiteral("key_12"));
    QTest::mouseClick(key, Qt::LeftButton, {}, key->rect().center());
    EXPECT_EQ(pump.ran, QStringLiteral("name"));
    // The recorder gets the click as well: a message handled by one notifier still goes to the
    // others, once each.
    EXPECT_EQ(w.recorder.Count(QStringLiteral("click"), QStringLiteral("key_12")), 1);
}

// Timers: the control gets them in DoEvent; the default makes a "timer" notification.
TEST(ControlTimers, ComeBackAsTimerNotificationsWithTheirId) {
    auto ctx = FixtureContext();
    BuiltWindow w(ctx.get(), QStringLiteral("nested.xml"));
    CControlUI* status = w.pm.FindControl(QStringLiteral("status"));
    CControlUI* key = w.pm.FindControl(QStringLiteral("key_12"));
    // The id is chosen by the caller and comes back in wParam, so a handler can tell several
    // timers apart.
    ASSERT_TRUE(w.pm.SetTimer(status, 1032, 10));
    ASSERT_TRUE(w.pm.SetTimer(key, 7, 10));
    EXPECT_FALSE(w.pm.SetTimer(nullptr, 1, 10));
    // Waiting for a count rather than a fixed time keeps slow machines from failing the test, and
    // two from each control show that both timers repeat.
    ASSERT_TRUE(QTest::qWaitFor([&] {
        return w.recorder.Count(QStringLiteral("timer"), QStringLiteral("status")) >= 2 &&
               w.recorder.Count(QStringLiteral("timer"), QStringLiteral("key_12")) >= 2;
    }));
    int fromStatus = 0;
    for (const Received& r : w.recorder.log) {
        // Nothing else happens in this window, so any other type in the log would mean that a
        // timer event was turned into the wrong notification.
        ASSERT_EQ(r.type, QStringLiteral("timer"));
        if (r.sender == QStringLiteral("status")) {
            EXPECT_EQ(r.wParam, 1032u);
            ++fromStatus;
        } else {
            EXPECT_EQ(r.sender, QStringLiteral("key_12"));
            EXPECT_EQ(r.wParam, 7u);
        }
    }
    EXPECT_GE(fromStatus, 2) << "a timer repeats until killed";
    EXPECT_GE(w.recorder.Count(QStringLiteral("timer"), QStringLiteral("key_12")), 2);
}

TEST(ControlTimers, KillStopsOneOrAll) {
    auto ctx = FixtureContext();
    BuiltWindow w(ctx.get(), QStringLiteral("nested.xml"));
    CControlUI* status = w.pm.FindControl(QStringLiteral("status"));
    w.pm.SetTimer(status, 1, 10);
    w.pm.SetTimer(status, 2, 10);
    EXPECT_TRUE(w.pm.KillTimer(status, 1));
    // The timer is already gone, so the second call reports false and leaves timer 2 running.
    EXPECT_FALSE(w.pm.KillTimer(status, 1));
    // Timer 1 was killed before the event loop first ran, so it has no tick to leave behind and
    // the three entries must all carry id 2.
    ASSERT_TRUE(QTest::qWaitFor([&] { return w.recorder.Count(QStringLiteral("timer")) >= 3; }));
    for (const Received& r : w.recorder.log)
        EXPECT_EQ(r.wParam, 2u);
    // Without an id, all timers of the control are stopped.
    w.pm.KillTimer(status);
    EXPECT_FALSE(w.pm.HasTimer(status, 2));
    // The ticks logged so far are dropped, so anything found after the spin must come from a timer
    // that outlived its kill.
    w.recorder.log.clear();
    Spin(40);
    EXPECT_TRUE(w.recorder.log.empty());
}

TEST(ControlTimers, SettingAgainReArmsWithTheNewInterval) {
    auto ctx = FixtureContext();
    BuiltWindow w(ctx.get(), QStringLiteral("nested.xml"));
    CControlUI* status = w.pm.FindControl(QStringLiteral("status"));
    w.pm.SetTimer(status, 5, 10);
    // Same control and same id, so this replaces the first timer instead of adding a second one
    // beside it.
    w.pm.SetTimer(status, 5, 5000);
    Spin(80);
    EXPECT_EQ(w.recorder.Count(QStringLiteral("timer")), 0) << "the 10 ms interval was replaced";
    // The empty log alone could also mean that the timer was lost; this shows it is still waiting
    // for its 5000 ms.
    EXPECT_TRUE(w.pm.HasTimer(status, 5));
}

TEST(ControlTimers, DyingControlTakesItsTimersAlong) {
    auto ctx = FixtureContext();
    BuiltWindow w(ctx.get(), QStringLiteral("nested.xml"));
    CControlUI* status = w.pm.FindControl(QStringLiteral("status"));
    w.pm.SetTimer(status, 5, 5);
    delete status;
    EXPECT_FALSE(w.pm.HasTimer(status, 5));
    // The event loop runs past several 5 ms intervals, so a timer left behind by the dead control
    // would have had time to fire.
    Spin(30);
    EXPECT_EQ(w.recorder.Count(QStringLiteral("timer")), 0);
}

// A control that handles its own timer, as panels do for one-shot work.
class OneShotControl : public CControlUI {
public:
    // Timer 4101 is killed on its first tick, which makes a repeating timer fire once. Returning
    // before the base call keeps it from becoming a timer notification; other events, including
    // other timers, go on to the default handling.
    void DoEvent(TEventUI& event) override {
        if (event.Type == UiEvent::Timer && event.wParam == 4101) {
            GetManager()->KillTimer(this, 4101);
            ++fired;
            return;
        }
        CControlUI::DoEvent(event);
    }
    int fired = 0;
};

TEST(ControlTimers, ControlCanHandleAndKillItsTimerInDoEvent) {
    auto ctx = FixtureContext();
    BuiltWindow w(ctx.get(), QStringLiteral("nested.xml"));
    auto* control = new OneShotControl;
    // The control joins the window before its timers are set, since its DoEvent calls GetManager()
    // to kill one of them.
    ASSERT_TRUE(static_cast<CContainerUI*>(w.root)->Add(control));
    w.pm.SetTimer(control, 4101, 5);
    // The second timer has the same interval and works as a clock: after four of its ticks, 4101
    // would have fired again if it had not been killed.
    w.pm.SetTimer(control, 9, 5);
    ASSERT_TRUE(QTest::qWaitFor([&] { return w.recorder.Count(QStringLiteral("timer")) >= 4; }));
    EXPECT_EQ(control->fired, 1);
    for (const Received& r : w.recorder.log)
        EXPECT_EQ(r.wParam, 9u) << "4101 was handled by the control";
}

} // namespace
} // namespace kx::ui::test
