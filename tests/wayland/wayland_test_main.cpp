// One headless Weston for the whole program, started before the application
// connects to it; without it every test skips with the reason.
#include "wayland_session.h"

#include <QApplication>
#include <QLibraryInfo>
#include <chrono>
#include <cstring>
#include <dlfcn.h>
#include <gtest/gtest.h>
#include <thread>

namespace kx::test {

WestonServer* g_weston = nullptr;

std::string WaylandSkipReason() {
    if (!g_weston)
        return "no compositor started";
    if (!g_weston->Why().empty())
        return g_weston->Why();
    if (QGuiApplication::platformName() != QLatin1String("wayland"))
        return "the Wayland platform plugin (qt6-wayland) did not load";
    return {};
}

QImage OutputPicture() {
    const auto settle = std::chrono::steady_clock::now() + std::chrono::milliseconds(150);
    while (std::chrono::steady_clock::now() < settle) {
        QCoreApplication::processEvents();
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    const std::filesystem::path file = g_weston ? g_weston->Screenshot() : std::filesystem::path();
    return file.empty() ? QImage() : QImage(QString::fromStdString(file.string()));
}

std::optional<QPoint> WhereShown(QWidget* window) {
    const QImage drawn = window->grab().toImage();
    return FindOnOutput(OutputPicture(), drawn);
}

} // namespace kx::test

namespace {

// Qt unloads its plugins when the application goes, and Mesa its driver,
// before the leak check runs; kept mapped, what they keep for the process's
// life is named and suppressed as the other system libraries' is.
void KeepLoaded() {
    const QString plugins = QLibraryInfo::path(QLibraryInfo::PluginsPath);
    for (const char* plugin :
         {"/platforms/libqwayland-generic.so", "/wayland-shell-integration/libxdg-shell.so",
          "/wayland-graphics-integration-client/libqt-plugin-wayland-egl.so",
          "/platforminputcontexts/libcomposeplatforminputcontextplugin.so"})
        dlopen((plugins + QLatin1String(plugin)).toLocal8Bit().constData(),
               RTLD_LAZY | RTLD_NOLOAD | RTLD_NODELETE);
    dlopen("/usr/lib/x86_64-linux-gnu/dri/swrast_dri.so", RTLD_LAZY | RTLD_NOLOAD | RTLD_NODELETE);
}

} // namespace

int main(int argc, char** argv) {
    bool listing = false;
    for (int i = 1; i < argc; ++i)
        listing = listing || std::strncmp(argv[i], "--gtest_list_tests", 18) == 0;
    std::unique_ptr<kx::test::WestonServer> weston;
    if (!listing) {
        const QSize size = kx::test::OutputSize();
        weston = std::make_unique<kx::test::WestonServer>(size.width(), size.height());
        kx::test::g_weston = weston.get();
    }
    if (weston && !weston->Display().empty()) {
        qputenv("XDG_RUNTIME_DIR", weston->RuntimeDir().c_str());
        qputenv("WAYLAND_DISPLAY", weston->Display().c_str());
        qputenv("QT_QPA_PLATFORM", "wayland");
        qunsetenv("DISPLAY");
    } else {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    int code = 0;
    {
        QApplication app(argc, argv);
        ::testing::InitGoogleTest(&argc, argv);
        code = RUN_ALL_TESTS();
        KeepLoaded();
    }
    return code;
}
