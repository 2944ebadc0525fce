// Why a node is closed to the user, from the rule folders as found on disk
// and the node's and session's facts, and what the user is told for each.
#include "platform/hid/access_facts.h"
#include "platform/hid/hid_backend.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <unistd.h>

namespace kx::hid {
namespace {
namespace fs = std::filesystem;

// How the rule stands in one folder of the fixture tree.
enum class Rule { Absent, File, Masked, Empty };

struct Case {
    const char* name;
    Rule etc, run, usrLib; // udev's folders, strongest first
    bool sourceCopy;       // a copy beside the build tree
    bool packagedCopy;     // the copy an install under a prefix keeps
    bool tagged;
    SeatSession session;
    AccessCause cause;
    const char* told; // a part of the message (<tree> stands for the fixture folder)
};

const Case kCases[] = {
    {"nothing installed, the build's copy named", Rule::Absent, Rule::Absent, Rule::Absent, true,
     true, false, SeatSession::Active, AccessCause::RuleMissing,
     "Copy <tree>/build/data/udev/60-kestrelix.rules into /etc/udev/rules.d/"},
    {"nothing installed, the packaged copy named", Rule::Absent, Rule::Absent, Rule::Absent, false,
     true, false, SeatSession::Active, AccessCause::RuleMissing,
     "Copy <tree>/prefix/lib/udev/rules.d/60-kestrelix.rules into"},
    {"nothing installed and no copy found", Rule::Absent, Rule::Absent, Rule::Absent, false, false,
     false, SeatSession::Active, AccessCause::RuleMissing,
     "Copy data/udev/60-kestrelix.rules of the Kestrelix sources into"},
    {"masked in /etc, the package's rule does not count", Rule::Masked, Rule::Absent, Rule::File,
     true, false, true, SeatSession::Active, AccessCause::RuleMissing, "is not installed"},
    {"an empty file in /run shadows the package's", Rule::Absent, Rule::Empty, Rule::File, false,
     true, true, SeatSession::Active, AccessCause::RuleMissing, "is not installed"},
    {"packaged rule, node not through it", Rule::Absent, Rule::Absent, Rule::File, true, true,
     false, SeatSession::Active, AccessCause::NotTagged,
     "installed (<tree>/usr/lib/udev/rules.d/60-kestrelix.rules), but the device"},
    {"the /etc copy is the one udev reads", Rule::File, Rule::Absent, Rule::File, false, false,
     false, SeatSession::None, AccessCause::NotTagged,
     "(<tree>/etc/udev/rules.d/60-kestrelix.rules)"},
    {"tagged, no session on the seat", Rule::File, Rule::Absent, Rule::Absent, false, false, true,
     SeatSession::None, AccessCause::NoSeatSession, "logged in at seat0, and you have no session"},
    {"tagged, session in the background", Rule::Absent, Rule::File, Rule::Absent, false, false,
     true, SeatSession::Background, AccessCause::SessionInBackground,
     "active session on seat0, and yours is in the background"},
    {"tagged, active, refused all the same", Rule::Absent, Rule::Absent, Rule::File, false, false,
     true, SeatSession::Active, AccessCause::Refused, "\"getfacl /dev/hidraw3\""},
};

void Place(const fs::path& folder, Rule rule) {
    const fs::path file = folder / kUdevRuleName;
    fs::create_directories(folder);
    if (rule == Rule::Masked)
        fs::create_symlink("/dev/null", file);
    if (rule == Rule::File || rule == Rule::Empty)
        std::ofstream(file) << (rule == Rule::File ? "KERNEL==\"hidraw*\", TAG+=\"uaccess\"\n"
                                                   : "");
}

std::string Replaced(std::string text, const std::string& tree) {
    const std::string mark = "<tree>";
    if (const size_t at = text.find(mark); at != std::string::npos)
        text.replace(at, mark.size(), tree);
    return text;
}

class AccessCauseTest : public ::testing::TestWithParam<Case> {
protected:
    void SetUp() override {
        std::string name = ::testing::UnitTest::GetInstance()->current_test_info()->name();
        std::replace(name.begin(), name.end(), '/', '_');
        tree = fs::temp_directory_path() / ("kx-access-" + std::to_string(getpid()) + name);
        fs::remove_all(tree);
    }
    void TearDown() override { fs::remove_all(tree); }
    fs::path tree;
};

TEST_P(AccessCauseTest, NamesWhatIsActuallyWrong) {
    const Case& c = GetParam();
    Place(tree / "etc/udev/rules.d", c.etc);
    Place(tree / "run/udev/rules.d", c.run);
    Place(tree / "usr/lib/udev/rules.d", c.usrLib);
    fs::create_directories(tree / "lib/udev/rules.d");
    Place(tree / "build/data/udev", c.sourceCopy ? Rule::File : Rule::Absent);
    Place(tree / "prefix/lib/udev/rules.d", c.packagedCopy ? Rule::File : Rule::Absent);

    AccessFacts facts;
    facts.installedRule = InstalledRule({tree / "etc/udev/rules.d", tree / "run/udev/rules.d",
                                         tree / "usr/lib/udev/rules.d", tree / "lib/udev/rules.d"});
    // The packaged copy as the program finds it from its executable's folder.
    facts.ruleSource =
        RuleCopy({tree / "build/data/udev", tree / "prefix/bin/.." / "lib/udev/rules.d"});
    facts.nodeTagged = c.tagged;
    facts.session = c.session;

    AccessProblem problem;
    problem.node = "/dev/hidraw3";
    problem.vendorId = 0x320f;
    problem.productId = 0x5055;
    problem.cause = DiagnoseAccess(facts);
    problem.detail = AccessDetail(problem.cause, facts);
    EXPECT_EQ(problem.cause, c.cause);
    const std::string told = AccessHint(problem);
    EXPECT_NE(told.find(Replaced(c.told, tree.string())), std::string::npos) << told;
    EXPECT_EQ(told.rfind("No permission to open /dev/hidraw3 (320f:5055)", 0), 0u) << told;
    EXPECT_EQ(told.find('%'), std::string::npos) << "every value filled in: " << told;
}

INSTANTIATE_TEST_SUITE_P(Cases, AccessCauseTest, ::testing::ValuesIn(kCases), [](const auto& info) {
    std::string name = info.param.name;
    for (char& ch : name)
        if (!std::isalnum(static_cast<unsigned char>(ch)))
            ch = '_';
    return name;
});

TEST(FillTextTest, ReplacesNumberedPlacesAndLeavesOtherPercentSigns) {
    EXPECT_EQ(FillText("%1 on %2, %1 again, 100% and %9", {"a", "b"}),
              "a on b, a again, 100% and %9");
}

} // namespace
} // namespace kx::hid
