/*
 * Checks ParseCommandLine by handing it argument lists, without a program name, and comparing the
 * options it returns. A table covers the modes, the plain run flags and the refused combinations.
 * A second test covers what the table does not compare: the tour folder and the window size. The
 * tests share no state.
 */
#include "app/cli_options.h"

#include <gtest/gtest.h>

namespace kx {
namespace {

TEST(CommandLineParsing, ModesAndRunFlags) {
    struct Case {
        std::vector<std::string> args;
        CliMode mode;
        bool demo;
        std::string screenshot;
        // The default lets rows that do not ask for a minimized start leave the fifth value out.
        bool minimized = false;
    };
    const Case cases[] = {
        {{}, CliMode::Run, false, ""},
        {{"--demo"}, CliMode::Run, true, ""},
        {{"--demo", "--screenshot", "/tmp/x.png"}, CliMode::Run, true, "/tmp/x.png"},
        {{"--screenshot"}, CliMode::Invalid, false, ""},
        {{"--minimized"}, CliMode::Run, false, "", true},
        {{"--demo", "--minimized"}, CliMode::Run, true, "", true},
        {{"--list-devices"}, CliMode::ListDevices, false, ""},
        {{"--probe"}, CliMode::Probe, false, ""},
        {{"-h"}, CliMode::Help, false, ""},
        {{"--version"}, CliMode::Version, false, ""},
        {{"--demo", "--frobnicate"}, CliMode::Invalid, false, ""},
        {{"list-devices"}, CliMode::Invalid, false, ""},
        {{"--screenshot-tour"}, CliMode::Invalid, false, ""},
        {{"--screenshot", "a.png", "--screenshot-tour", "d"}, CliMode::Invalid, false, ""},
        {{"--window-size", "1500x960"}, CliMode::Invalid, false, ""},
        {{"--screenshot", "a.png", "--window-size", "1500"}, CliMode::Invalid, false, ""},
        {{"--screenshot", "a.png", "--window-size", "0x640"}, CliMode::Invalid, false, ""},
        {{"--screenshot", "a.png", "--window-size", "x640"}, CliMode::Invalid, false, ""},
    };
    for (const Case& c : cases) {
        const CliOptions o = ParseCommandLine(c.args);
        // Only the last argument labels a failure, so both rows ending in "--minimized" print the
        // same label.
        const std::string label = c.args.empty() ? "(none)" : c.args.back();
        EXPECT_EQ(o.mode, c.mode) << label;
        if (o.mode == CliMode::Invalid) {
            EXPECT_FALSE(o.error.empty()) << label;
            // A refused line needs only a message. Its other fields are not compared, so the false
            // in the "--demo", "--frobnicate" row says nothing about demo there.
            continue;
        }
        EXPECT_EQ(o.demo, c.demo) << label;
        EXPECT_EQ(o.screenshot, c.screenshot) << label;
        EXPECT_EQ(o.minimized, c.minimized) << label;
    }
}

TEST(CommandLineParsing, ScreenshotTourAndWindowSize) {
    const CliOptions tour =
        ParseCommandLine({"--demo", "--screenshot-tour", "/tmp/tour", "--window-size", "1500x960"});
    // Stops the test on a refused line, as the fields below count only in a run; the parser's
    // message is printed.
    ASSERT_EQ(tour.mode, CliMode::Run) << tour.error;
    EXPECT_TRUE(tour.demo);
    EXPECT_EQ(tour.screenshotTour, "/tmp/tour");
    EXPECT_EQ(tour.screenshot, "");
    EXPECT_EQ(tour.windowWidth, 1500);
    EXPECT_EQ(tour.windowHeight, 960);
    const CliOptions shot =
        ParseCommandLine({"--screenshot", "a.png", "--window-size", "1000x640"});
    ASSERT_EQ(shot.mode, CliMode::Run) << shot.error;
    EXPECT_EQ(shot.windowWidth, 1000);
    EXPECT_EQ(shot.windowHeight, 640);
    // Zero stands for no size given. It cannot clash with a requested width, because "0x640" is
    // refused in the table above.
    EXPECT_EQ(ParseCommandLine({"--demo"}).windowWidth, 0) << "fitted to the screen";
}

} // namespace
} // namespace kx
