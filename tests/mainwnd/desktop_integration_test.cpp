// The main window on a Linux desktop: re-fitting when the screen changes,
// the pointer over it, the desktop's own device settings, the start in the
// tray at login, the word to the user where no tray is, and the login start
// set in the settings window.
#include "main_wnd_fixture.h"

#include "app/desktop_notice.h"
#include "app/desktop_settings_launcher.h"
#include "app/set_wnd.h"
#include "platform/desktop/autostart.h"
#include "support/notification_server.h"
#include "support/private_bus.h"
#include "support/user_input.h"

#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusVirtualObject>
#include <QElapsedTimer>
#include <QEnterEvent>
#include <QGuiApplication>
#include <QJsonArray>
#include <QJsonObject>
#include <QScreen>
#include <QStandardPaths>
#include <QSystemTrayIcon>
#include <QThread>
#include <QWidget>
#include <gtest/gtest.h>
#include <qpa/qplatformnativeinterface.h>

#include <fstream>
#include <mutex>
#include <sstream>
#include <unistd.h>

namespace kx::test {
namespace {

namespace fs = std::filesystem;

// The offscreen platform's screen, changed as a display change would.
void SetScreen(int width, int height, int dpi) {
    QPlatformNativeInterface* native = QGuiApplication::platformNativeInterface();
    auto set = reinterpret_cast<void (*)(const QJsonObject&, QPlatformNativeInterface*)>(
        native->nativeResourceForIntegration("setConfiguration"));
    ASSERT_TRUE(set) << "the offscreen platform cannot change its screen";
    QJsonObject screen{{"name", QGuiApplication::primaryScreen()->name()},
                       {"x", 0},
                       {"y", 0},
                       {"width", width},
                       {"height", height},
                       {"logicalDpi", dpi},
                       {"logicalBaseDpi", 96},
                       {"dpr", 1}};
    set(QJsonObject{{"screens", QJsonArray{screen}}}, native);
}

// A program standing for the desktop's settings: it writes its arguments.
fs::path FakeProgram(const fs::path& bin, const char* name, const fs::path& record) {
    const fs::path program = bin / name;
    std::ofstream(program) << "#!/bin/sh\necho \"$0 $*\" >> '" << record.string() << "'\n";
    fs::permissions(program, fs::perms::owner_all);
    return program;
}

std::string ReadAll(const fs::path& file) {
    std::ifstream in(file);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

class DesktopWindowTest : public MainWndTest {
protected:
    DesktopWindowTest() : MainWndTest(0, {emu::DeviceModel::Keyboard}) {
        EXPECT_TRUE(WaitUntil([this] { return KeyboardLive(); }));
    }
    QWidget* Window() const { return m_wnd->GetHWND(); }
    // The window's size on the screen in device pixels: Qt scales a screen of
    // a higher logical DPI itself, the skin's DPI comes on top.
    bool Fitted(int width, int height, int dpi) const {
        const qreal ratio = Window()->devicePixelRatioF();
        return qRound(Window()->width() * ratio) == width &&
               qRound(Window()->height() * ratio) == height &&
               m_wnd->GetPaintManager().GetDPI() == dpi;
    }
    std::string Size() const {
        return std::to_string(Window()->width()) + "x" + std::to_string(Window()->height()) +
               " ratio " + std::to_string(Window()->devicePixelRatioF()) + " skin DPI " +
               std::to_string(m_wnd->GetPaintManager().GetDPI());
    }
};

// Display and DPI changes in turn, each re-fitting the window: a large work
// area takes the 150 % skin; a screen whose DPI Qt scales keeps its window
// 1500 x 960 device pixels with the skin at 100 %.
TEST_F(DesktopWindowTest, RefitsWhenTheScreenChanges) {
    const struct {
        int width, height, screenDpi;
        int windowWidth, windowHeight, skinDpi;
    } steps[] = {
        {1366, 768, 96, 1000, 640, 96},
        {1920, 1080, 96, 1500, 960, 144},
        {1920, 1080, 144, 1500, 960, 96},
        {1366, 768, 96, 1000, 640, 96},
    };
    for (const auto& s : steps) {
        SetScreen(s.width, s.height, s.screenDpi);
        // Qt takes the DPI as its scale factor.
        ASSERT_TRUE(WaitUntil([&] {
            return QGuiApplication::primaryScreen()->devicePixelRatio() == s.screenDpi / 96.0;
        }));
        EXPECT_TRUE(WaitUntil([&] { return Fitted(s.windowWidth, s.windowHeight, s.skinDpi); }))
            << s.width << "x" << s.height << "@" << s.screenDpi << ": " << Size();
    }
}

TEST_F(DesktopWindowTest, PointerOverTheWindowCountsAsActive) {
    QEvent leave(QEvent::Leave);
    QCoreApplication::sendEvent(Window(), &leave);
    EXPECT_FALSE(Keyboard()->IsWindowActive());
    QEnterEvent enter(QPointF(10, 10), QPointF(10, 10), QPointF(10, 10));
    QCoreApplication::sendEvent(Window(), &enter);
    EXPECT_TRUE(Keyboard()->IsWindowActive());
    QCoreApplication::sendEvent(Window(), &leave);
    EXPECT_FALSE(Keyboard()->IsWindowActive());
}

// Controls of the "mainpage" virtual window still reach the window's routes.
TEST_F(DesktopWindowTest, MainPageIsRegisteredAndPassesNotificationsOn) {
    CMainPage other;
    EXPECT_FALSE(m_wnd->AddVirtualWnd(CMainPage::kName, &other)) << "the name is taken";
    ui::CControlUI* close = m_wnd->GetPaintManager().FindControl("closebtn");
    ASSERT_NE(close, nullptr);
    close->SetVirtualWnd(CMainPage::kName);
    ASSERT_TRUE(Window()->isVisible());
    m_wnd->GetPaintManager().SendNotify(close, "click");
    EXPECT_TRUE(!Window()->isVisible() || Window()->isMinimized())
        << "the close button's route ran";
}

TEST_F(DesktopWindowTest, DeviceSettingsOpenTheDesktopsOwnPage) {
    const std::string oldPath = std::getenv("PATH") ? std::getenv("PATH") : "";
    const QByteArray oldDesktop = qgetenv("XDG_CURRENT_DESKTOP");
    TempDir bin;
    const fs::path record = bin / "ran";
    setenv("PATH", bin.Path().c_str(), 1);

    // Table: desktop, installed program, page -> expected argument ("" none).
    struct Case {
        const char* desktop;
        const char* program;
        DeviceSettingsPage page;
        const char* argument;
    };
    const Case cases[] = {
        {"ubuntu:GNOME", "gnome-control-center", DeviceSettingsPage::Keyboard, "keyboard"},
        {"GNOME", "gnome-control-center", DeviceSettingsPage::Mouse, "mouse"},
        {"KDE", "systemsettings5", DeviceSettingsPage::Mouse, "kcm_mouse"},
        {"KDE", "kcmshell5", DeviceSettingsPage::Keyboard, "kcm_keyboard"},
        {"XFCE", "gnome-control-center", DeviceSettingsPage::Mouse, ""},
        {"", "gnome-control-center", DeviceSettingsPage::Mouse, ""},
        {"GNOME", "nothing-of-gnome", DeviceSettingsPage::Mouse, ""},
    };
    for (const Case& c : cases) {
        for (const auto& f : fs::directory_iterator(bin.Path()))
            fs::remove(f.path());
        FakeProgram(bin.Path(), c.program, record);
        const auto command = FindDeviceSettings(c.page, c.desktop);
        const std::string label = std::string(c.desktop) + " " + c.program;
        if (!*c.argument) {
            EXPECT_FALSE(command) << label;
            continue;
        }
        ASSERT_TRUE(command) << label;
        EXPECT_EQ(command->program.toStdString(), bin / c.program) << label;
        EXPECT_EQ(command->arguments, QStringList{c.argument}) << label;
    }

    // Through the window: "windowdeviceset_1" starts the mouse page, 2 nothing.
    for (const auto& f : fs::directory_iterator(bin.Path()))
        fs::remove(f.path());
    const fs::path program = FakeProgram(bin.Path(), "gnome-control-center", record);
    qputenv("XDG_CURRENT_DESKTOP", "GNOME");
    auto* button = new ui::CButtonUI;
    button->SetName("windowdeviceset_2");
    ASSERT_TRUE(dynamic_cast<ui::CContainerUI*>(m_wnd->GetPaintManager().GetRoot())->Add(button));
    m_wnd->GetPaintManager().SendNotify(button, "click");
    button->SetName("windowdeviceset_1");
    m_wnd->GetPaintManager().SendNotify(button, "click");
    EXPECT_TRUE(WaitUntil([&] { return fs::exists(record); }));
    QThread::msleep(200);
    EXPECT_EQ(ReadAll(record), program.string() + " mouse\n");

    setenv("PATH", oldPath.c_str(), 1);
    qputenv("XDG_CURRENT_DESKTOP", oldDesktop);
}

// A desktop with its keyboard settings, set up before the program starts.
struct GnomeDesktop {
    GnomeDesktop() {
        oldPath = std::getenv("PATH") ? std::getenv("PATH") : "";
        oldDesktop = qgetenv("XDG_CURRENT_DESKTOP");
        program = FakeProgram(bin.Path(), "gnome-control-center", bin / "ran");
        setenv("PATH", bin.Path().c_str(), 1);
        qputenv("XDG_CURRENT_DESKTOP", "GNOME");
    }
    ~GnomeDesktop() {
        setenv("PATH", oldPath.c_str(), 1);
        qputenv("XDG_CURRENT_DESKTOP", oldDesktop);
    }
    TempDir bin;
    fs::path program;
    std::string oldPath;
    QByteArray oldDesktop;
};

class DesktopSettingsButtonTest : private GnomeDesktop, public DesktopWindowTest {
protected:
    fs::path Record() const { return bin / "ran"; }
    const fs::path& Program() const { return program; }
};

// The keyboard and mouse pages' own buttons open the desktop's keyboard and
// mouse settings.
TEST_F(DesktopSettingsButtonTest, EachPagesButtonOpensTheDesktopsSettingsForItsDevice) {
    m_wnd->ShowWindow(true);
    m_wnd->GetHWND()->resize(1000, 640);
    QCoreApplication::processEvents();
    ui::CPaintManagerUI& pm = m_wnd->GetPaintManager();
    ASSERT_TRUE(ClickLikeAUser(pm.FindSubControlByName(Keyboard(), "system_Op_tab")));
    QCoreApplication::processEvents();
    ASSERT_TRUE(ClickLikeAUser(pm.FindSubControlByName(Keyboard(), "windowdeviceset_0")));
    EXPECT_TRUE(WaitUntil([&] { return fs::exists(Record()); }));
    QThread::msleep(200);
    EXPECT_EQ(ReadAll(Record()), Program().string() + " keyboard\n");

    // And the mouse page's its mouse settings.
    fs::remove(Record());
    EmulatedDevice mouse = Emulate(emu::DeviceModel::Mouse);
    panels::CDeviceOptionUI* entry = m_wnd->Entry(m_wnd->EntryOfPage(kPageMouse));
    ASSERT_TRUE(WaitUntil([&] { return entry && entry->IsShown(); }, 10000));
    m_wnd->ShowEntry(m_wnd->EntryOfPage(kPageMouse), true, true);
    QCoreApplication::processEvents();
    model::CCorvantaUSBDevice* page = entry->GetDevice();
    ASSERT_TRUE(ClickLikeAUser(pm.FindSubControlByName(page, "system_Op_tab")));
    QCoreApplication::processEvents();
    ASSERT_TRUE(ClickLikeAUser(pm.FindSubControlByName(page, "windowdeviceset_1")));
    EXPECT_TRUE(WaitUntil([&] { return fs::exists(Record()); }));
    QThread::msleep(200);
    EXPECT_EQ(ReadAll(Record()), Program().string() + " mouse\n");
}

// Started at login with no tray on this desktop: the window is not shown over
// the desktop, but stays in reach, minimised.
class StartInTrayTest : public EmulatedKeyboardTest {};

TEST_F(StartInTrayTest, FirstPassLeavesTheWindowMinimisedWithoutATray) {
    CReportTransport::GuardThread(std::this_thread::get_id());
    TempDir data;
    setenv("XDG_DATA_HOME", data.Path().c_str(), 1);
    EmulatedDevice keyboard = Emulate(emu::DeviceModel::Keyboard);
    ui::CResourceContext ctx;
    ctx.SetResourcePath(QString::fromStdString((paths::ProgramFolder() / "skin").string()));
    ASSERT_TRUE(ctx.Resources().LoadResource("res.xml"));
    RegisterControlClasses(ctx.Factory());
    CMainWnd wnd(&ctx, m_system);
    wnd.SetStartInTray(true);
    wnd.SetNoticeBus(QStringLiteral("kx-test-no-bus"));
    ASSERT_TRUE(wnd.Create(nullptr, "Kestrelix", 0, 0, 0, 800, 572));
    ASSERT_TRUE(WaitUntil([&] { return wnd.FirstPassDone(); }));
    ASSERT_TRUE(WaitUntil([&] { return wnd.ConnectedEntries() == 1; }));
    QWidget* w = wnd.GetHWND();
    EXPECT_TRUE(w->isMinimized()) << "no tray here: the task bar keeps it in reach";
    EXPECT_FALSE(wnd.KeyboardPage()->IsWindowShown()) << "the page need not draw";
    ui::CControlUI* hint = wnd.GetPaintManager().FindControl("no_tray_hint");
    ASSERT_NE(hint, nullptr);
    EXPECT_TRUE(hint->IsVisible()) << "the hint waits for the user";
    wnd.ComeToFront(); // the user opens it
    EXPECT_FALSE(w->isMinimized());
    EXPECT_TRUE(wnd.KeyboardPage()->IsWindowShown());
    EXPECT_TRUE(w->isVisible());
    EXPECT_TRUE(hint->isVisible()) << "the user sees where the program went";
    wnd.StopThreads();
}

// --- No tray: the hint in the window and the desktop notice ------------------------

struct NoticeCase {
    const char* label;
    enum { None, Answering, Silent } server;
};

void PrintTo(const NoticeCase& c, std::ostream* os) {
    *os << c.label;
}

// Closed on a desktop without a tray, the window minimises and says so: once
// per run, in the window and to a notification server on a private bus.
class NoTrayTest : public DesktopWindowTest {
protected:
    void SetUp() override {
        if (QSystemTrayIcon::isSystemTrayAvailable())
            GTEST_SKIP() << "this desktop shows a tray";
        ComeBack();
    }
    ui::CControlUI* Hint() const { return m_wnd->GetPaintManager().FindControl("no_tray_hint"); }
    // Shown in the window's layout, not only marked visible.
    bool HintOnScreen() const {
        return Hint()->IsVisible() && Hint()->isVisible() && Hint()->height() > 0 &&
               !Window()->isMinimized();
    }
    void Click(const char* name) {
        ui::CPaintManagerUI& pm = m_wnd->GetPaintManager();
        ui::CControlUI* control = pm.FindControl(name);
        ASSERT_NE(control, nullptr) << name;
        pm.SendNotify(control, "click");
    }
    // Brought back as a second start or the task bar would.
    void ComeBack() {
        m_wnd->ComeToFront();
        ASSERT_TRUE(
            WaitUntil([this] { return Window()->isVisible() && !Window()->isMinimized(); }));
    }
};

// The hint goes on a click on itself or on the first other thing the user does.
class NoTrayHintTest : public NoTrayTest, public ::testing::WithParamInterface<const char*> {};

TEST_P(NoTrayHintTest, CloseMinimisesAndTheHintWaitsUntilTheUserActs) {
    const char* dismisser = GetParam();
    ASSERT_NE(Hint(), nullptr);
    EXPECT_FALSE(Hint()->IsVisible()) << "nothing to tell before a close";
    Click("closebtn");
    EXPECT_TRUE(Window()->isVisible()) << "hidden with no tray icon to bring it back";
    EXPECT_TRUE(Window()->isMinimized());
    EXPECT_TRUE(Hint()->IsVisible());
    const QString text = m_wnd->GetPaintManager().GetText("no_tray_hint");
    EXPECT_NE(text, QStringLiteral("no_tray_hint")) << "the language files give its text";
    EXPECT_EQ(Hint()->GetText(), text);

    ComeBack();
    EXPECT_TRUE(HintOnScreen()) << "the user sees it on coming back";
    Click(dismisser);
    EXPECT_FALSE(Hint()->IsVisible()) << dismisser;
    EXPECT_FALSE(Window()->isMinimized()) << "putting the hint away does not close";

    // Told once per run: the next close minimises without it.
    Click("closebtn");
    EXPECT_TRUE(Window()->isMinimized());
    ComeBack();
    EXPECT_FALSE(Hint()->IsVisible());
}

INSTANTIATE_TEST_SUITE_P(Desktop, NoTrayHintTest,
                         ::testing::Values("no_tray_hint", "device_select_next"),
                         [](const ::testing::TestParamInfo<const char*>& info) {
                             return std::string(info.param);
                         });

// The close neither waits for the server nor for its absence; a running
// server hears the program's name and the hint's text, once per run.
class NoTrayNoticeTest : public NoTrayTest, public ::testing::WithParamInterface<NoticeCase> {
protected:
    ~NoTrayNoticeTest() override { QDBusConnection::disconnectFromBus(kProgramBus); }
    // The program's own connection to the private bus, apart from the server's.
    bool JoinPrivateBus() {
        if (m_bus.Address().empty())
            return false;
        const QString address = QString::fromStdString(m_bus.Address());
        if (!QDBusConnection::connectToBus(address, kProgramBus).isConnected())
            return false;
        m_wnd->SetNoticeBus(kProgramBus);
        return true;
    }

    static inline const QString kProgramBus = QStringLiteral("kx-test-program-bus");
    PrivateBus m_bus;
};

TEST_P(NoTrayNoticeTest, TheNotificationServerHearsOnceAndNothingWaits) {
    if (m_bus.Address().empty())
        GTEST_SKIP() << m_bus.Why();
    std::unique_ptr<NotificationServer> server;
    if (GetParam().server != NoticeCase::None) {
        server = std::make_unique<NotificationServer>(m_bus.Address(),
                                                      GetParam().server == NoticeCase::Answering);
        ASSERT_TRUE(server->Ok()) << "the notification name could not be taken";
    }
    ASSERT_TRUE(JoinPrivateBus());
    EXPECT_EQ(QDBusConnection(kProgramBus).interface()->isServiceRegistered(kNotificationService),
              server != nullptr);

    QElapsedTimer clock;
    clock.start();
    Click("closebtn");
    // A caller waiting on a silent server would hang here for 25 seconds.
    EXPECT_LT(clock.elapsed(), 2000);
    EXPECT_TRUE(Window()->isMinimized());
    EXPECT_TRUE(Hint()->IsVisible());

    const size_t expected = server ? 1 : 0;
    if (server) {
        ASSERT_TRUE(WaitUntil([&] { return server->Calls().size() == 1; }));
        const QList<QVariant> args = server->Calls()[0].arguments();
        ASSERT_EQ(args.size(), 8);
        EXPECT_EQ(args[0].toString(), QStringLiteral("Kestrelix"));
        EXPECT_EQ(args[1].toUInt(), 0u) << "a notice of its own, replacing none";
        EXPECT_EQ(args[3].toString(), m_wnd->GetPaintManager().GetText("app_name"));
        EXPECT_EQ(args[4].toString(), m_wnd->GetPaintManager().GetText("no_tray_hint"));
        EXPECT_NE(args[4].toString(), QStringLiteral("no_tray_hint"));
        const QVariantMap hints = qdbus_cast<QVariantMap>(args[6]);
        EXPECT_EQ(hints.value("desktop-entry").toString(),
                  QStringLiteral("org.kestrelix.Kestrelix"));
    }

    ComeBack();
    Click("closebtn");
    EXPECT_TRUE(Window()->isMinimized());
    WaitUntil([] { return false; }, 300); // time for a second call to arrive
    EXPECT_EQ(server ? server->Calls().size() : 0, expected) << "told once per run";
}

INSTANTIATE_TEST_SUITE_P(Desktop, NoTrayNoticeTest,
                         ::testing::Values(NoticeCase{"NoServer", NoticeCase::None},
                                           NoticeCase{"AnsweringServer", NoticeCase::Answering},
                                           NoticeCase{"SilentServer", NoticeCase::Silent}),
                         [](const ::testing::TestParamInfo<NoticeCase>& info) {
                             return std::string(info.param.label);
                         });

// The settings window's login start writes and removes the autostart entry.
TEST(AutostartSetting, SettingsWindowWritesAndRemovesTheEntry) {
    TempDir config;
    setenv("XDG_CONFIG_HOME", config.Path().c_str(), 1);
    const fs::path folder = config.Path();
    const fs::path entry = folder / "autostart" / desktop::kAutostartFile;
    ui::CResourceContext ctx;
    ctx.SetResourcePath(QString::fromStdString((paths::ProgramFolder() / "skin").string()));
    ASSERT_TRUE(ctx.Resources().LoadResource("res.xml"));
    RegisterControlClasses(ctx.Factory());
    auto open = [&ctx, &folder](CSetWnd& wnd) {
        CSetWnd::Setup s;
        s.check = {"http://127.0.0.1:9/", folder / "updatetime.config"};
        wnd.SetUp(std::move(s));
        if (!wnd.Create(nullptr, "settings", ui::wndstyle::kTool))
            return false;
        QCoreApplication::processEvents(); // the window's init comes queued
        return true;
    };
    {
        CSetWnd wnd(&ctx);
        ASSERT_TRUE(open(wnd));
        auto* check = wnd.GetPaintManager().Find<ui::COptionUI>("autostart_check");
        ASSERT_NE(check, nullptr);
        EXPECT_FALSE(check->IsSelected());
        check->Selected(true);
        ASSERT_TRUE(fs::exists(entry));
        const std::string text = ReadAll(entry);
        EXPECT_NE(text.find("Exec=" + (paths::ExecutableFolder() / "kestrelix").string() +
                            " --minimized\n"),
                  std::string::npos)
            << text;
        if (!QStandardPaths::findExecutable("desktop-file-validate").isEmpty()) {
            const std::string cmd = "desktop-file-validate '" + entry.string() + "'";
            EXPECT_EQ(std::system(cmd.c_str()), 0) << text;
        }
        wnd.Close(0);
    }
    {
        CSetWnd wnd(&ctx);
        ASSERT_TRUE(open(wnd));
        auto* check = wnd.GetPaintManager().Find<ui::COptionUI>("autostart_check");
        EXPECT_TRUE(check->IsSelected()) << "shows the entry that is there";
        check->Selected(false);
        EXPECT_FALSE(fs::exists(entry));
        wnd.Close(0);
    }
    // Where the entry cannot be written the box shows that it is off.
    fs::create_directories(folder / "autostart");
    fs::permissions(folder / "autostart", fs::perms::owner_read | fs::perms::owner_exec);
    if (access((folder / "autostart").c_str(), W_OK) != 0) {
        CSetWnd wnd(&ctx);
        ASSERT_TRUE(open(wnd));
        auto* check = wnd.GetPaintManager().Find<ui::COptionUI>("autostart_check");
        check->Selected(true);
        EXPECT_FALSE(check->IsSelected());
        wnd.Close(0);
    }
    fs::permissions(folder / "autostart", fs::perms::owner_all);
    unsetenv("XDG_CONFIG_HOME");
}

// Exec lines of unusual program paths, as the desktop entry format quotes them.
TEST(AutostartSetting, ExecLineQuotesThePath) {
    const struct {
        const char* path;
        const char* exec;
    } cases[] = {
        {"/usr/bin/kestrelix", "Exec=/usr/bin/kestrelix --minimized"},
        {"/opt/my apps/kestrelix", "Exec=\"/opt/my apps/kestrelix\" --minimized"},
        {"/opt/$x/kestrelix", "Exec=\"/opt/\\\\$x/kestrelix\" --minimized"},
        {"/opt/100%/kestrelix", "Exec=/opt/100%%/kestrelix --minimized"},
    };
    for (const auto& c : cases)
        EXPECT_NE(desktop::AutostartEntryText(c.path).find(std::string(c.exec) + "\n"),
                  std::string::npos)
            << desktop::AutostartEntryText(c.path);
    EXPECT_EQ(desktop::AutostartEntryText("/opt/a\nb/kestrelix"), "");
    EXPECT_EQ(desktop::AutostartEntryPathFrom("relative", "/home/u"),
              fs::path("/home/u/.config/autostart") / desktop::kAutostartFile);
    EXPECT_EQ(desktop::AutostartEntryPathFrom(nullptr, nullptr), fs::path());
}

} // namespace
} // namespace kx::test
