#include "app/application.h"

#include "app/sdk_settings.h"

#include <QDBusConnection>

#include "app/control_creation.h"
#include "app/demo_devices.h"
#include "app/font_table.h"
#include "app/instance_guard.h"
#include "app/language_service.h"
#include "app/main_wnd.h"
#include "app/private_fonts.h"
#include "app/screenshot_tour.h"
#include "app/termination_signals.h"
#include "device/model/base/corvanta_usb_device.h"
#include "panels/device_option_ui.h"
#include "platform/app_paths.h"
#include "platform/debug_out.h"
#include "platform/hid/default_backends.h"
#include "profile/data_folder_care.h"
#include "ui/file_dialog.h"
#include "ui/resource_context.h"

#include <QApplication>
#include <QDBusConnection>
#include <QTimer>
#include <QWidget>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <thread>

namespace kx {
namespace {

constexpr auto kConnectWait = std::chrono::seconds(3);
constexpr int kPollMs = 50;
constexpr int kSettleMs = 400;
constexpr int kWindowWidth = 800;
constexpr int kWindowHeight = 572;
constexpr int kExitDamagedSkin = 3;

bool TakesPictures(const AppOptions& options) {
    return !options.screenshot.isEmpty() || !options.screenshotTour.isEmpty();
}

// A screenshot needs no screen: without a display, draw off-screen.
void ChoosePlatform(const AppOptions& options) {
    const bool display = std::getenv("DISPLAY") || std::getenv("WAYLAND_DISPLAY");
    if (TakesPictures(options) && !display && !std::getenv("QT_QPA_PLATFORM"))
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
}

void SaveScreenshot(CMainWnd& wnd, const QString& file, int& exitCode) {
    QWidget* w = wnd.GetHWND();
    // A missing window and a failed save both end in exit code 1.
    const bool saved = w && w->grab().save(file, "PNG");
    std::cout << (saved ? "screenshot saved to " : "cannot save screenshot to ")
              << file.toStdString() << std::endl;
    exitCode = saved ? 0 : 1;
    wnd.Close(0);
}

// Saves the window once it was first shown and the keyboard (when there) is
// connected and lit, a moment later so it is fully painted.
void ArmScreenshot(CMainWnd& wnd, const QString& file, QSize size, int& exitCode) {
    wnd.SetFirstShownCallback([&wnd, file, size, &exitCode] {
        // The picture shows the keyboard's page when the keyboard is there.
        panels::CDeviceOptionUI* kb = wnd.Entry(wnd.EntryOfPage(kPageKeyboard));
        if (kb && kb->IsShown())
            wnd.ShowEntry(wnd.EntryOfPage(kPageKeyboard), true, true);
        auto* wait = new QTimer;
        auto started = std::chrono::steady_clock::now();
        QObject::connect(wait, &QTimer::timeout, [wait, started, kb, &wnd, file, size, &exitCode] {
            const bool connecting =
                kb && kb->IsShown() && wnd.KeyboardPage() && !wnd.KeyboardPage()->PreviewRunning();
            if (connecting && std::chrono::steady_clock::now() - started < kConnectWait)
                return;
            wait->stop();
            wait->deleteLater();
            QTimer::singleShot(kSettleMs, [&wnd, file, size, &exitCode] {
                ResizeWindow(wnd, size);
                SaveScreenshot(wnd, file, exitCode);
            });
        });
        wait->start(kPollMs);
    });
}

// Runs the tour once the window was first shown, then ends the program.
void ArmTour(CMainWnd& wnd, const QString& folder, QSize size, int& exitCode) {
    wnd.SetFirstShownCallback([&wnd, folder, size, &exitCode] {
        // Out of the callback: the tour opens modal windows of its own.
        QTimer::singleShot(0, wnd.GetCallTarget(), [&wnd, folder, size, &exitCode] {
            ScreenshotTour tour(wnd, folder, size);
            exitCode = tour.Run() ? 0 : 1;
            wnd.Close(0);
        });
    });
}

// A damaged installation is said plainly, and the exit status shows it.
int Fatal(const QString& what) {
    std::fprintf(stderr, "kestrelix: %s\n", qPrintable(what));
    DebugOut::Line(what.toStdString());
    return kExitDamagedSkin;
}

} // namespace

int RunApplication(int argc, char** argv, const AppOptions& options) {
    ChoosePlatform(options);
    QApplication app(argc, argv);
    CReportTransport::GuardThread(std::this_thread::get_id());
    app.setApplicationName("Kestrelix");
    app.setDesktopFileName(
        QStringLiteral("org.kestrelix.Kestrelix")); // the menu entry's icon and name
    app.setQuitOnLastWindowClosed(false);           // closing the window only hides it to the tray
    ui::ApplyProgramPalette();

    // kill, Ctrl+C and the end of the session take the tray menu's exit, so
    // the threads stop, the saves reach the disk and the devices are let go.
    CMainWnd* window = nullptr; // while its event loop runs
    bool stopAsked = false;
    TerminationSignals termination([&window, &stopAsked](int signal) {
        DebugOut::Line("signal " + std::to_string(signal) + ": shutting down");
        stopAsked = true;
        if (window)
            window->MenuCommand(QStringLiteral("exit"));
    });
    if (!termination.Ok())
        DebugOut::Line("termination signals keep their default action");

    const QString programFolder = QString::fromStdString(paths::ProgramFolder().string());
    PrivateFonts fonts(programFolder);

    InstanceGuard guard;
    if (guard.Acquire() == InstanceGuard::Outcome::AlreadyRunning) {
        DebugOut::Line("another instance is running: raised it");
        return 0;
    }

    // Only the running instance gets here: temporaries of a killed writer go.
    if (const int stale = RemoveStaleTemporaryFiles(paths::UserDataRoot()); stale > 0)
        DebugOut::Line("removed " + std::to_string(stale) + " stale temporary files");

    ui::CResourceContext context;
    context.SetResourcePath(programFolder + "/skin");
    if (!context.Resources().LoadResource("res.xml"))
        return Fatal("the skin's resource table cannot be used: " +
                     context.Resources().GetLastError());
    RegisterControlClasses(context.Factory());
    const QString face = fonts.InterfaceFace();
    BuildFontTable(context, face);

    std::unique_ptr<DemoDevices> demo;
    if (options.demo) {
        demo = std::make_unique<DemoDevices>();
        if (!demo->Ok())
            return 0;
    }
    const auto hid = hid::MakeDefaultHidSystem(demo ? demo->BusDir() : std::string());

    int exitCode = 0;
    {
        // Both live as long as the window that uses them.
        LanguageService language(
            context,
            QString::fromStdString((paths::DefaultDataFolder() / "Language.config").string()));
        language.SetFontFace(face);
        SkinObserver skins;
        CMainWnd wnd(&context, *hid);
        wnd.SetProgramBus(&guard.Bus());
        wnd.SetShellServices(&language, &skins);
        wnd.SetStartInTray(options.minimized && !TakesPictures(options));
        if (!wnd.Create(nullptr, "Kestrelix", 0, 0, 0, kWindowWidth, kWindowHeight))
            return Fatal("the main window's layout cannot be used: " + wnd.GetCreateError());
        wnd.CenterWindow();
        // Before the event loop runs, so no call that found the name misses the objects.
        if (guard.UsesSessionBus() && !wnd.PublishDevices(QDBusConnection::sessionBus()))
            DebugOut::Line("the device API could not be put on the session bus");
        wnd.ApplySdkSettings(ReadSdkSettings(SettingsFile(UserSettingsFile())));
        QObject::connect(&guard, &InstanceGuard::raiseRequested, [&wnd] { wnd.ComeToFront(); });
        if (!options.screenshot.isEmpty())
            ArmScreenshot(wnd, options.screenshot, options.windowSize, exitCode);
        if (!options.screenshotTour.isEmpty())
            ArmTour(wnd, options.screenshotTour, options.windowSize, exitCode);
        window = &wnd;
        if (!stopAsked)
            app.exec();
        window = nullptr;
        wnd.StopThreads();
    }
    if (!FlushWrittenFiles())
        DebugOut::Line("some saved files could not be flushed to disk");
    return exitCode;
}

} // namespace kx
