// The language and the background of a running main window: the stored
// language applies at start, a language chosen later changes the open
// window's texts, and the skin window's choices reach the window's root.
#include "main_wnd_fixture.h"

#include "app/skin_frame.h"
#include "support/modal_wait.h"
#include "ui/window_host.h"

#include <QApplication>
#include <QFileDialog>
#include <QLineEdit>
#include <QSettings>
#include <QSystemTrayIcon>
#include <QTimer>
#include <QWidget>

namespace kx::test {
namespace {

// Values of LANGUAGE in the settings file; kLanguageChanged carries a table index instead, 0 for
// the first of these and 1 for the second.
constexpr int kEnglish = 520;
constexpr int kChinese = 2052;

class ChineseMainWndTest : public MainWndTest {
protected:
    ChineseMainWndTest() : MainWndTest(kChinese) {}

    // A missing control gives "<missing>", which makes the comparison fail visibly instead of
    // dereferencing null.
    QString Text(const char* name) const {
        ui::CControlUI* c = m_wnd->GetPaintManager().FindControl(name);
        return c ? c->GetText() : QStringLiteral("<missing>");
    }
    QString ToolTip(const char* name) const {
        ui::CControlUI* c = m_wnd->GetPaintManager().FindControl(name);
        return c ? c->GetToolTip() : QStringLiteral("<missing>");
    }
    // A missing value reads as 0, which matches neither constant.
    int Stored() const {
        return QSettings(SettingsFile(), QSettings::IniFormat).value("LANGUAGE").toInt();
    }
};

TEST_F(ChineseMainWndTest, StoredLanguageAppliesAtStartAndASwitchChangesTheOpenWindow) {
    // The fixture was given 2052 as the stored language, and the window starts with it as index 1.
    EXPECT_EQ(m_language.CurrentIndex(), 1);
    EXPECT_EQ(Text("No_device_Link"), QStringLiteral("未连接设备"));
    EXPECT_EQ(ToolTip("skinbtn"), QStringLiteral("背景"));
    EXPECT_TRUE(Text("version_label").startsWith(QStringLiteral("软件版本 ")));

    // The message is answered before SendMessage returns: texts, tool tips and the stored value
    // are compared without a wait.
    m_wnd->SendMessage(mainmsg::kLanguageChanged, 0);
    EXPECT_EQ(m_language.CurrentIndex(), 0);
    EXPECT_EQ(Text("No_device_Link"), QStringLiteral("No device connected"));
    EXPECT_EQ(ToolTip("skinbtn"), QStringLiteral("Background"));
    EXPECT_TRUE(Text("version_label").startsWith(QStringLiteral("Software version ")))
        << Text("version_label").toStdString();
    EXPECT_EQ(Stored(), kEnglish);

    // A choice outside the table keeps what is shown and what is stored.
    m_wnd->SendMessage(mainmsg::kLanguageChanged, 10);
    // The settings window lists ten languages, so 10 is the first index past the end; it must
    // leave index 0's texts and the stored 520 in place.
    EXPECT_EQ(Text("No_device_Link"), QStringLiteral("No device connected"));
    EXPECT_EQ(Stored(), kEnglish);

    m_wnd->SendMessage(mainmsg::kLanguageChanged, 1);
    EXPECT_EQ(Text("No_device_Link"), QStringLiteral("未连接设备"));
    EXPECT_EQ(Stored(), kChinese);
}

// Found by object name among the visible top-level windows, so a closed skin window drops out even
// if its object still exists.
std::vector<QWidget*> SkinWindows() {
    std::vector<QWidget*> found;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->objectName() == QLatin1String("UISkinFrame") && w->isVisible())
            found.push_back(w);
    return found;
}

TEST_F(MainWndTest, SkinButtonOpensANewSkinWindowWhoseChoicesReachTheBackground) {
    ui::CPaintManagerUI& pm = m_wnd->GetPaintManager();
    ui::CControlUI* button = pm.FindControl("skinbtn");
    ASSERT_NE(button, nullptr);
    // Compared as a difference, since skin windows from elsewhere in the program may already be
    // open.
    const std::size_t before = SkinWindows().size();
    pm.SendNotify(button, "click");
    pm.SendNotify(button, "click");
    const std::vector<QWidget*> frames = SkinWindows();
    ASSERT_EQ(frames.size(), before + 2) << "every click makes a new skin window";

    // A colour swatch of the newest window: the root takes the colour, no image.
    auto* frame = dynamic_cast<ui::CWindowHost*>(frames.back());
    ASSERT_NE(frame, nullptr);
    ui::CPaintManagerUI& skinPm = frame->Owner()->GetPaintManager();
    auto swatches = skinPm.GetRoot()->findChildren<ui::CControlUI*>("skin_color_btn");
    ASSERT_GE(swatches.size(), 2);
    skinPm.SendNotify(swatches[1], "click");
    ui::CControlUI* root = pm.FindControl("root");
    ASSERT_NE(root, nullptr);
    EXPECT_EQ(root->GetBkColor(), swatches[1]->GetBkColor());
    EXPECT_TRUE(root->GetBkImage().isEmpty());

    // A built-in image clears the colour again.
    auto images = skinPm.GetRoot()->findChildren<ui::CControlUI*>("skin_image_btn");
    ASSERT_FALSE(images.isEmpty());
    skinPm.SendNotify(images[0], "click");
    // Colour and image exclude each other: choosing one resets the other, with 0 as the value for
    // no colour. The image's path travels in the swatch's user data.
    EXPECT_EQ(root->GetBkColor(), 0u);
    EXPECT_EQ(root->GetBkImage(), images[0]->GetUserData());
    // SkinWindows returns its own list, so closing windows inside the loop does not disturb it.
    for (QWidget* w : SkinWindows())
        w->close();
}

TEST_F(MainWndTest, CloseWithoutATrayMinimisesSoTheWindowStaysWithinReach) {
    if (QSystemTrayIcon::isSystemTrayAvailable())
        GTEST_SKIP() << "this desktop shows a tray";
    QWidget* w = m_wnd->GetHWND();
    // The window has to be up first, so that the close starts from a visible, unminimised state.
    m_wnd->ComeToFront();
    ui::CPaintManagerUI& pm = m_wnd->GetPaintManager();
    pm.SendNotify(pm.FindControl("closebtn"), "click");
    // Qt counts a minimised window as visible, so both checks are needed to tell it from a hidden
    // one and from one left open.
    EXPECT_TRUE(w->isVisible()) << "hidden with no tray icon to bring it back";
    EXPECT_TRUE(w->isMinimized());
    m_wnd->ComeToFront(); // a second start
    EXPECT_FALSE(w->isMinimized());
}

// Must be called before the click that opens the dialog: the dialog runs its own event loop, and
// the click does not return until it has ended.
void WhenFileDialogOpens(std::function<void(QFileDialog*)> act) {
    WhenModalOpens<QFileDialog>(std::move(act));
}

class SkinCustomImageTest : public MainWndTest {
protected:
    ui::CWindowHost* OpenSkinWindow() {
        ui::CPaintManagerUI& pm = m_wnd->GetPaintManager();
        pm.SendNotify(pm.FindControl("skinbtn"), "click");
        const std::vector<QWidget*> frames = SkinWindows();
        return frames.empty() ? nullptr : dynamic_cast<ui::CWindowHost*>(frames.back());
    }
    void ClickCustom(ui::CWindowHost* frame) {
        ui::CPaintManagerUI& skinPm = frame->Owner()->GetPaintManager();
        skinPm.SendNotify(skinPm.FindControl("skin_Custom"), "click");
    }
    QString RootImage() const { return m_wnd->GetPaintManager().FindControl("root")->GetBkImage(); }
};

TEST_F(SkinCustomImageTest, AnImageChosenInTheFileDialogBecomesTheBackground) {
    ui::CWindowHost* frame = OpenSkinWindow();
    ASSERT_NE(frame, nullptr);
    const QString image =
        QString::fromStdString((paths::ProgramFolder() / "skin" / "power" / "power.png").string());
    // Becomes null if the window is deleted while the dialog runs, so the check at the end does
    // not touch a dead object.
    QPointer<ui::CWindowHost> host(frame);
    WhenFileDialogOpens([image](QFileDialog* dialog) {
        EXPECT_EQ(dialog->nameFilters(), QStringList{"PNG (*.png)"});
        // The dialog takes the focus from the pop-up, as it does on a desktop.
        QApplication::setActiveWindow(dialog);
        // The user types the file's path and presses Open.
        auto* name = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
        // This edit belongs to Qt's own dialog. The ASSERT leaves just this lambda, not the test.
        ASSERT_NE(name, nullptr);
        name->setText(image);
        // QFileDialog makes accept protected, while QDialog has it public; the virtual call still
        // reaches QFileDialog's version.
        static_cast<QDialog*>(dialog)->accept(); // as the dialog's Open button does
    });
    ClickCustom(frame);
    EXPECT_EQ(RootImage(), image);
    EXPECT_TRUE(host && host->isVisible()) << "the pop-up closed under its own dialog";
    for (QWidget* w : SkinWindows())
        w->close();
}

TEST_F(SkinCustomImageTest, TheSkinWindowClosedWhileTheDialogRunsIsLeftAlone) {
    ui::CWindowHost* frame = OpenSkinWindow();
    ASSERT_NE(frame, nullptr);
    const QString before = RootImage();
    QPointer<ui::CWindowHost> host(frame);
    WhenFileDialogOpens([host](QFileDialog* dialog) {
        // Closes the owner from within the dialog's event loop, that is, while ClickCustom is
        // still waiting for a file.
        if (host && host->Owner())
            host->Owner()->Close(0);
        // The dialog goes with its owner; should it outlive it, the user cancels.
        QTimer::singleShot(200, [guard = QPointer<QFileDialog>(dialog)] {
            // The dialog may have been deleted along with its owner during the 200 ms.
            if (guard)
                guard->reject();
        });
    });
    ClickCustom(frame);
    // Deletion may come later than the close, once events run again, so it is waited for.
    EXPECT_TRUE(WaitUntil([&host] { return host.isNull(); }));
    EXPECT_EQ(RootImage(), before);
}

} // namespace
} // namespace kx::test
