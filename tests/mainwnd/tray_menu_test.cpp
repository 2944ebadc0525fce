// The tray icon's menu as a user uses it: built from the skin, each item
// chosen with the mouse in the real menu, the window it opens closed again
// with its own close button, and Exit ending the window.
#include "main_wnd_fixture.h"

#include "support/user_input.h"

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

} // namespace
} // namespace kx::test
