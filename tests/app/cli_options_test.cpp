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
    };
    for (const Case& c : cases) {
        const CliOptions o = ParseCommandLine(c.args);
        const std::string label = c.args.empty() ? "(none)" : c.args.back();
        EXPECT_EQ(o.mode, c.mode) << label;
        if (o.mode == CliMode::Invalid) {
            EXPECT_FALSE(o.error.empty()) << label;
            continue;
        }
        EXPECT_EQ(o.demo, c.demo) << label;
        EXPECT_EQ(o.screenshot, c.screenshot) << label;
        EXPECT_EQ(o.minimized, c.minimized) << label;
    }
}

} // namespace
} // namespace kx
