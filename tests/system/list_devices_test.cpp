// The kestrelix and kestrelix-vdev programs, run as a user would.
#include "support/process.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <thread>

namespace kx {
namespace {

using namespace std::chrono_literals;

// Runs the device listing, the device emulator and a foreign bus program as child processes and
// checks their status and output. Each collection on the virtual bus is a socket in a temporary
// folder, so the tests count sockets to learn when devices have come or gone, and only then start
// the listing. The emulator takes its commands on standard input.
size_t SocketCount(const std::string& dir) {
    size_t n = 0;
    for (const auto& e : std::filesystem::directory_iterator(dir))
        n += e.is_socket();
    return n;
}

// Polls up to 200 times, 10 ms apart, so it gives up after about 2 seconds. The count must match
// exactly; one socket too many also times out.
bool WaitForSockets(const std::string& dir, size_t count) {
    for (int i = 0; i < 200; ++i) {
        if (SocketCount(dir) == count)
            return true;
        std::this_thread::sleep_for(10ms);
    }
    return false;
}

test::RunResult ListDevices(const std::string& bus) {
    return test::Run({KX_KESTRELIX, "--list-devices"}, {{"KESTRELIX_VHID_DIR", bus}});
}

TEST(ListDevices, ShowsTheEmulatedKeyboardAndAForeignDeviceThenNothingAfterUnplug) {
    test::TempDir bus;
    test::Background vdev({KX_VDEV, "--bus", bus.Path(), "keyboard"});
    ASSERT_TRUE(WaitForSockets(bus.Path(), 5));

    // Directory order is unspecified, so this may be any of the five sockets. That is enough,
    // because only the part from the last '#' is used, and both expected lines carry the same one.
    const std::string serial = std::filesystem::directory_iterator(bus.Path())->path().string();
    test::RunResult r = ListDevices(bus.Path());
    ASSERT_EQ(r.exitCode, 0) << r.err;
    const std::string tail = serial.substr(serial.rfind('#'));
    // The whole output is compared: of the five sockets, just collections 4 and 3 may be listed,
    // in this order.
    EXPECT_EQ(r.out, "0 320f:5055 mi=1 col=4 type=1 role=0 " + bus.Path() +
                         "/hid#vid_320f&pid_5055&mi_01&col04" + tail + "\n" +
                         "1 320f:5055 mi=1 col=3 type=1 role=255 " + bus.Path() +
                         "/hid#vid_320f&pid_5055&mi_01&col03" + tail + "\n");

    {
        // The block ends the foreign program before the unplug check. It removes its socket on
        // SIGTERM and the destructor waits for it, so the later count can reach 0.
        test::Background foreign({KX_FOREIGN_DEVICE, bus.Path(),
                                  "hid#vid_320f&pid_1004&mi_01&col04#other", "320f", "1004"});
        ASSERT_TRUE(WaitForSockets(bus.Path(), 6));
        r = ListDevices(bus.Path());
        EXPECT_NE(r.out.find("8 320f:1004 mi=1 col=4 type=3 role=0 " + bus.Path() +
                             "/hid#vid_320f&pid_1004&mi_01&col04#other\n"),
                  std::string::npos)
            << r.out;
    }

    vdev.Say("unplug");
    ASSERT_TRUE(WaitForSockets(bus.Path(), 0));
    r = ListDevices(bus.Path());
    // A bus folder without devices is a normal result, not a failure.
    EXPECT_EQ(r.exitCode, 0);
    EXPECT_EQ(r.out, "");
}

TEST(CommandLine, HelpVersionAndUnknownOptions) {
    struct Case {
        const char* arg;
        int exitCode;
        const char* outHas;
        const char* errHas;
    };
    const Case cases[] = {
        {"--help", 0, "--list-devices", ""},
        {"--version", 0, "kestrelix ", ""},
        {"--bogus", 2, "", "usage: kestrelix"},
    };
    for (const Case& c : cases) {
        const test::RunResult r = test::Run({KX_KESTRELIX, c.arg});
        EXPECT_EQ(r.exitCode, c.exitCode) << c.arg;
        EXPECT_NE(r.out.find(c.outHas), std::string::npos) << c.arg << ": " << r.out;
        EXPECT_NE(r.err.find(c.errHas), std::string::npos) << c.arg << ": " << r.err;
    }
}

TEST(Vdev, RefusesUnknownDevicesAndServesHelp) {
    test::TempDir bus;
    test::RunResult r = test::Run({KX_VDEV, "--bus", bus.Path(), "toaster"});
    EXPECT_EQ(r.exitCode, 2);
    EXPECT_NE(r.err.find("usage"), std::string::npos);
    // Run has already waited for the program to end, so the count needs no polling.
    EXPECT_EQ(SocketCount(bus.Path()), 0u);
}

} // namespace
} // namespace kx
