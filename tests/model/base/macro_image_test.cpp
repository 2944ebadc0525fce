// The macro memory image built from a macro library folder, and the fit
// against a device's macro memory, without a device.
#include "device/model/base/macro_image.h"
#include "model/base/macro_library_files.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <climits>
#include <vector>

namespace kx::model::test {
namespace {

using Bytes = std::vector<std::uint8_t>;

// Joins the parts in the order given, so an expected image can be written piece by piece: header,
// reserved bytes, offset table, then one block per macro.
Bytes Concat(std::initializer_list<Bytes> parts) {
    Bytes out;
    for (const Bytes& p : parts)
        out.insert(out.end(), p.begin(), p.end());
    return out;
}

// These ten bytes follow the six header bytes, so the offset table begins at byte 16.
const Bytes kReserved(10, 0);

// Each case lists the expected bytes in full. An index in `indexes` is a position in `library`,
// and its place in `indexes` becomes the macro's number in the image.
struct ImageCase {
    const char* name;
    std::vector<StoredMacro> library;
    std::vector<int> indexes; // in compact number order
    Bytes expected;
};

TEST(MacroImage, BytesFollowTheListedOrder) {
    const StoredMacro key{{{10, 0x05, "down", "0"}}};
    const StoredMacro shift{{{9, 0x02, "down", "15"}, {9, 0x02, "up", "0"}}};
    // The length, macro count and offsets are 16-bit, low byte first. The first case is 16 header
    // bytes + 2 for one offset + 4 macro head + 3 events of 4 bytes = 34, hence 0x22, with the
    // macro at 18 (0x12). An event is its delay, its type and its button; "down" adds 0x80 to the
    // type, so type 10 becomes 0x8A, while "up" and "left" leave it as it is. A delay of 70000 is
    // held at 0xFFFF and "abc" counts as 0.
    const ImageCase cases[] = {
        {"one macro of three events",
         {{{{10, 0x04, "down", "20"}, {10, 0x04, "up", "35"}, {1, 0x01, "down", "300"}}}},
         {0},
         Concat({{0xAA, 0x55, 0x22, 0x00, 0x01, 0x00},
                 kReserved,
                 {0x12, 0x00},
                 {0x03, 0x00, 0x00, 0x00},
                 {0x14, 0x00, 0x8A, 0x04, 0x23, 0x00, 0x0A, 0x04, 0x2C, 0x01, 0x81, 0x01}})},
        {"up and down of a mouse button",
         {{{{1, 0x04, "up", "20"}, {1, 0x04, "down", "20"}}}},
         {0},
         Concat({{0xAA, 0x55, 0x1E, 0x00, 0x01, 0x00},
                 kReserved,
                 {0x12, 0x00},
                 {0x02, 0x00, 0x00, 0x00},
                 {0x14, 0x00, 0x01, 0x04, 0x14, 0x00, 0x81, 0x04}})},
        {"two macros in used order, not list order",
         {key, shift, key},
         {1, 0},
         Concat({{0xAA, 0x55, 0x28, 0x00, 0x02, 0x00},
                 kReserved,
                 {0x14, 0x00, 0x20, 0x00},
                 {0x02, 0x00, 0x00, 0x00, 0x0F, 0x00, 0x89, 0x02, 0x00, 0x00, 0x09, 0x02},
                 {0x01, 0x00, 0x00, 0x00, 0x00, 0x00, 0x8A, 0x05}})},
        {"unknown index and missing file keep the later numbers",
         {key, StoredMacro{{}, false}},
         {5, 1, 0},
         Concat({{0xAA, 0x55, 0x26, 0x00, 0x03, 0x00},
                 kReserved,
                 {0x16, 0x00, 0x1A, 0x00, 0x1E, 0x00},
                 {0x00, 0x00, 0x00, 0x00},
                 {0x00, 0x00, 0x00, 0x00},
                 {0x01, 0x00, 0x00, 0x00, 0x00, 0x00, 0x8A, 0x05}})},
        {"numeric, too long and non-numeric delays",
         {{{{10, 0x04, "down", 0}, {10, 0x04, "up", "70000"}, {5, 0x10, "left", "abc"}}}},
         {0},
         Concat({{0xAA, 0x55, 0x22, 0x00, 0x01, 0x00},
                 kReserved,
                 {0x12, 0x00},
                 {0x03, 0x00, 0x00, 0x00},
                 {0x00, 0x00, 0x8A, 0x04, 0xFF, 0xFF, 0x0A, 0x04, 0x00, 0x00, 0x05, 0x10}})},
    };
    for (const ImageCase& c : cases) {
        // A new folder for each case keeps the macro files of one case from being found by the
        // next.
        kx::test::TempDir dir;
        WriteMacroLibrary(dir.Path(), c.library);
        // The largest image here is 40 bytes, so 2048 bytes of memory cannot be what decides the
        // result.
        const MacroImage image = MakeMacroImage(dir.Path(), c.indexes, 2048);
        EXPECT_EQ(image.result, 0) << c.name;
        EXPECT_EQ(image.bytes, c.expected) << c.name;
    }
}

// Having nothing to build is no failure: the result stays 0 and the empty byte list is what tells
// the caller.
TEST(MacroImage, NothingToBuild) {
    struct Case {
        const char* name;
        const char* config; // replaces the written list; nullptr removes it; "" keeps it
        std::vector<int> indexes;
    };
    const Case cases[] = {
        {"no list file", nullptr, {0}},
        {"unreadable list", "{ \"MacroInfo\": [", {0}},
        {"list without macros", "{ \"MacroInfo\": [] }", {0}},
        {"no macro used", "", {}},
    };
    for (const Case& c : cases) {
        kx::test::TempDir dir;
        // The library starts out complete and usable, so an empty image can only come from the
        // change the case makes.
        WriteMacroLibrary(dir.Path(), {MacroOfEvents(2)});
        const std::string list = dir / "macro.config";
        if (!c.config) {
            // Only the list goes; the macro's own file stays in the folder and must not be picked
            // up without it.
            std::filesystem::remove(list);
        } else if (*c.config) {
            std::FILE* f = std::fopen(list.c_str(), "w");
            ASSERT_NE(f, nullptr);
            std::fputs(c.config, f);
            std::fclose(f);
        }
        const MacroImage image = MakeMacroImage(dir.Path(), c.indexes, 2048);
        EXPECT_EQ(image.result, 0) << c.name;
        EXPECT_TRUE(image.bytes.empty()) << c.name;
    }
}

TEST(MacroImage, NoDataFolderReadsNoLibrary) {
    // Not the working folder's library, even when there is one.
    kx::test::TempDir dir;
    WriteMacroLibrary(dir.Path(), {MacroOfEvents(2)});
    // The working folder belongs to the whole process, so it is remembered here and put back
    // before the checks, whatever they find.
    const std::filesystem::path before = std::filesystem::current_path();
    std::filesystem::current_path(dir.Path());
    const MacroImage image = MakeMacroImage({}, {0}, 2048);
    std::filesystem::current_path(before);
    EXPECT_EQ(image.result, 0);
    EXPECT_TRUE(image.bytes.empty());
}

TEST(MacroImage, OverflowCountsFourByteUnitsPastTheMemory) {
    struct Case {
        std::size_t length, memory;
        int expected;
    };
    // The expected count is bytes past the limit / 4 + 1, in whole numbers: 259 in 256 gives 3 / 4
    // + 1 = 1, and 260 gives 4 / 4 + 1 = 2. The limit is the smaller of the memory and 65535, so
    // 65542 in a megabyte is 7 over and gives 2. A count too large for an int is held at INT_MAX.
    const Case cases[] = {
        {260, 256, 2},
        {256, 256, 0},
        {252, 256, 0},
        {257, 256, 1},
        {259, 256, 1},
        {264, 256, 3},
        {34, 0, 9},
        {65535, 1u << 20, 0},
        {65542, 1u << 20, 2}, // past the 16-bit length field: never fits
        {std::size_t{1} << 40, 256, INT_MAX},
    };
    for (const Case& c : cases)
        EXPECT_EQ(MacroImageOverflow(c.length, c.memory), c.expected)
            << c.length << " in " << c.memory;

    std::array<std::uint8_t, proto::kInfoSize> info{};
    // The memory size is given in units, not bytes: 2 units make 256 bytes, or 128 each.
    info[proto::kInfoMacroUnits] = 2;
    EXPECT_EQ(MacroMemorySize(info), 256u);
}

TEST(MacroImage, LengthBeyondSixteenBitsIsRefusedNotWrapped) {
    // One macro: 16 + 2 + 4 + 4 E bytes.
    std::vector<MacroEvents> macros(1);
    // 22 + 4 * 16378 = 65534, the largest length one macro can reach, because the next event would
    // add four bytes and pass 65535.
    macros[0].assign(16378, MacroEvent{10, 4, true, 1});
    const auto largest = BuildMacroImage(macros);
    ASSERT_TRUE(largest.has_value());
    ASSERT_EQ(largest->size(), 65534u);
    EXPECT_EQ((*largest)[macroimage::kOffLength], 0xFE);
    EXPECT_EQ((*largest)[macroimage::kOffLength + 1], 0xFF);

    // One more event makes 65538. Cut to 16 bits that would read as 2, a plausible but wrong
    // length, so the build has to return no image at all.
    macros[0].push_back(MacroEvent{10, 4, false, 1});
    EXPECT_EQ(MacroImageLength(macros), 65538u);
    EXPECT_FALSE(BuildMacroImage(macros).has_value());
}

} // namespace
} // namespace kx::model::test
