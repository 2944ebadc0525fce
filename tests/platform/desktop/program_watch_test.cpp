#include "platform/desktop/program_watch.h"

#include "support/process.h"
#include "support/temp_dir.h"
#include "support/x_desktop.h"

#include <QCoreApplication>
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <thread>

namespace kx::desktop {
namespace {

namespace fs = std::filesystem;

bool WaitUntil(const std::function<bool()>& done, int ms = 5000) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    while (!done()) {
        if (std::chrono::steady_clock::now() > end)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return true;
}

bool Sees(const ProgramWatch& watch, const std::function<bool(const ProgramInfo&)>& is) {
    for (const ProgramInfo& p : watch.Programs())
        if (is(p))
            return true;
    return false;
}

fs::path ClientBinary() {
    return fs::path(KX_TEST_BIN_DIR) / "x_client";
}

class FocusWatchTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (!m_desktop.Why().empty())
            GTEST_SKIP() << m_desktop.Why();
        setenv("DISPLAY", m_desktop.Display().c_str(), 1);
    }
    test::XDesktop m_desktop{ClientBinary()};
};

TEST_F(FocusWatchTest, FollowsTheWindowTheWindowManagerFocuses) {
    test::XClient racer = m_desktop.Start("racer", "racer", "Racer");
    test::XClient painter = m_desktop.Start("painter", "painter-main", "Painter");
    ASSERT_TRUE(racer.window && painter.window);
    std::unique_ptr<ProgramWatch> watch = StartProgramWatch(WatchKind::Focus);
    ASSERT_TRUE(watch);
    EXPECT_STREQ(watch->Name(), "x11 focus");
    int changes = 0;
    watch->SetOnChange([&] { ++changes; });

    struct Step {
        test::XClient* client;
        const char* exeName;
        const char* windowClass;
        const char* instance;
    };
    for (const Step& step : {Step{&racer, "racer", "Racer", "racer"},
                             Step{&painter, "painter", "Painter", "painter-main"},
                             Step{&racer, "racer", "Racer", "racer"}}) {
        const int before = changes;
        const bool alreadyFocused = watch->Programs().size() == 1 &&
                                    watch->Programs()[0].pid == step.client->process->Pid();
        m_desktop.Activate(step.client->window);
        ASSERT_TRUE(WaitUntil([&] {
            return watch->Programs().size() == 1 &&
                   watch->Programs()[0].pid == step.client->process->Pid();
        })) << step.exeName
            << " focused: "
            << (watch->Programs().empty() ? std::string("none")
                                          : watch->Programs()[0].windowClass + " pid " +
                                                std::to_string(watch->Programs()[0].pid))
            << " active window " << m_desktop.ActiveWindow() << " client window "
            << step.client->window;
        const ProgramInfo& focused = watch->Programs()[0];
        EXPECT_EQ(fs::path(focused.exe).filename(), step.exeName);
        EXPECT_EQ(focused.windowClass, step.windowClass);
        EXPECT_EQ(focused.windowInstance, step.instance);
        // The manager may pass through "no window" on its way to the new one.
        if (!alreadyFocused) {
            EXPECT_GE(changes, before + 1);
            EXPECT_LE(changes, before + 2);
        }
    }
}

TEST_F(FocusWatchTest, AutoTakesTheFocusOnAnXDesktop) {
    unsetenv("WAYLAND_DISPLAY");
    setenv("XDG_SESSION_TYPE", "x11", 1);
    std::unique_ptr<ProgramWatch> watch = StartProgramWatch();
    ASSERT_TRUE(watch);
    EXPECT_STREQ(watch->Name(), "x11 focus");
}

TEST(ProgramWatchChoice, WithoutAnXDesktopTheProcessesAreWatched) {
    for (const char* display : {"", ":9876"}) { // none, and one nobody serves
        setenv("DISPLAY", display, 1);
        std::unique_ptr<ProgramWatch> watch = StartProgramWatch();
        ASSERT_TRUE(watch) << display;
        EXPECT_TRUE(std::string(watch->Name()) == "process connector" ||
                    std::string(watch->Name()) == "proc scan")
            << watch->Name();
    }
}

class ProcessWatchTest : public ::testing::TestWithParam<WatchKind> {};

TEST_P(ProcessWatchTest, SeesAProgramStartAndEnd) {
    unsetenv("DISPLAY");
    std::unique_ptr<ProgramWatch> watch = StartProgramWatch(GetParam());
    if (!watch)
        GTEST_SKIP() << "the process connector is not permitted here";
    test::TempDir dir;
    const fs::path exe = fs::path(dir.Path()) / "kx-watched-program";
    fs::copy_file("/bin/sleep", exe);
    auto running = [&](const ProgramInfo& p) { return p.exe == exe.string(); };
    EXPECT_FALSE(Sees(*watch, running));
    auto program = std::make_unique<test::Background>(std::vector<std::string>{exe, "30"});
    const pid_t pid = program->Pid();
    ASSERT_TRUE(WaitUntil([&] { return Sees(*watch, running); }, 3000));
    EXPECT_TRUE(Sees(*watch, [&](const ProgramInfo& p) {
        return p.pid == pid && p.args.size() == 2 && p.args[1] == "30";
    }));
    program.reset(); // killed and reaped
    EXPECT_TRUE(WaitUntil([&] { return !Sees(*watch, running); }, 3000));
}

INSTANTIATE_TEST_SUITE_P(Sources, ProcessWatchTest,
                         ::testing::Values(WatchKind::ProcessEvents, WatchKind::ProcessScan),
                         [](const auto& info) {
                             return info.param == WatchKind::ProcessEvents ? "Connector" : "Scan";
                         });

} // namespace
} // namespace kx::desktop

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
