/*
 * Checks the JSON layer under the profile code: parsing, forgiving reads, repairing writes, text
 * style and file access. Parse failures come back as a null value, and the read helpers turn null
 * or a wrong type into zero, false or an empty string, so callers can chain lookups without
 * checks. The write helpers do the reverse and build the containers they need. Output has to match
 * jsoncpp's styled writer byte for byte, and files are replaced whole or left as they were.
 */
#include "profile/json_helpers.h"

#include "profile_test_support.h"

#include <sys/stat.h>

#include <string>

namespace kx::json {
namespace {

using test::ReadText;
using test::WriteText;

class JsonFileTest : public test::ProfileTest {};

TEST(JsonParse, AcceptsCommentsAndReadsEveryFailureAsNull) {
    struct Case {
        const char* text;
        bool ok;
    };
    const Case cases[] = {
        {"{\"a\": 1}", true},
        {"// profile\n{\"a\": /* one */ 1}", true},
        {"\xEF\xBB\xBF{\"a\": 1}", true}, // byte-order mark
        {"", false},
        {"   \n", false},
        {"{\"a\": ", false},
        {"{\"a\" 1}", false},
        {"not json", false},
    };
    for (const Case& c : cases) {
        Json::Value root;
        EXPECT_EQ(ParseJsonText(c.text, root), c.ok) << c.text;
        // The value must be null after a failure; a half-built tree from text such as {"a": would
        // otherwise pass for a document.
        EXPECT_EQ(root.isNull(), !c.ok) << c.text;
    }
}

TEST(JsonParse, DeepNestingIsRejectedWithoutException) {
    // jsoncpp throws when nesting passes its stack limit, and ParseJsonText has to turn that into
    // the usual null.
    std::string deep(100000, '[');
    EXPECT_NO_THROW(EXPECT_TRUE(ParseJsonText(deep).isNull()));
}

TEST(JsonAccess, WrongShapesReadAsZeroValues) {
    Json::Value root = ParseJsonText(R"({"n": 7, "s": "x", "f": 2.9, "t": true, "big": 70000,
        "neg": -1, "huge": 1e300, "arr": [1], "obj": {"k": 5}})");
    EXPECT_EQ(ToInt(Member(root, "n")), 7);
    EXPECT_EQ(ToInt(Member(root, "s")), 0);
    // Fractions are cut, not rounded: 2.9 gives 2.
    EXPECT_EQ(ToInt(Member(root, "f")), 2);
    EXPECT_EQ(ToInt(Member(root, "t")), 1);
    // 1e300 is a number but fits no int, so it reads as 0 like a wrong type.
    EXPECT_EQ(ToInt(Member(root, "huge")), 0);
    EXPECT_EQ(ToInt(Member(root, "arr")), 0);
    // ToInt keeps the full value and the caller's cast narrows it: 70000 - 65536 = 4464, and -1
    // becomes 255 in eight bits.
    EXPECT_EQ(static_cast<std::uint16_t>(ToInt(Member(root, "big"))), 4464);
    EXPECT_EQ(static_cast<std::uint8_t>(ToInt(Member(root, "neg"))), 255);
    EXPECT_TRUE(ToBool(Member(root, "n")));
    EXPECT_FALSE(ToBool(Member(root, "s")));
    EXPECT_EQ(ToString(Member(root, "s")), "x");
    // Numbers are not turned into text; a member that is no string reads as empty.
    EXPECT_EQ(ToString(Member(root, "n")), "");
    // Containers of the wrong type: member of an array, element of an object, of a number.
    EXPECT_TRUE(Member(Member(root, "arr"), "k").isNull());
    // Asking an object or a number for an element would trip jsoncpp's own type checks, so Element
    // has to test the type and the range first.
    EXPECT_TRUE(Element(Member(root, "obj"), 0).isNull());
    EXPECT_TRUE(Element(Member(root, "n"), 0).isNull());
    EXPECT_TRUE(Element(Member(root, "arr"), -1).isNull());
    EXPECT_TRUE(Element(Member(root, "arr"), 1).isNull());
    EXPECT_EQ(ToInt(Element(Member(root, "arr"), 0)), 1);
}

TEST(JsonAccess, WriteRefsReplaceWrongContainersAndGrowArrays) {
    Json::Value root = ParseJsonText(R"({"n": 7, "a": [1]})");
    MemberRef(MemberRef(root, "n"), "k") = 1; // a number becomes an object
    // Writing index 3 of a one-element array grows it to four: the old 1 stays first, and slots 1
    // and 2 are filled with null.
    ElementRef(MemberRef(root, "a"), 3) = 9;
    EXPECT_EQ(root["n"]["k"].asInt(), 1);
    ASSERT_EQ(root["a"].size(), 4u);
    EXPECT_EQ(root["a"][0].asInt(), 1);
    EXPECT_TRUE(root["a"][2].isNull());
    EXPECT_EQ(root["a"][3].asInt(), 9);
}

TEST(JsonStyle, ThreeSpaceIndentKeyOrderUtf8AndLineEnd) {
    // "b" is set before "a", yet "a" is written first, because jsoncpp keeps object members in key
    // order.
    Json::Value root(Json::objectValue);
    root["b"] = "第一组";
    root["a"]["x"] = 1;
    EXPECT_EQ(StyledText(root), "{\n"
                                "   \"a\" : \n"
                                "   {\n"
                                "      \"x\" : 1\n"
                                "   },\n"
                                "   \"b\" : \"第一组\"\n"
                                "}\n");
}

// jsoncpp's own styled stream writer, set up as the program's files are written.
std::string ReferenceStyled(const Json::Value& value) {
    Json::StreamWriterBuilder builder;
    builder["indentation"] = "   ";
    builder["commentStyle"] = "None";
    builder["emitUTF8"] = true;
    // writeString ends without a line break, while the program's files end with one.
    return Json::writeString(builder, value) + "\n";
}

TEST(JsonStyle, SameTextAsJsoncppStyledWriter) {
    std::string longString(80, 'x');
    // Covers escapes, empty containers, number limits and nesting. jsoncpp chooses between one
    // line and one element per line by element count and by width, so the paired arrays differ
    // only slightly near those limits.
    const char* documents[] = {
        R"({"s": "q\"b\\n\n\t\b\f\r\u0001\u001f\u007f/é组\ud83c\udfae", "":
            {"nested": {}, "empty": []}, "reals": [2.5, 1e300, -0.0, 1.0, 0.1],
            "ints": [-9223372036854775808, 18446744073709551615, 0], "b": [true, false, null]})",
        R"([[], {}, [[1, 2], [3]], [{"a": 1}], "tail"])",
        R"([1,2,3,4,5,6,7,8,9,10,11,12,13,14,15,16,17,18,19,20,21,22,23,24])",
        R"([1,2,3,4,5,6,7,8,9,10,11,12,13,14,15,16,17,18,19,20,21,22,23,24,25])",
        R"(["aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa", "bbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbb"])",
        R"(["aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa", "bbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbb"])",
        R"({"k": [{"a": [1, [2, {"b": []}]]}, 3]})",
        R"("just a string")",
        R"(42)",
        R"({})",
        R"([])",
    };
    for (const char* text : documents) {
        Json::Value root;
        // Stops on a parse failure, since two null values would compare equal and hide it.
        ASSERT_TRUE(ParseJsonText(text, root)) << text;
        EXPECT_EQ(StyledText(root), ReferenceStyled(root)) << text;
    }
    Json::Value withNul(Json::objectValue);
    // The explicit lengths keep the embedded NUL; without them the strings would end at "k" and
    // "a".
    withNul[std::string("k\0ey", 4)] = std::string("a\0b", 3);
    withNul["long"] = longString;
    EXPECT_EQ(StyledText(withNul), ReferenceStyled(withNul));
    // The shipped default documents get the same comparison, so real data is covered besides the
    // made-up cases.
    for (const char* name : {"keyboard.Json", "HD.Json", "ShootData_0.Shoot", "AudioFile.json"}) {
        Json::Value root =
            ParseJsonFile(std::filesystem::path(KX_SOURCE_DIR) / "DefaultData" / name);
        EXPECT_EQ(StyledText(root), ReferenceStyled(root)) << name;
    }
}

TEST_F(JsonFileTest, ReadStatusTellsMissingEmptyUnreadableAndMalformedApart) {
    WriteText(Path("empty.json"), "");
    WriteText(Path("bad.json"), "{");
    WriteText(Path("good.json"), "{}");
    std::filesystem::create_directory(Path("folder.json"));
    // Opening a FIFO for reading normally blocks until a writer appears. A reader that fails to
    // guard against this would hang here instead of reporting Unreadable.
    ASSERT_EQ(::mkfifo(Path("fifo.json").c_str(), 0600), 0);
    struct Case {
        const char* name;
        ReadStatus status;
    };
    const Case cases[] = {
        {"missing.json", ReadStatus::Missing},   {"empty.json", ReadStatus::Empty},
        {"bad.json", ReadStatus::Malformed},     {"good.json", ReadStatus::Ok},
        {"folder.json", ReadStatus::Unreadable}, {"fifo.json", ReadStatus::Unreadable},
    };
    for (const Case& c : cases) {
        ParsedFile file = ReadJsonFile(Path(c.name));
        EXPECT_EQ(file.status, c.status) << c.name;
        EXPECT_EQ(file.root.isNull(), c.status != ReadStatus::Ok) << c.name;
    }
    // The raw bytes are handed out even when parsing fails, so a caller can still keep the damaged
    // text.
    EXPECT_EQ(ReadJsonFile(Path("bad.json")).bytes, "{");
}

TEST_F(JsonFileTest, AtomicWriteReplacesWholeFileAndLeavesNoTemporary) {
    // Much longer than the new document, so writing over it in place without cutting it would
    // leave a tail of x.
    WriteText(Path("p.json"), std::string(5000, 'x'));
    ::chmod(Path("p.json").c_str(), 0640);
    Json::Value root(Json::objectValue);
    root["a"] = 1;
    ASSERT_TRUE(WriteJsonFile(Path("p.json"), root));
    EXPECT_EQ(ReadText(Path("p.json")), StyledText(root));
    struct stat info {};
    ASSERT_EQ(::stat(Path("p.json").c_str(), &info), 0);
    // The new file takes over the mode of the one it replaces; a fresh temporary would otherwise
    // bring its own mode along.
    EXPECT_EQ(info.st_mode & 0777, 0640u);
    int files = 0;
    // A temporary left behind would make this two entries.
    for ([[maybe_unused]] auto& entry : std::filesystem::directory_iterator(Folder())) {
        ++files;
    }
    EXPECT_EQ(files, 1);
}

TEST_F(JsonFileTest, FailedWriteReportsFailureAndKeepsOldContent) {
    // Parent folders are not created on the way; a missing one is a failed write.
    EXPECT_FALSE(WriteJsonFile(Path("no/such/folder/p.json"), Json::Value(1)));
    // A folder in the way of the rename.
    std::filesystem::create_directory(Path("taken"));
    WriteText(Path("taken/keep"), "old");
    EXPECT_FALSE(WriteJsonFile(Path("taken"), Json::Value(1)));
    EXPECT_EQ(ReadText(Path("taken/keep")), "old");
    // An empty path names no target and has to fail before anything is written.
    EXPECT_FALSE(WriteFileAtomic("", "x"));
}

} // namespace
} // namespace kx::json
