// WindowImplBase: creation order, "windowinit", modal loop and Close codes,
// close refusal, messages from other threads, DPI scaling and pictures;
// pop-up menus and the tray icon's route to the window.
#include "ui_test_support.h"

#include <QAction>
#include <QMenu>
#include <QThread>
#include <gtest/gtest.h>
#include <thread>

namespace kx::ui::test {
namespace {

// A window that records which hooks ran, in what order and on which thread. The tests read its
// public counters and can make it refuse to close through refuseClose.
class TestWindow : public WindowImplBase {
public:
    // The skin is either a layout file name or the layout XML itself; some tests below pass the
    // markup directly.
    explicit TestWindow(CResourceContext* ctx, QString skin = QStringLiteral("window.xml"))
        : WindowImplBase(ctx), skin_(std::move(skin)) {}
    QString GetSkinFile() override { return skin_; }
    QString GetWindowClassName() const override { return QStringLiteral("TestWnd"); }
    void InitWindow() override {
        ++inits;
        // Both flags capture the order at this moment: the control tree must already exist and
        // "windowinit" must not have been delivered yet. Checking after Create could not show
        // either.
        rootAtInit = m_pm.GetRoot() != nullptr;
        windowInitBeforeInit = windowInits > 0;
    }
    void Notify(TNotifyUI& msg) override {
        if (msg.sType == notify::kWindowInit)
            ++windowInits;
        if (msg.sType == notify::kWindowSize)
            ++windowSizes;
        // Forwarded after counting, so the base class still acts on the notification, such as a
        // click on the close or maximise button.
        WindowImplBase::Notify(msg);
    }
    intptr_t HandleMessage(unsigned msg, uintptr_t wParam, intptr_t lParam,
                           bool& handled) override {
        // Setting handled stops the close here; when refuseClose is off the message passes through
        // with handled untouched and the window closes as usual.
        if (msg == msg::kWmClose && refuseClose) {
            handled = true;
            return 0;
        }
        if (msg >= msg::kWmUser) {
            received.push_back({msg, wParam, lParam});
            // The current thread is stored next to each message, at the same index as in received,
            // so a test can see where the handler ran.
            threads.push_back(QThread::currentThread());
            handled = true;
        }
        return 0;
    }
    void OnFinalMessage() override { ++finals; }

    int inits = 0, windowInits = 0, windowSizes = 0, finals = 0;
    bool rootAtInit = false, windowInitBeforeInit = false, refuseClose = false;
    std::vector<std::tuple<unsigned, uintptr_t, intptr_t>> received;
    std::vector<QThread*> threads;

private:
    QString skin_;
};

// The second Create must fail without building again, hence one init. "windowinit" is only queued
// by Create, so its count is 0 until the event loop runs, and the second Spin would expose a
// repeated delivery.
TEST(Window, CreateBuildsThenInitsThenSendsWindowInitOnce) {
    auto ctx = FixtureContext();
    TestWindow w(ctx.get());
    ASSERT_TRUE(w.Create(nullptr, QStringLiteral("Kestrelix")));
    EXPECT_FALSE(w.Create(nullptr, QStringLiteral("again")));
    EXPECT_EQ(w.inits, 1);
    EXPECT_TRUE(w.rootAtInit);
    EXPECT_FALSE(w.windowInitBeforeInit);
    EXPECT_EQ(w.windowInits, 0) << "sent on the next event-loop turn";
    Spin(5);
    EXPECT_EQ(w.windowInits, 1);
    Spin(5);
    EXPECT_EQ(w.windowInits, 1);
    ASSERT_NE(w.GetHWND(), nullptr);
    EXPECT_EQ(w.GetHWND()->size(), QSize(320, 240));
    EXPECT_EQ(w.GetHWND()->minimumSize(), QSize(200, 150));
    EXPECT_EQ(w.GetHWND()->windowTitle(), QStringLiteral("Kestrelix"));
    EXPECT_NE(w.GetPaintManager().FindControl(QStringLiteral("closebtn")), nullptr);
}

TEST(Window, ExplicitSizeWinsOverTheLayout) {
    auto ctx = FixtureContext();
    TestWindow w(ctx.get());
    // After the style come x, y, width and height; the explicit 500 by 350 replaces the 320 by 240
    // of the layout.
    ASSERT_TRUE(w.Create(nullptr, QStringLiteral("t"), 0, 10, 20, 500, 350));
    EXPECT_EQ(w.GetHWND()->size(), QSize(500, 350));
}

TEST(Window, BadLayoutCreatesNothing) {
    auto ctx = FixtureContext();
    TestWindow w(ctx.get(), QStringLiteral("broken.xml"));
    EXPECT_FALSE(w.Create(nullptr, QStringLiteral("t")));
    EXPECT_EQ(w.GetHWND(), nullptr);
    EXPECT_EQ(w.inits, 0);
    // With no window there is nothing to wait for, so ShowModal returns -1 at once instead of
    // entering a loop that could not end.
    EXPECT_EQ(w.ShowModal(), -1);
}

TEST(Window, ShowModalReturnsTheCloseCode) {
    auto ctx = FixtureContext();
    // Zero and a negative code are included, so neither may be mistaken for "no result yet" or an
    // error.
    for (int code : {0, 1, 7, -2}) {
        TestWindow w(ctx.get());
        ASSERT_TRUE(w.Create(nullptr, QStringLiteral("t")));
        // The close has to come from a timer because ShowModal blocks this thread. Capturing w by
        // reference works since ShowModal returns only after the timer has closed the window.
        QTimer::singleShot(10, [&w, code] { w.Close(code); });
        EXPECT_EQ(w.ShowModal(), code);
        // The loop runs once more before the final-message count is read, which would also reveal
        // a second call.
        Spin(5);
        EXPECT_EQ(w.finals, 1);
        EXPECT_EQ(w.GetHWND(), nullptr) << "widgets are gone after the close";
    }
}

TEST(Window, CloseButtonClosesUnlessTheWindowRefuses) {
    auto ctx = FixtureContext();
    TestWindow w(ctx.get());
    ASSERT_TRUE(w.Create(nullptr, QStringLiteral("t")));
    w.refuseClose = true;
    // Both clicks happen inside the modal loop. The first is refused and must leave the window and
    // its loop running; the second is let through and ends the loop with code 1, the result of the
    // close button.
    QTimer::singleShot(10, [&w] {
        CControlUI* close = w.GetPaintManager().FindControl(QStringLiteral("closebtn"));
        QTest::mouseClick(close, Qt::LeftButton, {}, QPoint(2, 2)); // refused
        EXPECT_TRUE(w.IsWindow());
        w.refuseClose = false;
        QTest::mouseClick(close, Qt::LeftButton, {}, QPoint(2, 2));
    });
    EXPECT_EQ(w.ShowModal(), 1);
    EXPECT_FALSE(w.IsWindow());
}

TEST(Window, ClosedBeforeShowModalReturnsAtOnce) {
    auto ctx = FixtureContext();
    TestWindow w(ctx.get());
    ASSERT_TRUE(w.Create(nullptr, QStringLiteral("t")));
    // The code given before the modal call has to be remembered. If ShowModal entered its loop
    // here, nothing would be left to end it and the test would hang.
    w.Close(5);
    EXPECT_EQ(w.ShowModal(), 5);
}

TEST(Window, PostedMessagesRunOnTheWindowThread) {
    auto ctx = FixtureContext();
    TestWindow w(ctx.get());
    ASSERT_TRUE(w.Create(nullptr, QStringLiteral("t")));
    std::thread worker([&w] {
        // The cast comes before the minus sign because negating an unsigned 1 wraps to a large
        // positive number instead of giving -1.
        for (unsigned i = 0; i < 3; ++i)
            w.PostMessage(msg::kWmUser + 2 + i, i, -static_cast<intptr_t>(i));
    });
    // After the join all three posts are done, and the list is still empty: posting only queues,
    // and the handler did not run on the worker. Reading received is free of races from here on.
    worker.join();
    EXPECT_TRUE(w.received.empty());
    Spin(5);
    ASSERT_EQ(w.received.size(), 3u);
    // The queue keeps the posting order, so entry i must hold the message and parameter sent in
    // round i.
    for (unsigned i = 0; i < 3; ++i) {
        EXPECT_EQ(std::get<0>(w.received[i]), msg::kWmUser + 2 + i);
        EXPECT_EQ(std::get<2>(w.received[i]), -static_cast<intptr_t>(i));
        EXPECT_EQ(w.threads[i], QThread::currentThread());
    }
    // SendMessage runs the handler before it returns, so the fourth entry is there without another
    // Spin.
    EXPECT_EQ(w.SendMessage(msg::kWmUser + 9, 4, 5), 0);
    EXPECT_EQ(w.received.size(), 4u);
}

TEST(Window, ResizeSendsWindowSize) {
    auto ctx = FixtureContext();
    TestWindow w(ctx.get());
    ASSERT_TRUE(w.Create(nullptr, QStringLiteral("t"), wndstyle::kVisible));
    Spin(5);
    // Showing the window may already have sent size notifications, so the test compares with a
    // baseline. It asks only for an increase, not for an exact number.
    const int before = w.windowSizes;
    w.GetHWND()->resize(400, 300);
    Spin(5);
    EXPECT_GT(w.windowSizes, before);
    EXPECT_EQ(w.GetPaintManager().GetRoot()->size(), QSize(400, 300));
}

TEST(Window, GrabShowsTheSkinColours) {
    auto ctx = FixtureContext();
    TestWindow w(ctx.get());
    ASSERT_TRUE(w.Create(nullptr, QStringLiteral("t"), wndstyle::kVisible));
    Spin(5);
    const QImage shot = w.GetHWND()->grab().toImage();
    ASSERT_FALSE(shot.isNull());
    // The picture has the same size as the window, so control positions can be used directly as
    // pixel coordinates in the checks that follow.
    EXPECT_EQ(shot.size(), QSize(320, 240));
    CControlUI* box = w.GetPaintManager().FindControl(QStringLiteral("fixed_box"));
    EXPECT_EQ(QColor(shot.pixel(box->GetPos().center())), QColor(0, 255, 0));
    EXPECT_EQ(QColor(shot.pixel(160, 100)), QColor(0x10, 0x20, 0x30)) << "root background";
    CControlUI* close = w.GetPaintManager().FindControl(QStringLiteral("closebtn"));
    EXPECT_EQ(QColor(shot.pixel(close->GetPos().center())), QColor(0xC0, 0x30, 0x30));
}

// The scale is DPI / 96, so 192 gives 2.0 and turns the 40 by 20 box into 80 by 40. The window,
// its minimum size and the default font follow the same factor.
TEST(Window, DpiScaleDoublesSizesAndFonts) {
    auto ctx = FixtureContext();
    TestWindow w(ctx.get());
    ASSERT_TRUE(w.Create(nullptr, QStringLiteral("t"), wndstyle::kVisible));
    Spin(5);
    CPaintManagerUI& pm = w.GetPaintManager();
    CControlUI* box = pm.FindControl(QStringLiteral("fixed_box"));
    CControlUI* caption = pm.FindControl(QStringLiteral("caption"));
    EXPECT_EQ(box->size(), QSize(40, 20));
    const int fontBefore = pm.GetFont(-1).pixelSize();
    pm.SetDPI(192);
    Spin(5);
    EXPECT_DOUBLE_EQ(pm.GetDPIScale(), 2.0);
    EXPECT_EQ(box->size(), QSize(80, 40));
    EXPECT_EQ(caption->height(), 64);
    EXPECT_EQ(w.GetHWND()->size(), QSize(640, 480));
    EXPECT_EQ(w.GetHWND()->minimumSize(), QSize(400, 300));
    EXPECT_EQ(pm.GetFont(-1).pixelSize(), 2 * fontBefore);
    // Going from 192 to 144 must start from the layout's values: 40 * 1.5 = 60. Scaling the
    // current width of 80 would give 120.
    pm.SetDPI(144);
    Spin(5);
    EXPECT_EQ(box->size(), QSize(60, 30));
}

TEST(Window, NewWindowsStartAtTheContextDpi) {
    auto ctx = FixtureContext();
    // Set on the context before the window exists. The window picks it up in Create: 120 / 96 =
    // 1.25, and 320 by 240 becomes 400 by 300.
    CPaintManagerUI::SetAllDPI(ctx.get(), 120);
    TestWindow w(ctx.get());
    ASSERT_TRUE(w.Create(nullptr, QStringLiteral("t")));
    EXPECT_EQ(w.GetHWND()->size(), QSize(400, 300));
    EXPECT_EQ(w.GetPaintManager().GetDPI(), 120);
}

TEST(Window, MaximiseAndRestoreOfferTheOtherButtonAndKeepTheDesktopsSize) {
    auto ctx = FixtureContext();
    TestWindow w(ctx.get(), QStringLiteral(R"(<Window size="320,240" caption="0,0,0,32"
        sizebox="4,4,4,4" mininfo="200,150"><HorizontalLayout name="root">
        <Button name="maxbtn" width="32" height="32"/>
        <Button name="restorebtn" width="32" height="32" visible="false"/>
        </HorizontalLayout></Window>)"));
    ASSERT_TRUE(w.Create(nullptr, QStringLiteral("Kestrelix")));
    w.ShowWindow(true);
    QWidget* host = w.GetHWND();
    CPaintManagerUI& pm = w.GetPaintManager();
    CControlUI* max = pm.FindControl(QStringLiteral("maxbtn"));
    CControlUI* restore = pm.FindControl(QStringLiteral("restorebtn"));
    const QSize normal = host->size();

    // The click is sent as a notification, the route a real button press takes to the window's
    // Notify. The buttons swap visibility, so only the one that applies can be seen.
    pm.SendNotify(max, notify::kClick);
    Spin(20);
    ASSERT_TRUE(host->isMaximized());
    EXPECT_FALSE(max->IsVisible());
    EXPECT_TRUE(restore->IsVisible());
    const QSize maximized = host->size();
    pm.SetDPI(144); // a scale change leaves a maximised window its size
    EXPECT_EQ(host->size(), maximized);
    // The scale goes back to 96 before restoring; otherwise the restored size could not be
    // compared with the one taken at the start.
    pm.SetDPI(96);

    pm.SendNotify(restore, notify::kClick);
    Spin(20);
    EXPECT_FALSE(host->isMaximized());
    EXPECT_TRUE(max->IsVisible());
    EXPECT_FALSE(restore->IsVisible());
    EXPECT_EQ(host->size(), normal);

    // A double click on the caption maximises, a second one restores.
    QTest::mouseDClick(host, Qt::LeftButton, {}, QPoint(160, 16));
    Spin(20);
    EXPECT_TRUE(host->isMaximized());
    QTest::mouseDClick(host, Qt::LeftButton, {}, QPoint(160, 16));
    Spin(20);
    EXPECT_FALSE(host->isMaximized());
    w.Close();
}

TEST(Window, RoundedWindowIsCutToItsShapeAtEveryScale) {
    auto ctx = FixtureContext();
    TestWindow w(ctx.get(), QStringLiteral(R"(<Window size="200,100" roundcorner="10,10">
        <Control name="root" bkcolor="#FF102030"/></Window>)"));
    ASSERT_TRUE(w.Create(nullptr, QStringLiteral("rounded")));
    w.ShowWindow(true);
    // The mask is checked at both scales, as a change of DPI also changes the window's size. The
    // two corners must be cut away, while the top middle and the centre must remain; those last
    // two checks would fail on an empty mask.
    for (int dpi : {96, 144}) {
        w.GetPaintManager().SetDPI(dpi);
        const QRegion shape = w.GetHWND()->mask();
        const QRect r = w.GetHWND()->rect();
        EXPECT_FALSE(shape.contains(r.topLeft())) << dpi;
        EXPECT_FALSE(shape.contains(r.bottomRight())) << dpi;
        EXPECT_TRUE(shape.contains(QPoint(r.width() / 2, 1))) << dpi;
        EXPECT_TRUE(shape.contains(r.center())) << dpi;
    }
    w.Close();
}

TEST(Menu, ChosenItemReachesCallbackAndNotifiers) {
    auto ctx = FixtureContext();
    TestWindow w(ctx.get());
    ASSERT_TRUE(w.Create(nullptr, QStringLiteral("t"), wndstyle::kVisible));
    Recorder recorder;
    w.GetPaintManager().AddNotifier(&recorder);
    QStringList chosen;
    auto* menu = new CMenuWnd;
    ASSERT_TRUE(menu->Init(&w.GetPaintManager(), QStringLiteral("menu.xml"), QPoint(50, 50),
                           menualign::kLeft | menualign::kTop,
                           [&chosen](const QString& name) { chosen.append(name); }));
    QStringList texts;
    for (QAction* a : menu->GetMenu()->actions())
        texts.append(a->isSeparator() ? QStringLiteral("-") : a->text());
    EXPECT_EQ(texts, (QStringList{"title_text", "-", "Off", "More", "Exit"}));
    EXPECT_FALSE(menu->ChooseItem(QStringLiteral("disabled_item")));
    EXPECT_FALSE(menu->ChooseItem(QStringLiteral("nothing")));
    EXPECT_TRUE(menu->ChooseItem(QStringLiteral("setwnd_menu"))) << "items of sub-menus too";
    EXPECT_TRUE(chosen.isEmpty()) << "the command waits until the menu's handler is done";
    Spin(5);
    EXPECT_EQ(chosen, QStringList{QStringLiteral("setwnd_menu")});
    EXPECT_EQ(recorder.Count(QStringLiteral("menu"), QStringLiteral("setwnd_menu")), 1);
    menu->DestroyMenu();
    Spin(5);
}

// The point is where the named edge lies: a right-aligned menu starts at 100 - 50 = 50, and a
// bottom-aligned one at 200 - 80 = 120.
TEST(Menu, AlignmentPutsTheNamedEdgeAtThePoint) {
    const QPoint pt(100, 200);
    const QSize size(50, 80);
    struct Case {
        unsigned align;
        QPoint topLeft;
    } cases[] = {
        {menualign::kLeft | menualign::kTop, {100, 200}},
        {menualign::kRight | menualign::kTop, {50, 200}},
        {menualign::kLeft | menualign::kBottom, {100, 120}},
        {menualign::kRight | menualign::kBottom, {50, 120}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CMenuWnd::AlignedTopLeft(pt, size, c.align), c.topLeft) << c.align;
}

TEST(TrayIcon, ClicksReachTheOwnerWindowAsMessages) {
    auto ctx = FixtureContext();
    TestWindow w(ctx.get());
    ASSERT_TRUE(w.Create(nullptr, QStringLiteral("t")));
    CTrayIcon tray;
    // The number is the message the owner gets for each click. It must be at least kWmUser, since
    // the test window records nothing below that.
    ASSERT_TRUE(tray.CreateTrayIcon(&w, 1025, QString(), QStringLiteral("Kestrelix")));
    EXPECT_EQ(tray.GetTooltipText(), QStringLiteral("Kestrelix"));
    tray.SimulateClick(CTrayIcon::Click::Left);
    tray.SimulateClick(CTrayIcon::Click::Right);
    tray.SimulateClick(CTrayIcon::Click::Middle); // not passed on
    Spin(5);
    // Two entries from three clicks: the middle button is dropped. wParam is 0 for both, and
    // lParam says which button was released.
    ASSERT_EQ(w.received.size(), 2u);
    EXPECT_EQ(w.received[0], std::make_tuple(1025u, uintptr_t{0}, CTrayIcon::kLeftButtonUp));
    EXPECT_EQ(w.received[1], std::make_tuple(1025u, uintptr_t{0}, CTrayIcon::kRightButtonUp));
    tray.DeleteTrayIcon();
    EXPECT_FALSE(tray.IsCreated());
    // Once the icon is deleted a click has no owner to reach, so the count stays at 2 even after
    // the loop has run.
    tray.SimulateClick(CTrayIcon::Click::Left);
    Spin(5);
    EXPECT_EQ(w.received.size(), 2u);
}

} // namespace
} // namespace kx::ui::test
