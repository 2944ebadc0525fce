// The tray icon's menu as a user uses it: built from the skin, each item
// chosen with the mouse in the real menu, the window it opens closed again
// with its own close button, and Exit ending the window.
#include "main_wnd_fixture.h"

#include "support/user_input.h"

#include "app/about_wnd.h"
#include "app/music_wnd.h"
#include "app/set_wnd.h"
#include "platform/installed_version.h"

#include <QMenu>
#include <QTimer>

namespace kx::test {
namespace {

class TrayMenuTest : public MainWndTest {
protected:
    // The menu the tray's right click opens, once it is up.
    QMenu* OpenMenu() {
        m_wnd->TrayClicked(false); // what the tray icon does with a right click
        QMenu* menu = nullptr;
        WaitUntil([&] { return (menu = qobject_cast<QMenu*>(QApplication::activePopupWidget())); });
        return menu;
    }
    static QAction* Item(QMenu* menu, const char* name) {
        for (QAction* a : menu->actions())
            if (a->objectName() == QLatin1String(name))
                return a;
        return nullptr;
    }
    static void Choose(QMenu* menu, QAction* item) {
        QTest::mouseClick(menu, Qt::LeftButton, Qt::NoModifier,
                          menu->actionGeometry(item).center());
    }
};

TEST_F(TrayMenuTest, EachItemOpensItsWindowWhichClosesAgain) {
    m_wnd->ShowWindow(true);
    for (const char* name : {"about_menu", "setwnd_menu", "about_menu"}) {
        QMenu* menu = OpenMenu();
        ASSERT_NE(menu, nullptr) << "no menu for the tray's right click";
        QAction* item = Item(menu, name);
        ASSERT_NE(item, nullptr) << name;
        // The window opens modal: it is closed from a timer once it is up.
        bool closed = false;
        QTimer poll;
        QObject::connect(&poll, &QTimer::timeout, [&] {
            QWidget* modal = QApplication::activeModalWidget();
            if (!modal || modal == m_wnd->GetHWND())
                return;
            auto* close = modal->findChild<QWidget*>(QStringLiteral("closebtn"));
            if (close && ClickLikeAUser(close))
                closed = true;
        });
        poll.start(10);
        Choose(menu, item);
        EXPECT_TRUE(WaitUntil([&] { return closed; })) << name << " did not open";
        poll.stop();
        EXPECT_TRUE(WaitUntil([] { return QApplication::activeModalWidget() == nullptr; }))
            << name << " did not close";
        EXPECT_EQ(QApplication::activePopupWidget(), nullptr) << "the menu closed";
    }

    QMenu* menu = OpenMenu();
    ASSERT_NE(menu, nullptr);
    Choose(menu, Item(menu, "exit"));
    EXPECT_TRUE(WaitUntil([this] { return !m_wnd->IsWindow(); })) << "Exit left the window open";
}

// The about window names the program's own version, the one the main
// window's footer shows.
TEST_F(TrayMenuTest, TheAboutWindowShowsTheVersionOfTheFooter) {
    m_wnd->ShowWindow(true);
    QMenu* menu = OpenMenu();
    ASSERT_NE(menu, nullptr);
    std::string shown;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        CAboutWnd* about = m_wnd->AboutWindow();
        if (!about || QApplication::activeModalWidget() != about->GetHWND())
            return;
        poll.stop();
        ui::CControlUI* label = about->GetPaintManager().FindControl("software_ver_label");
        EXPECT_TRUE(WhyUnreachable(label).empty()) << WhyUnreachable(label);
        shown = label->GetText().toStdString();
        EXPECT_TRUE(ClickLikeAUser(about->GetPaintManager().FindControl("closebtn")));
    });
    poll.start(10);
    Choose(menu, Item(menu, "about_menu"));
    ASSERT_TRUE(WaitUntil([&] { return !shown.empty() && !m_wnd->AboutWindow(); }));
    EXPECT_EQ(shown, "Software version " + BuildVersionText());
    EXPECT_EQ(shown,
              m_wnd->GetPaintManager().FindControl("version_label")->GetText().toStdString());
}

// The tray icon's click hides the window and takes every child window with
// it: each is opened the way a user opens it and must be gone after the click,
// its modal loop ended.
TEST_F(TrayMenuTest, TheTrayClickClosesEveryOpenChildWindow) {
    setenv("KESTRELIX_UPDATE_URL", "", 1); // the settings window asks no server
    struct Child {
        const char* name;
        std::function<void()> open;
        std::function<ui::WindowImplBase*()> window;
    };
    ui::CPaintManagerUI& pm = m_wnd->GetPaintManager();
    const Child children[] = {
        {"about window",
         [&] {
             QMenu* menu = OpenMenu();
             ASSERT_NE(menu, nullptr);
             Choose(menu, Item(menu, "about_menu"));
         },
         [&]() -> ui::WindowImplBase* { return m_wnd->AboutWindow(); }},
        {"settings window", [&] { ASSERT_TRUE(ClickLikeAUser(pm.FindControl("setbtn"))); },
         [&]() -> ui::WindowImplBase* { return m_wnd->SettingsWindow(); }},
        {"music window", [&] { ASSERT_TRUE(ClickLikeAUser(pm.FindControl("music_setting_btn"))); },
         [&]() -> ui::WindowImplBase* { return m_wnd->MusicWindow(); }},
    };
    for (const Child& child : children) {
        SCOPED_TRACE(child.name);
        m_wnd->ComeToFront();
        bool opened = false;
        bool closed = false;
        QTimer poll;
        QObject::connect(&poll, &QTimer::timeout, [&] {
            ui::WindowImplBase* w = child.window();
            if (!w || !w->IsWindow() || QApplication::activeModalWidget() != w->GetHWND())
                return;
            poll.stop();
            opened = true;
            m_wnd->TrayClicked(true); // what the tray icon does with a left click
            closed = !w->IsWindow();
            if (!closed)
                w->Close(0); // let the test go on
        });
        poll.start(10);
        child.open(); // returns once the window closed, or before it opens (the menu)
        EXPECT_TRUE(WaitUntil([&] { return opened; })) << "did not open";
        poll.stop();
        EXPECT_TRUE(closed) << "still open after the tray click";
        EXPECT_EQ(child.window(), nullptr) << "its modal loop did not end";
        EXPECT_TRUE(WaitUntil([] { return QApplication::activeModalWidget() == nullptr; }));
    }
    unsetenv("KESTRELIX_UPDATE_URL");
}

} // namespace
} // namespace kx::test
