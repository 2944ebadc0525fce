/*
 * Checks how a version text becomes a number and that a settings file takes precedence over the
 * version built in.
 */
#include "platform/installed_version.h"

#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <fstream>

namespace kx {
namespace {

TEST(InstalledVersion, FullStopsRemovedThenReadAsDecimal) {
    // Without its dots 0.1.0 is 010 and reads as 10; 3.1b stops at the letter with 31; V1.2 starts
    // with one and gives 0; too large a number is held at 2147483647.
    const std::pair<const char*, int> cases[] = {
        {"1.0.2", 102}, {"2.13", 213}, {"0.1.0", 10}, {"", 0},
        {"V1.2", 0},    {"3.1b", 31},  {" 4.5", 45},  {"99999999999", 2147483647},
    };
    for (const auto& [text, number] : cases)
        EXPECT_EQ(VersionNumberFromText(text), number) << text;
}

TEST(InstalledVersion, SettingsFileOverridesTheBuildVersion) {
    test::TempDir dir;
    const std::string ini = dir / "Kestrelix.ini";
    EXPECT_EQ(InstalledVersionText(ini), BuildVersionText()) << "missing file";
    std::ofstream(ini) << "[General]\nDisplayVersion=1.0.2\n";
    EXPECT_EQ(InstalledVersionText(ini), "1.0.2");
    EXPECT_EQ(InstalledVersion(ini), 102);
}

} // namespace
} // namespace kx
