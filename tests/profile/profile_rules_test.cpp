/*
 * Checks how a profile rule is matched to a running program and to a device, and how a list of
 * rules survives the trip through its file. The matching tests work on fixed ProgramInfo values
 * and call RuleMatches and RuleNamesDevice directly, without touching the disk. The file tests run
 * on a fixture that owns a temporary folder, so that a missing file, a damaged one and the backup
 * made of it can be told apart.
 */
#include "profile/profile_rules.h"

#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

namespace kx {
namespace {

namespace fs = std::filesystem;
using desktop::ProgramInfo;

// The rows share one EXPECT_EQ, so the what text is printed on a failure to tell which row went
// wrong.
struct MatchCase {
    const char* what;
    ProfileRule rule;
    ProgramInfo program;
    bool matches;
};

const ProgramInfo kGame{42,
                        "/opt/games/stk/bin/supertuxkart",
                        {"supertuxkart", "--fullscreen"},
                        "SuperTuxKart",
                        "supertuxkart"};
// The executable is the Wine loader. The game shows up in the command line, as a path with
// backslashes, so a Program rule on quake.exe cannot be met from the executable path.
const ProgramInfo kWineGame{
    43, "/usr/bin/wine64-preloader", {"C:\\Games\\Quake\\quake.exe"}, "quake.exe", "quake.exe"};
const ProgramInfo kScript{44, "/usr/bin/python3.11", {"python3", "/home/u/tools/aim.py"}, "", ""};

// Device, product id and profile are fixed because the matching table varies the program and the
// kind of match. The product id 0 leaves the rule open to the whole device family.
ProfileRule Rule(const char* program, RuleMatch match = RuleMatch::Program) {
    return {program, match, "keyboard", 0, "Game"};
}

// Program rules compare whole names and keep case: supertux and SuperTuxKart both fail against
// supertuxkart. Window class rules ignore case, so SUPERTUXKART matches there. A rule holding a
// full path must match the full path, not just its last part.
const MatchCase kMatchCases[] = {
    {"executable file name", Rule("supertuxkart"), kGame, true},
    {"executable path", Rule("/opt/games/stk/bin/supertuxkart"), kGame, true},
    {"another path", Rule("/usr/bin/supertuxkart"), kGame, false},
    {"part of the name", Rule("supertux"), kGame, false},
    {"file names keep their case", Rule("SuperTuxKart"), kGame, false},
    {"window class", Rule("SuperTuxKart", RuleMatch::WindowClass), kGame, true},
    {"window class in other case", Rule("SUPERTUXKART", RuleMatch::WindowClass), kGame, true},
    {"a class is no file name", Rule("supertuxkart", RuleMatch::WindowClass), kScript, false},
    {"program under Wine by its command", Rule("quake.exe"), kWineGame, true},
    {"the layer itself", Rule("wine64-preloader"), kWineGame, true},
    {"script run by an interpreter", Rule("aim.py"), kScript, true},
    {"an option is no program", Rule("--fullscreen"), kGame, false},
    {"nothing known of the program", Rule("supertuxkart"), ProgramInfo{}, false},
};

TEST(ProfileRuleMatch, ByNamePathOrClass) {
    for (const MatchCase& c : kMatchCases)
        EXPECT_EQ(RuleMatches(c.rule, c.program), c.matches) << c.what;
}

TEST(ProfileRuleMatch, FamilyOrOneDevice) {
    ProfileRule rule = Rule("x");
    EXPECT_TRUE(RuleNamesDevice(rule, "keyboard", 0x5055));
    EXPECT_TRUE(RuleNamesDevice(rule, "keyboard", 0x5088));
    EXPECT_FALSE(RuleNamesDevice(rule, "mouse", 0x50EF));
    // With the id at 0 both keyboards, 0x5055 and 0x5088, were accepted. Setting it narrows the
    // same rule to one product.
    rule.productId = 0x5088;
    EXPECT_TRUE(RuleNamesDevice(rule, "keyboard", 0x5088));
    EXPECT_FALSE(RuleNamesDevice(rule, "keyboard", 0x5055));
}

class ProfileRulesFile : public ::testing::Test {
protected:
    // A file that cannot be opened gives an empty string, the same as an empty file, so tests that
    // care whether a file exists ask fs::exists instead.
    std::string Read(const fs::path& path) const {
        std::ifstream in(path);
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }
    // The temporary stream closes at the end of the statement, so the text is on disk before the
    // next read. Opening it truncates, so each call replaces the earlier contents.
    void Put(const std::string& text) const { std::ofstream(m_file) << text; }
    // Must stay declared before m_file, whose initializer uses it; members are initialized in
    // declaration order.
    test::TempDir m_dir;
    fs::path m_file = m_dir / kProfileRulesFile;
};

TEST_F(ProfileRulesFile, WrittenRulesReadBackInOrder) {
    const std::vector<ProfileRule> rules = {
        {"supertuxkart", RuleMatch::Program, "keyboard", 0, "Race"},
        {"Gimp", RuleMatch::WindowClass, "mouse", 0x50EF, "Precise"},
        {"/usr/bin/blender", RuleMatch::Program, "headset", 0, "Quiet"},
    };
    ASSERT_TRUE(WriteProfileRules(m_file, rules));
    const RuleFile read = ReadProfileRules(m_file);
    EXPECT_EQ(read.status, fileio::ReadStatus::Ok);
    EXPECT_EQ(read.rules, rules);
    // A clean read must not leave a backup behind.
    EXPECT_FALSE(fs::exists(fileio::BackupPathFor(m_file)));
}

TEST_F(ProfileRulesFile, MissingFileHoldsNoRules) {
    const RuleFile read = ReadProfileRules(m_file);
    EXPECT_EQ(read.status, fileio::ReadStatus::Missing);
    EXPECT_TRUE(read.rules.empty());
}

TEST_F(ProfileRulesFile, DamagedFileIsKeptAndReadsAsNone) {
    // Malformed covers both broken syntax and the wrong shape: [1, 2, 3] and {"rules": 7} are
    // valid JSON but hold no list of rules.
    for (const char* damaged :
         {"{\"rules\": [ {\"program\": ", "[1, 2, 3]", "{\"rules\": 7}", "\x01\x02 not json"}) {
        Put(damaged);
        const RuleFile read = ReadProfileRules(m_file);
        EXPECT_EQ(read.status, fileio::ReadStatus::Malformed) << damaged;
        EXPECT_TRUE(read.rules.empty()) << damaged;
        // The backup must equal the text of this pass, so one left over from the previous pass
        // does not satisfy the check.
        EXPECT_EQ(Read(fileio::BackupPathFor(m_file)), damaged);
        EXPECT_EQ(Read(m_file), damaged) << "the file itself is left for the next save";
    }
}

// A faulty entry costs only itself. The product id 70000, for example, is past the 16-bit limit of
// 65535, and a bare string among the objects is skipped as well. The first entry names no
// productId and is still accepted, so that member is optional.
TEST_F(ProfileRulesFile, UnusableRulesAreLeftOutAndTheOthersKept) {
    Put(R"({"rules": [
        {"program": "good", "match": "program", "device": "keyboard", "profile": "A"},
        {"program": "", "match": "program", "device": "keyboard", "profile": "A"},
        {"program": "x", "match": "title", "device": "keyboard", "profile": "A"},
        {"program": "x", "match": "program", "device": "toaster", "profile": "A"},
        {"program": "x", "match": "program", "device": "mouse", "profile": ""},
        {"program": "x", "match": "program", "device": "mouse", "productId": 70000, "profile": "A"},
        {"program": 5, "match": "program", "device": "mouse", "profile": "A"},
        "not a rule",
        {"program": "also good", "match": "class", "device": "mousepad", "profile": "B"}
    ]})");
    const RuleFile read = ReadProfileRules(m_file);
    ASSERT_EQ(read.rules.size(), 2u);
    EXPECT_EQ(read.rules[0].program, "good");
    EXPECT_EQ(read.rules[1].program, "also good");
    EXPECT_EQ(read.rules[1].match, RuleMatch::WindowClass);
    // Skipped entries do not make the file damaged, so no backup is taken.
    EXPECT_FALSE(fs::exists(fileio::BackupPathFor(m_file)));
}

TEST_F(ProfileRulesFile, AFailedWriteSaysSo) {
    // A folder in the file's place cannot be replaced by it.
    fs::create_directories(m_file / "inside");
    EXPECT_FALSE(WriteProfileRules(m_file, {Rule("x")}));
    // The inner folder must survive, which shows that the failed write did not clear its way by
    // deleting what stood at the path.
    EXPECT_TRUE(fs::is_directory(m_file / "inside"));
}

} // namespace
} // namespace kx
