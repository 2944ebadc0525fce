/*
 * Checks UTF conversions, hex words, indexed names, file base names, timestamp names and
 * identifier names against literal expected values. The timestamp tests share a fixture that pins
 * the time zone and builds time points from a millisecond count. Where a name has to be taken
 * already, they put a file into the fixture's folder or the name into a set. The other tests pass
 * literals straight to the functions and need no fixture.
 */
#include "profile/text_utils.h"
#include "profile/timestamp_name.h"

#include "profile_test_support.h"

#include <cstdlib>
#include <ctime>
#include <set>

namespace kx {
namespace {

TEST(Utf, ValidTextRoundTripsThroughUtf16AndWide) {
    const std::string samples[] = {"", "profile1", "第一组", "Grüße", "\xF0\x9F\x8E\xAE pad"};
    for (const std::string& s : samples) {
        EXPECT_EQ(Utf8FromUtf16(Utf16FromUtf8(s)), s);
        EXPECT_EQ(Utf8FromWide(WideFromUtf8(s)), s);
    }
    // The round trip alone would miss two errors that cancel out, so the UTF-16 side is checked
    // too: this character needs the surrogate pair D83C DFAE.
    EXPECT_EQ(Utf16FromUtf8("\xF0\x9F\x8E\xAE"), std::u16string(u"\U0001F3AE"));
    EXPECT_EQ(Utf16FromUtf8("组"), std::u16string(u"组"));
}

TEST(Utf, MalformedInputBecomesReplacementCharacters) {
    struct Case {
        std::string in;
        std::u16string out;
    };
    // In these rows every undecodable byte gives its own U+FFFD, so the truncated two-byte
    // sequence gives two. The first literal is split because "\xFFb" would be read as one longer
    // hex escape.
    const Case cases[] = {
        {"a\xFF"
         "b",
         u"a\uFFFDb"},
        {"\xC0\xAF", u"\uFFFD\uFFFD"},           // overlong '/'
        {"\xED\xA0\x80", u"\uFFFD\uFFFD\uFFFD"}, // encoded surrogate
        {"\xE4\xB8", u"\uFFFD\uFFFD"},           // truncated
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Utf16FromUtf8(c.in), c.out);
    }
    // A high surrogate without its partner has no UTF-8 form, so the UTF-8 bytes of U+FFFD are
    // expected instead.
    EXPECT_EQ(Utf8FromUtf16(std::u16string(1, char16_t(0xD800))), "\xEF\xBF\xBD");
}

TEST(TextUtils, HexWordIsEightUpperCaseDigits) {
    EXPECT_EQ(HexWord(0xFFFF8000u), "FFFF8000");
    EXPECT_EQ(HexWord(0x1Au), "0000001A");
}

TEST(TextUtils, SplitIndexedNameAtLastUnderscore) {
    struct Case {
        const char* name;
        bool ok;
        const char* prefix;
        int number;
    };
    // The prefix keeps its underscore. The number must be made of digits up to the end of the name
    // and must fit an int, which 99999999999 does not.
    const Case cases[] = {
        {"key_12", true, "key_", 12},
        {"DPI_slider_3", true, "DPI_slider_", 3},
        {"color_option_0", true, "color_option_", 0},
        {"nounderscore", false, "", 0},
        {"key_", false, "", 0},
        {"key_1x", false, "", 0},
        {"key_-1", false, "", 0},
        {"key_99999999999", false, "", 0},
    };
    for (const Case& c : cases) {
        auto split = SplitIndexedName(c.name);
        // The assertion ends the test on a mismatch, so an empty optional is not dereferenced
        // below.
        ASSERT_EQ(split.has_value(), c.ok) << c.name;
        if (c.ok) {
            EXPECT_EQ(split->prefix, c.prefix);
            EXPECT_EQ(split->number, c.number);
        }
    }
}

TEST(TextUtils, FileBaseNameDropsFolderAndExtension) {
    EXPECT_EQ(FileBaseName("/home/u/abc.json"), "abc");
    EXPECT_EQ(FileBaseName("abc"), "abc");
}

// Names are built from local time, so the zone is fixed to UTC and the expected strings hold on
// any machine.
class TimestampTest : public test::ProfileTest {
protected:
    void SetUp() override {
        ::setenv("TZ", "UTC", 1);
        ::tzset();
    }
    // 7 March 2021, 14:05:09 UTC plus the given milliseconds.
    static std::chrono::system_clock::time_point At(int millis) {
        return std::chrono::system_clock::from_time_t(1615125909) +
               std::chrono::milliseconds(millis);
    }
};

TEST_F(TimestampTest, NameIsLocalTimeWithMilliseconds) {
    EXPECT_EQ(MakeTimestampName(At(42)), "2021_03_07_14_05_09_042");
}

TEST_F(TimestampTest, UniqueNameStepsPastTakenFilesIntoTheNextSecond) {
    // Starting at 998, both remaining milliseconds of second 09 are taken, so the search has to
    // carry into second 10.
    test::WriteText(Folder() / "2021_03_07_14_05_09_998.Json", "{}");
    test::WriteText(Folder() / "2021_03_07_14_05_09_999.Json", "{}");
    EXPECT_EQ(MakeUniqueTimestampName(Folder(), ".Json", At(998)), "2021_03_07_14_05_10_000");
    // Another extension does not occupy the name.
    EXPECT_EQ(MakeUniqueTimestampName(Folder(), ".mac", At(998)), "2021_03_07_14_05_09_998");
}

TEST_F(TimestampTest, UniqueNamePassesOverNamesAListHoldsAndGoesOnFromTheLast) {
    test::WriteText(Folder() / "2021_03_07_14_05_09_999.Json", "{}");
    // Names are blocked from two sources here: 09_998 and 10_000 by the set, 09_999 by the file.
    // The first free one is 10_001.
    const std::set<std::string> taken = {"2021_03_07_14_05_09_998", "2021_03_07_14_05_10_000"};
    // One variable goes into both calls, because the second call has to continue from the time the
    // first one reached.
    auto when = At(998);
    EXPECT_EQ(MakeUniqueTimestampName(Folder(), ".Json", taken, when), "2021_03_07_14_05_10_001");
    EXPECT_EQ(MakeUniqueTimestampName(Folder(), ".Json", taken, when), "2021_03_07_14_05_10_002")
        << "the name just given is not given again though no file has it yet";
}

TEST(Identifier, OnlyTimestampAndGuidFormsAreFileNames) {
    const char* accepted[] = {"2021_03_07_14_05_09_042", "3F2A9C41-7B1E-4D5A-9E0C-52A1D8B6F301",
                              "{3f2a9c41-7b1e-4d5a-9e0c-52a1d8b6f301}"};
    // The near misses matter most: no milliseconds, a one-digit month, a GUID one digit short, a G
    // among the hex digits and a brace left open.
    const char* rejected[] = {"",
                              "..",
                              "../2021_03_07_14_05_09_042",
                              "2021_03_07_14_05_09_042/..",
                              "2021_03_07_14_05_09",
                              "2021_3_07_14_05_09_042",
                              "3F2A9C41-7B1E-4D5A-9E0C-52A1D8B6F30",
                              "3F2A9C41-7B1E-4D5A-9E0C-52A1D8B6F30G",
                              "{3F2A9C41-7B1E-4D5A-9E0C-52A1D8B6F301",
                              "/etc/passwd"};
    for (const char* name : accepted) {
        EXPECT_TRUE(IsIdentifierName(name)) << name;
    }
    for (const char* name : rejected) {
        EXPECT_FALSE(IsIdentifierName(name)) << name;
    }
}

} // namespace
} // namespace kx
