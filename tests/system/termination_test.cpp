// kill, Ctrl+C and a hang-up end the running program (`kestrelix --demo` on a
// private session bus and data folder) the way its exit does: at once, with
// status 0, its profile changes on disk and its emulated devices let go.
#include "support/http_test_server.h"
#include "support/private_bus.h"
#include "support/process.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>
#include <json/json.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <sys/stat.h>
#include <thread>

namespace kx {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

#ifdef KX_SLOW_BUILD
constexpr int kExitWithinMs = 3000; // the sanitizers' own cost
#else
constexpr int kExitWithinMs = 1000;
#endif

// A file that is missing or does not parse gives a null value. JsonCpp lets callers look up
// members of a null value and reads it as 0 or an empty string, so a lost file shows up as a
// failed comparison in the test, not as a crash.
Json::Value ReadJson(const fs::path& file) {
    std::ifstream in(file);
    Json::Value root;
    Json::CharReaderBuilder builder;
    std::string errors;
    if (!in || !Json::parseFromStream(builder, in, &root, &errors))
        return Json::Value();
    return root;
}

// The session bus lasts for the whole test, while the home can be replaced within it. Programs
// started one after another thus share the bus, and each must be gone from it before the next
// starts.
class Termination : public ::testing::Test {
protected:
    void SetUp() override {
        // Skipping in SetUp keeps GoogleTest from running the test body, so the tests can rely on
        // a bus address.
        if (m_bus.Address().empty())
            GTEST_SKIP() << m_bus.Why();
        NewHome();
    }
    // A user of their own: home, runtime and data folders, nothing in them yet.
    void NewHome() {
        // Assigning destroys the previous TempDir, so call this only when no program is using the
        // old home. The environment is rebuilt as well, which drops any variable a test has added
        // to it.
        m_home = std::make_unique<test::TempDir>();
        const test::TempDir& home = *m_home;
        // The XDG rules want the runtime folder open to its owner alone, hence the explicit mode.
        mkdir((home / "run").c_str(), 0700);
        m_env = {{"DBUS_SESSION_BUS_ADDRESS", m_bus.Address()},
                 {"QT_QPA_PLATFORM", "offscreen"},
                 {"HOME", home.Path()},
                 {"XDG_RUNTIME_DIR", home / "run"},
                 {"XDG_DATA_HOME", home / "data"},
                 {"XDG_CONFIG_HOME", home / "config"},
                 {"XDG_CACHE_HOME", home / "cache"},
                 {"no_proxy", "127.0.0.1,localhost"}};
    }
    // Runs the control tool in the same environment as the program, so both meet on the private
    // bus. Its failure status is used at both ends: before start-up it means try again, after the
    // exit it shows that nobody answers.
    test::RunResult Ctl(const std::vector<std::string>& args) {
        std::vector<std::string> argv = {KX_CTL, "--no-start"};
        argv.insert(argv.end(), args.begin(), args.end());
        return test::Run(argv, m_env);
    }
    // The emulated keyboard is in the running program's device list.
    bool WaitForKeyboard() {
        // The sleeps alone add up to 10 s (200 x 50 ms); the time the tool takes for each try
        // comes on top.
        for (int i = 0; i < 200; ++i) {
            const test::RunResult r = Ctl({"list"});
            if (r.exitCode == 0 && r.out.find("keyboard") != std::string::npos)
                return true;
            std::this_thread::sleep_for(50ms);
        }
        return false;
    }
    // The LightInfo of the keyboard's selected profile as stored.
    Json::Value KeyboardLight() const {
        // ProfileList.ini holds JSON despite its extension. Its profileselect is an index into
        // profilelist, and the entry's profileUUID names the profile file: with index 1 and a
        // second entry "abc", abc.Json is read.
        const fs::path folder = fs::path(*m_home / "data") / "Kestrelix" / "keyboard";
        const Json::Value list = ReadJson(folder / "ProfileList.ini");
        const Json::Value& profiles = list["profilelist"];
        const int selected = list["profileselect"].asInt();
        // Without a readable list, profiles is null and the function ends here. The range check
        // matters too, as JsonCpp raises an error on a negative index.
        if (!profiles.isArray() || selected < 0 || selected >= static_cast<int>(profiles.size()))
            return Json::Value();
        const std::string id = profiles[selected]["profileUUID"].asString();
        return ReadJson(folder / (id + ".Json"))["Device"][0]["LightInfo"];
    }
    // Paths below the folder, at any depth, whose file name contains the part. The error codes
    // keep a missing folder or an entry that vanishes during the walk from throwing; the search
    // then just ends, so an empty result alone does not prove that the folder was there.
    std::vector<std::string> Left(const std::string& folder, const std::string& part) const {
        std::vector<std::string> found;
        std::error_code ec;
        for (auto it = fs::recursive_directory_iterator(*m_home / folder, ec);
             it != fs::recursive_directory_iterator(); it.increment(ec))
            if (it->path().filename().string().find(part) != std::string::npos)
                found.push_back(it->path().string());
        return found;
    }

    test::PrivateBus m_bus;
    std::unique_ptr<test::TempDir> m_home;
    std::map<std::string, std::string> m_env;
};

TEST_F(Termination, EachSignalSavesReleasesTheDevicesAndExitsAtOnce) {
    // The brightness differs per signal and is never 0, because a missing member would also read
    // as 0 and pass unnoticed.
    const struct {
        int signal;
        const char* brightness;
        int light;
    } cases[] = {
        {SIGTERM, "brightness=1", 1}, {SIGINT, "brightness=2", 2}, {SIGHUP, "brightness=3", 3}};
    for (const auto& c : cases) {
        SCOPED_TRACE(strsignal(c.signal));
        NewHome();
        test::Background program({KX_KESTRELIX, "--demo"}, m_env);
        ASSERT_TRUE(WaitForKeyboard());
        // Proves that the search finds the bus while the program runs; without it the empty result
        // expected after the exit would mean nothing.
        ASSERT_FALSE(Left("run", "kxdemo").empty()) << "the demo's device bus is up";
        // The signal follows right after this change, with no wait for a save. The colour splits
        // into 0x10, 0x20 and 0x30, three different values, so swapped channels would be noticed.
        const test::RunResult set =
            Ctl({"light", "set", "keyboard", c.brightness, "color=#102030"});
        ASSERT_EQ(set.exitCode, 0) << set.err;

        const auto start = std::chrono::steady_clock::now();
        ASSERT_TRUE(program.Signal(c.signal));
        // The result is a raw wait status, or -1 when the time ran out. It needs the W macros: a
        // signal left to its default action ends the process just as fast, but fails WIFEXITED.
        const int status = program.WaitExit(kExitWithinMs);
        const auto took = std::chrono::duration_cast<std::chrono::milliseconds>(
            std::chrono::steady_clock::now() - start);
        ASSERT_NE(status, -1) << "still running " << kExitWithinMs << " ms after the signal";
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0)
            << (WIFSIGNALED(status) ? "killed by signal " : "exit status ")
            << (WIFSIGNALED(status) ? WTERMSIG(status) : WEXITSTATUS(status)) << " after "
            << took.count() << " ms";

        // Read only once the process has ended, so the file holds whatever the exit left behind.
        const Json::Value light = KeyboardLight();
        EXPECT_EQ(light["Light"].asInt(), c.light) << light.toStyledString();
        EXPECT_EQ(light["Red"].asInt(), 0x10);
        EXPECT_EQ(light["Green"].asInt(), 0x20);
        EXPECT_EQ(light["Blue"].asInt(), 0x30);
        EXPECT_EQ(Left("run", "kxdemo"), std::vector<std::string>{}) << "devices not released";
        // A leftover temporary would mean that a save was cut off before it finished.
        EXPECT_EQ(Left("data", ".tmp"), std::vector<std::string>{});
        EXPECT_NE(Ctl({"list"}).exitCode, 0) << "the name is no longer on the bus";
    }
}

// The settings window's modal loop with its update check waiting on a server
// that never answers: the signal still ends the program at once.
TEST_F(Termination, SignalEndsTheProgramWhileTheSettingsWindowWaitsForTheServer) {
    test::HttpTestServer server([](const test::HttpRequest&) {
        return test::HttpAnswer{200, "{}", 20000};
    });
    // Has to be set before the program starts, since a running process does not see later changes
    // to this map.
    m_env["KESTRELIX_UPDATE_URL"] = server.Url();
    test::Background program({KX_KESTRELIX, "--demo"}, m_env);
    ASSERT_TRUE(WaitForKeyboard());
    // With --print-reply dbus-send waits for the answer, so a failed call shows in its exit
    // status.
    const test::RunResult open = test::Run(
        {"/usr/bin/dbus-send", "--session", "--print-reply", "--dest=org.kestrelix.Kestrelix",
         "/org/kestrelix/Kestrelix", "org.kestrelix.Kestrelix.OpenSettings"},
        m_env);
    if (open.exitCode == 127)
        GTEST_SKIP() << "dbus-send is not installed";
    ASSERT_EQ(open.exitCode, 0) << open.err;
    // Waits up to about 4 s for the request to arrive. Only then is the update check really under
    // way; an earlier signal could end the program before the case under test exists.
    for (int i = 0; i < 400 && server.Requests().empty(); ++i)
        std::this_thread::sleep_for(10ms);
    ASSERT_FALSE(server.Requests().empty()) << "the settings window's check did not start";

    ASSERT_TRUE(program.Signal(SIGTERM));
    const int status = program.WaitExit(kExitWithinMs);
    ASSERT_NE(status, -1) << "still running " << kExitWithinMs << " ms after the signal";
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    EXPECT_EQ(Left("run", "kxdemo"), std::vector<std::string>{});
}

} // namespace
} // namespace kx
