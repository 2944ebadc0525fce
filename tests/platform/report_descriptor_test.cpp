// Report-descriptor parser and report field access, checked against real
// descriptors (boot keyboard and mouse, consumer control, vendor collection,
// a composite device) and against malformed input.
#include "platform/hid/report_descriptor.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstdint>
#include <string>
#include <vector>

namespace kx::hid {
namespace {

using Bytes = std::vector<uint8_t>;

// Joins the parts in order. The parameterized tests use it to set the items of a case between a
// fixed opening and a fixed end of a descriptor.
Bytes Cat(std::initializer_list<Bytes> parts) {
    Bytes out;
    for (const Bytes& p : parts)
        out.insert(out.end(), p.begin(), p.end());
    return out;
}

// Works on a copy, so the shared constants stay as they are; at must not exceed the size of d. The
// composite descriptor uses it with 6, which is just behind the Usage Page, Usage and Collection
// items, to give the boot descriptors a report id.
Bytes InsertAt(Bytes d, size_t at, const Bytes& what) {
    d.insert(d.begin() + static_cast<std::ptrdiff_t>(at), what.begin(), what.end());
    return d;
}

// Boot keyboard from the HID class definition, appendix B.1.
const Bytes kBootKeyboard = {
    0x05, 0x01, 0x09, 0x06, 0xA1, 0x01,             // Generic Desktop, Keyboard, Application
    0x05, 0x07, 0x19, 0xE0, 0x29, 0xE7,             // Key codes E0..E7 (modifiers)
    0x15, 0x00, 0x25, 0x01, 0x75, 0x01, 0x95, 0x08, // 0..1, 8 x 1 bit
    0x81, 0x02,                                     // Input Data,Var,Abs
    0x95, 0x01, 0x75, 0x08, 0x81, 0x01,             // reserved byte, Input Const
    0x95, 0x05, 0x75, 0x01, 0x05, 0x08,             // 5 x 1 bit, LEDs
    0x19, 0x01, 0x29, 0x05, 0x91, 0x02,             // LED 1..5, Output Data,Var,Abs
    0x95, 0x01, 0x75, 0x03, 0x91, 0x01,             // 3 bit padding, Output Const
    0x95, 0x06, 0x75, 0x08, 0x15, 0x00, 0x25, 0x65, // 6 x 8 bit, 0..101
    0x05, 0x07, 0x19, 0x00, 0x29, 0x65,             // Key codes 0..101
    0x81, 0x00,                                     // Input Data,Array
    0xC0,
};

// Boot mouse, appendix B.2.
const Bytes kBootMouse = {
    0x05, 0x01, 0x09, 0x02, 0xA1, 0x01,             // Generic Desktop, Mouse, Application
    0x09, 0x01, 0xA1, 0x00,                         // Pointer, Physical
    0x95, 0x03, 0x75, 0x01, 0x05, 0x09,             // 3 x 1 bit, Button page
    0x19, 0x01, 0x29, 0x03, 0x15, 0x00, 0x25, 0x01, // buttons 1..3, 0..1
    0x81, 0x02,                                     // Input Data,Var,Abs
    0x95, 0x01, 0x75, 0x05, 0x81, 0x01,             // 5 bit padding
    0x75, 0x08, 0x95, 0x02, 0x05, 0x01,             // 2 x 8 bit, Generic Desktop
    0x09, 0x30, 0x09, 0x31, 0x15, 0x81, 0x25, 0x7F, // X, Y, -127..127
    0x81, 0x06,                                     // Input Data,Var,Rel
    0xC0, 0xC0,
};

// Consumer control carrying one 16-bit usage code as an array selector.
Bytes Consumer(const Bytes& logicalMax) {
    // The argument is a complete Logical Maximum item including its prefix byte. The usage range
    // always reaches 0xFFFF, so the two constants below differ only in which selectors are within
    // the logical range.
    return Cat({{0x05, 0x0C, 0x09, 0x01, 0xA1, 0x01, 0x85, 0x03, 0x15, 0x00},
                logicalMax,
                {0x19, 0x00, 0x2A, 0xFF, 0xFF, 0x75, 0x10, 0x95, 0x01, 0x81, 0x00, 0xC0}});
}
// As a signed 16-bit number FF FF would be -1; because the logical minimum is 0, it has to be read
// as 65535.
const Bytes kConsumer = Consumer({0x26, 0xFF, 0xFF});
// Selectors end at 0x3FF here, so a report with 0x0500 names no usage even though the usage range
// covers it.
const Bytes kConsumer3FF = Consumer({0x26, 0xFF, 0x03});

// Vendor collection: 63 data bytes each way behind report id 4.
const Bytes kVendor = {
    0x06, 0x1C, 0xFF, 0x09, 0x92, 0xA1, 0x01, // page FF1C, usage 92, Application
    0x85, 0x04, 0x15, 0x00, 0x26, 0xFF, 0x00, // id 4, 0..255
    0x75, 0x08, 0x95, 0x3F,                   // 63 x 8 bit
    0x09, 0x01, 0x81, 0x02,                   // usage 1, Input Data,Var,Abs
    0x09, 0x02, 0x91, 0x02,                   // usage 2, Output Data,Var,Abs
    0xC0,
};

// Keyboard (id 1), mouse (id 2), consumer (id 3) and a vendor collection with
// ids 4, 5 (feature) and 6 (a short second input report).
const Bytes kComposite = Cat({
    InsertAt(kBootKeyboard, 6, {0x85, 0x01}),
    InsertAt(kBootMouse, 6, {0x85, 0x02}),
    kConsumer,
    Bytes(kVendor.begin(), kVendor.end() - 1),
    {0x85, 0x05, 0x95, 0x07, 0x09, 0x03, 0xB1, 0x02}, // feature id 5, 7 bytes
    {0x85, 0x06, 0x95, 0x02, 0x09, 0x04, 0x81, 0x02}, // input id 6, 2 bytes
    {0xC0},
});

// Test names come from the case tables.
constexpr auto kCaseName = [](const auto& info) { return std::string(info.param.name); };

constexpr auto In = ReportType::Input;
constexpr auto Out = ReportType::Output;
constexpr auto Ok = HidStatus::Success;
constexpr auto NotFound = HidStatus::UsageNotFound;

// Parses a descriptor that is expected to be accepted and checks that both signs of success agree:
// ok is set and error is empty. The malformed cases check the opposite pair.
ReportDescriptor ParseOk(const Bytes& d) {
    ReportDescriptor r = ParseReportDescriptor(d);
    EXPECT_TRUE(r.ok) << r.error;
    EXPECT_TRUE(r.error.empty());
    return r;
}

// ---------------------------------------------------------------------------
// Collection layout: order, usages, report lengths (with the id byte), id sets.

struct LayoutCase {
    const char* name;
    Bytes descriptor;
    // Says whether the descriptor has Report ID items. The lengths below include the leading id
    // byte either way; without ids that byte is 0.
    bool usesIds;
    struct Col {
        uint16_t page, usage;
        // Length in bytes of the longest report of each type, or 0 if the collection has none.
        // Boot keyboard input is 1 id byte, 1 modifier byte, 1 reserved byte and 6 keys, so 9; its
        // output is 5 LED bits and 3 padding bits behind the id byte, so 2. The vendor part of the
        // composite has 64 for input from id 4, although id 6 needs only 3.
        uint16_t input, output, feature;
        // Ids over all report types of the collection, in order of declaration; a descriptor
        // without ids lists the single id 0.
        Bytes ids;
        // Numbers of caps, not of fields. The keyboard has two button caps, the modifier range and
        // the key array; the mouse has one value cap for X and Y together.
        size_t inputButtons, inputValues;
    };
    std::vector<Col> collections;
};

class Layout : public testing::TestWithParam<LayoutCase> {};

TEST_P(Layout, CollectionsAsDeclared) {
    const LayoutCase& c = GetParam();
    const ReportDescriptor r = ParseOk(c.descriptor);
    EXPECT_EQ(r.usesReportIds, c.usesIds);
    // Must be an ASSERT, since the loop below indexes both lists with the same i.
    ASSERT_EQ(r.collections.size(), c.collections.size());
    for (size_t i = 0; i < c.collections.size(); ++i) {
        SCOPED_TRACE("collection " + std::to_string(i));
        const CollectionCaps& got = r.collections[i];
        const LayoutCase::Col& want = c.collections[i];
        EXPECT_EQ(got.usagePage, want.page);
        EXPECT_EQ(got.usage, want.usage);
        EXPECT_EQ(got.of(ReportType::Input).byteLength, want.input);
        EXPECT_EQ(got.of(ReportType::Output).byteLength, want.output);
        EXPECT_EQ(got.of(ReportType::Feature).byteLength, want.feature);
        EXPECT_EQ(got.reportIds, want.ids);
        EXPECT_EQ(got.of(ReportType::Input).buttons.size(), want.inputButtons);
        EXPECT_EQ(got.of(ReportType::Input).values.size(), want.inputValues);
    }
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(Descriptors, Layout, testing::Values(
    LayoutCase{"BootKeyboard", kBootKeyboard, false, {{0x01, 0x06, 9, 2, 0, {0}, 2, 0}}},
    LayoutCase{"BootMouse", kBootMouse, false, {{0x01, 0x02, 4, 0, 0, {0}, 1, 1}}},
    LayoutCase{"Consumer", kConsumer, true, {{0x0C, 0x01, 3, 0, 0, {3}, 1, 0}}},
    LayoutCase{"Vendor", kVendor, true, {{0xFF1C, 0x92, 64, 64, 0, {4}, 0, 1}}},
    LayoutCase{"Composite", kComposite, true, {
        {0x01, 0x06, 9, 2, 0, {1}, 2, 0},
        {0x01, 0x02, 4, 0, 0, {2}, 1, 1},
        {0x0C, 0x01, 3, 0, 0, {3}, 1, 0},
        {0xFF1C, 0x92, 64, 64, 8, {4, 5, 6}, 0, 2}}}),
    kCaseName);
// clang-format on

TEST(ReportDescriptorCaps, BootKeyboardFields) {
    const ReportDescriptor r = ParseOk(kBootKeyboard);
    const auto& in = r.collections[0].of(ReportType::Input).buttons;
    ASSERT_EQ(in.size(), 2u);
    // Modifiers: a variable range; the reserved byte between takes room but makes no cap.
    EXPECT_FALSE(in[0].isArray);
    EXPECT_TRUE(in[0].isRange);
    EXPECT_EQ(in[0].usagePage, 0x07);
    EXPECT_EQ(in[0].usageMin, 0xE0);
    EXPECT_EQ(in[0].usageMax, 0xE7);
    // Offsets count from the first bit after the id byte.
    EXPECT_EQ(in[0].bitOffset, 0u);
    EXPECT_EQ(in[0].bitSize, 1);
    EXPECT_EQ(in[0].reportCount, 8);
    EXPECT_TRUE(in[1].isArray);
    EXPECT_EQ(in[1].usageMin, 0x00);
    EXPECT_EQ(in[1].usageMax, 0x65);
    // The key array starts behind 8 modifier bits and the 8 bits of the reserved byte.
    EXPECT_EQ(in[1].bitOffset, 16u);
    EXPECT_EQ(in[1].bitSize, 8);
    EXPECT_EQ(in[1].reportCount, 6);
    EXPECT_EQ(in[1].logicalMax, 101);
    const auto& out = r.collections[0].of(ReportType::Output).buttons;
    // The 3 constant bits after the LEDs make no cap, so a single one is left.
    ASSERT_EQ(out.size(), 1u);
    EXPECT_EQ(out[0].usagePage, 0x08);
    EXPECT_EQ(out[0].usageMin, 1);
    EXPECT_EQ(out[0].usageMax, 5);
}

// ---------------------------------------------------------------------------
// Global item decoding: sign extension per item size, unsigned max after a
// non-negative min, physical range, unit exponent nibble.

struct GlobalsCase {
    const char* name;
    // Set in the frame behind a usage and before the report size, so these items are the only ones
    // that define ranges and exponent. A range that is not declared is expected as 0.
    Bytes items;
    int32_t lmin, lmax, pmin, pmax, unitExp;
};

class Globals : public testing::TestWithParam<GlobalsCase> {};

TEST_P(Globals, Decoded) {
    const GlobalsCase& c = GetParam();
    // One 8-bit variable field on a vendor page. At 8 bits it counts as a value even where the
    // logical range is 0 to 1, so every case finds its result in values[0].
    const ReportDescriptor r = ParseOk(Cat({{0x06, 0x00, 0xFF, 0x09, 0x01, 0xA1, 0x01, 0x09, 0x10},
                                            c.items,
                                            {0x75, 0x08, 0x95, 0x01, 0x81, 0x02, 0xC0}}));
    ASSERT_EQ(r.collections.size(), 1u);
    const auto& values = r.collections[0].of(ReportType::Input).values;
    ASSERT_EQ(values.size(), 1u);
    EXPECT_EQ(values[0].logicalMin, c.lmin);
    // A maximum is taken as unsigned when the minimum is not negative: 25 FF is 255 with minimum
    // 0, but stays -1 with minimum -128. MaxBeforeMin expects 255 as well, so the sign cannot be
    // settled when the maximum is read; the minimum may still follow.
    EXPECT_EQ(values[0].logicalMax, c.lmax);
    // Two-byte items are little-endian and signed: 0A FB is 0xFB0A, which is 64266 - 65536 =
    // -1270. The physical maximum follows the same unsigned rule as the logical one, so C8 with
    // minimum 0 is 200.
    EXPECT_EQ(values[0].physicalMin, c.pmin);
    EXPECT_EQ(values[0].physicalMax, c.pmax);
    // The exponent is a signed nibble, so 0x0E is 14 - 16 = -2 and 0x05 is 5. A value that uses
    // the whole byte is read as a signed byte instead: 0xFD is -3.
    EXPECT_EQ(values[0].unitExponent, c.unitExp);
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(Items, Globals, testing::Values(
    GlobalsCase{"Signed8", {0x15, 0x81, 0x25, 0x7F}, -127, 127, 0, 0, 0},
    GlobalsCase{"UnsignedMax8", {0x15, 0x00, 0x25, 0xFF}, 0, 255, 0, 0, 0},
    GlobalsCase{"MaxBeforeMin", {0x25, 0xFF, 0x15, 0x00}, 0, 255, 0, 0, 0},
    GlobalsCase{"NegativeMinKeepsMaxSigned", {0x15, 0x80, 0x25, 0xFF}, -128, -1, 0, 0, 0},
    GlobalsCase{"Signed16", {0x16, 0x00, 0x80, 0x26, 0xFF, 0x7F}, -32768, 32767, 0, 0, 0},
    GlobalsCase{"UnsignedMax16", {0x15, 0x00, 0x26, 0xFF, 0xFF}, 0, 65535, 0, 0, 0},
    GlobalsCase{"Signed32", {0x17, 0x00, 0x00, 0x00, 0x80, 0x27, 0xFF, 0xFF, 0xFF, 0x7F},
                INT32_MIN, INT32_MAX, 0, 0, 0},
    GlobalsCase{"EmptyMinIsZero", {0x15, 0x05, 0x14, 0x25, 0x0A}, 0, 10, 0, 0, 0},
    GlobalsCase{"Physical", {0x15, 0x81, 0x25, 0x7F, 0x36, 0x0A, 0xFB, 0x46, 0xF6, 0x04},
                -127, 127, -1270, 1270, 0},
    GlobalsCase{"PhysicalUnsignedMax", {0x25, 0x01, 0x35, 0x00, 0x45, 0xC8}, 0, 1, 0, 200, 0},
    GlobalsCase{"ExponentNibble", {0x25, 0x01, 0x55, 0x0E}, 0, 1, 0, 0, -2},
    GlobalsCase{"ExponentPositive", {0x25, 0x01, 0x55, 0x05}, 0, 1, 0, 0, 5},
    GlobalsCase{"ExponentSignedByte", {0x25, 0x01, 0x55, 0xFD}, 0, 1, 0, 0, -3}),
    kCaseName);
// clang-format on

// ---------------------------------------------------------------------------
// Button or value: how each kind of main item is classified.

enum class Kind { VariableButton, ArrayButton, Value, Nothing };

struct KindCase {
    const char* name;
    Bytes items; // report size/count, logical range and the Input item
    Kind kind;
};

class Classify : public testing::TestWithParam<KindCase> {};

// The cases fix the rule for what counts as a button. A variable item is one only with 1-bit
// fields and a logical range of 0 to 1 or none declared; a signed or wider range, or more bits,
// makes it a value. An array is a button at any size. Constant items and items of size 0 leave no
// cap.
TEST_P(Classify, ItemKind) {
    const KindCase& c = GetParam();
    // The frame supplies the Button page and usages 1 to 8, so the usages are the same in all
    // cases and just the size, range and flags decide the kind.
    const ReportDescriptor r = ParseOk(
        Cat({{0x05, 0x09, 0x09, 0x01, 0xA1, 0x01, 0x19, 0x01, 0x29, 0x08}, c.items, {0xC0}}));
    const auto& in = r.collections[0].of(ReportType::Input);
    const size_t buttons = in.buttons.size(), values = in.values.size();
    switch (c.kind) {
    case Kind::VariableButton:
    case Kind::ArrayButton:
        // An ASSERT because buttons[0] is read right after it.
        ASSERT_EQ(buttons, 1u);
        EXPECT_EQ(values, 0u);
        EXPECT_EQ(in.buttons[0].isArray, c.kind == Kind::ArrayButton);
        break;
    case Kind::Value:
        EXPECT_EQ(buttons, 0u);
        EXPECT_EQ(values, 1u);
        break;
    case Kind::Nothing:
        EXPECT_EQ(buttons + values, 0u);
        break;
    }
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(Items, Classify, testing::Values(
    KindCase{"OneBitZeroOne", {0x75, 0x01, 0x95, 0x08, 0x15, 0x00, 0x25, 0x01, 0x81, 0x02},
             Kind::VariableButton},
    KindCase{"OneBitNoLogical", {0x75, 0x01, 0x95, 0x08, 0x81, 0x02}, Kind::VariableButton},
    KindCase{"OneBitSigned", {0x75, 0x01, 0x95, 0x08, 0x15, 0xFF, 0x25, 0x00, 0x81, 0x02},
             Kind::Value},
    KindCase{"OneBitWideRange", {0x75, 0x01, 0x95, 0x08, 0x15, 0x00, 0x25, 0x03, 0x81, 0x02},
             Kind::Value},
    KindCase{"EightBitZeroOne", {0x75, 0x08, 0x95, 0x01, 0x15, 0x00, 0x25, 0x01, 0x81, 0x02},
             Kind::Value},
    KindCase{"EightBitArray", {0x75, 0x08, 0x95, 0x02, 0x15, 0x01, 0x25, 0x08, 0x81, 0x00},
             Kind::ArrayButton},
    KindCase{"OneBitArray", {0x75, 0x01, 0x95, 0x01, 0x15, 0x00, 0x25, 0x01, 0x81, 0x00},
             Kind::ArrayButton},
    KindCase{"Constant", {0x75, 0x01, 0x95, 0x08, 0x81, 0x03}, Kind::Nothing},
    KindCase{"ZeroSize", {0x75, 0x00, 0x95, 0x08, 0x81, 0x02}, Kind::Nothing}),
    kCaseName);
// clang-format on

// ---------------------------------------------------------------------------
// Button usages read from reports.

struct UsagesCase {
    const char* name;
    Bytes descriptor;
    size_t collection;
    ReportType type;
    // Usages of other pages are left out. In the mixed array the report {0, 2, 1} selects both
    // usages; page 0x0C then gives 0xE9 and page 0x07 gives 0x04.
    uint16_t page;
    // The whole report with its leading id byte, which is 0 when the descriptor uses no ids. A
    // byte that does not match the id of the fields asked for gives IncompatibleReportId.
    Bytes report;
    // The most usages the call may hand back. If more are pressed the status is BufferTooSmall,
    // and the first maxCount of them are still returned.
    uint32_t maxCount;
    HidStatus status;
    std::vector<uint16_t> usages;
};

class Usages : public testing::TestWithParam<UsagesCase> {};

TEST_P(Usages, Read) {
    const UsagesCase& c = GetParam();
    const ReportDescriptor r = ParseOk(c.descriptor);
    ASSERT_LT(c.collection, r.collections.size());
    std::vector<uint16_t> got = {0xDEAD}; // stale content must not survive
    const Bytes report = c.report;        // exact-size heap copy: overreads are visible to ASan
    // Variable buttons give a usage per set bit: modifier byte 0x22 has bits 1 and 5 set, hence
    // 0xE1 and 0xE5. Array fields give the usage their selector names: 0x04 and 0x05 follow as
    // they stand. Selector 0 on a released key and selectors above the logical maximum, such as
    // 0x66 against 101, are skipped without an error.
    EXPECT_EQ(GetUsages(r.collections[c.collection], c.type, c.page, report.data(), report.size(),
                        got, c.maxCount),
              c.status);
    // A usage that covers several bits is listed once: in the repeated button usage 6 stands for
    // bits 1 to 3, and 0x0E sets all three. Short reports, a wrong id and an absent page must
    // leave the list empty.
    EXPECT_EQ(got, c.usages);
}

// Mixed-page array: selectors 1 and 2 name a consumer and a keyboard usage.
const Bytes kMixedArray = {
    0x05, 0x01, 0x09, 0x06, 0xA1, 0x01, 0x15, 0x01, 0x25, 0x02,
    0x75, 0x08, 0x95, 0x02, 0x0B, 0xE9, 0x00, 0x0C, 0x00, // consumer Volume Up
    0x0B, 0x04, 0x00, 0x07, 0x00,                         // keyboard A
    0x81, 0x00, 0xC0,
};

// A button item with one usage spread over four bits.
const Bytes kRepeatedButton = {
    0x05, 0x09, 0x09, 0x01, 0xA1, 0x01, 0x09, 0x05, 0x09, 0x06, 0x15, 0x00, 0x25,
    0x01, 0x75, 0x01, 0x95, 0x04, 0x81, 0x02, 0x95, 0x04, 0x81, 0x01, 0xC0,
};

// Buttons 1..16 declared over only eight bits.
const Bytes kWideButtonRange = {
    0x05, 0x09, 0x09, 0x01, 0xA1, 0x01, 0x19, 0x01, 0x29, 0x10, 0x15,
    0x00, 0x25, 0x01, 0x75, 0x01, 0x95, 0x08, 0x81, 0x02, 0xC0,
};

// clang-format off
INSTANTIATE_TEST_SUITE_P(Reports, Usages, testing::Values(
    UsagesCase{"KeyboardModifiersAndKeys", kBootKeyboard, 0, In, 0x07,
               {0, 0x22, 0, 0x04, 0x05, 0, 0, 0, 0}, 14, Ok, {0xE1, 0xE5, 0x04, 0x05}},
    UsagesCase{"KeyboardNothingPressed", kBootKeyboard, 0, In, 0x07, Bytes(9, 0), 14, Ok, {}},
    UsagesCase{"KeyboardSelectorOutOfRange", kBootKeyboard, 0, In, 0x07,
               {0, 0, 0, 0x66, 0xFF, 0x1E, 0, 0, 0}, 14, Ok, {0x1E}},
    UsagesCase{"KeyboardLeds", kBootKeyboard, 0, Out, 0x08, {0, 0xE5}, 5, Ok, {1, 3}},
    UsagesCase{"KeyboardBufferTooSmall", kBootKeyboard, 0, In, 0x07,
               {0, 0, 0, 0x04, 0x05, 0x06, 0, 0, 0}, 2, HidStatus::BufferTooSmall, {0x04, 0x05}},
    UsagesCase{"KeyboardShortReport", kBootKeyboard, 0, In, 0x07, {0, 0, 0, 0x04, 0x05}, 14,
               HidStatus::InvalidReportLength, {}},
    UsagesCase{"KeyboardEmptyReport", kBootKeyboard, 0, In, 0x07, {}, 14,
               HidStatus::InvalidReportLength, {}},
    UsagesCase{"KeyboardPageAbsent", kBootKeyboard, 0, In, 0x09, Bytes(9, 0), 14, NotFound, {}},
    UsagesCase{"MouseButtons", kBootMouse, 0, In, 0x09, {0, 0x05, 0x10, 0x20}, 3, Ok, {1, 3}},
    UsagesCase{"MouseButtonsIgnorePadding", kBootMouse, 0, In, 0x09, {0, 0xFA, 0, 0}, 3, Ok,
               {2}},
    UsagesCase{"Consumer16Bit", kConsumer, 0, In, 0x0C, {3, 0x34, 0x12}, 1, Ok, {0x1234}},
    UsagesCase{"ConsumerVolumeUp", kConsumer, 0, In, 0x0C, {3, 0xE9, 0x00}, 1, Ok, {0xE9}},
    UsagesCase{"ConsumerReleased", kConsumer, 0, In, 0x0C, {3, 0, 0}, 1, Ok, {}},
    UsagesCase{"ConsumerBeyondLogicalMax", kConsumer3FF, 0, In, 0x0C, {3, 0x00, 0x05}, 1, Ok,
               {}},
    UsagesCase{"ConsumerOtherReportId", kConsumer, 0, In, 0x0C, {4, 0xE9, 0x00}, 1,
               HidStatus::IncompatibleReportId, {}},
    UsagesCase{"MixedArrayConsumerPage", kMixedArray, 0, In, 0x0C, {0, 2, 1}, 2, Ok, {0xE9}},
    UsagesCase{"MixedArrayKeyboardPage", kMixedArray, 0, In, 0x07, {0, 2, 1}, 2, Ok, {0x04}},
    UsagesCase{"RepeatedLastUsageOnce", kRepeatedButton, 0, In, 0x09, {0, 0x0E}, 2, Ok, {6}},
    UsagesCase{"RepeatedLastUsageLaterField", kRepeatedButton, 0, In, 0x09, {0, 0x04}, 2, Ok,
               {6}},
    UsagesCase{"RangeWiderThanBits", kWideButtonRange, 0, In, 0x09, {0, 0x81}, 8, Ok, {1, 8}},
    UsagesCase{"CompositeKeyboard", kComposite, 0, In, 0x07, {1, 0x01, 0, 0x04, 0, 0, 0, 0, 0},
               14, Ok, {0xE0, 0x04}},
    UsagesCase{"CompositeKeyboardGivenMouseReport", kComposite, 0, In, 0x07, {2, 1, 0, 0}, 14,
               HidStatus::IncompatibleReportId, {}},
    UsagesCase{"CompositeMouse", kComposite, 1, In, 0x09, {2, 0x02, 0, 0}, 3, Ok, {2}},
    UsagesCase{"CompositeConsumer", kComposite, 2, In, 0x0C, {3, 0xEA, 0x00}, 1, Ok, {0xEA}}),
    kCaseName);
// clang-format on

struct MaxLengthCase {
    const char* name;
    Bytes descriptor;
    ReportType type;
    uint16_t page;
    // An upper limit for the list that GetUsages can return, not the number pressed.
    uint32_t expected;
};

class MaxLength : public testing::TestWithParam<MaxLengthCase> {};

TEST_P(MaxLength, Counted) {
    const MaxLengthCase& c = GetParam();
    const ReportDescriptor r = ParseOk(c.descriptor);
    // Variable items count their usages and arrays their fields: the keyboard has 8 modifiers plus
    // 6 key slots, so 14. The mixed array gives 2 for one page, since both slots may select a
    // usage of it. The repeated button has 4 bits but 2 usages and gives 2. A page that does not
    // occur gives 0.
    EXPECT_EQ(MaxUsageListLength(r.collections[0], c.type, c.page), c.expected);
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(Descriptors, MaxLength, testing::Values(
    MaxLengthCase{"KeyboardKeys", kBootKeyboard, In, 0x07, 14},
    MaxLengthCase{"KeyboardLeds", kBootKeyboard, Out, 0x08, 5},
    MaxLengthCase{"KeyboardOtherPage", kBootKeyboard, In, 0x09, 0},
    MaxLengthCase{"MouseButtons", kBootMouse, In, 0x09, 3},
    MaxLengthCase{"Consumer", kConsumer, In, 0x0C, 1},
    MaxLengthCase{"MixedArray", kMixedArray, In, 0x0C, 2},
    MaxLengthCase{"RepeatedUsage", kRepeatedButton, In, 0x09, 2},
    MaxLengthCase{"RangeWiderThanBits", kWideButtonRange, In, 0x09, 8}),
    kCaseName);
// clang-format on

// A variable item only has as many usages as it has fields.
TEST(ReportDescriptorCaps, RangeClippedToFields) {
    const ReportDescriptor r = ParseOk(kWideButtonRange);
    const auto& buttons = r.collections[0].of(In).buttons;
    ASSERT_EQ(buttons.size(), 1u);
    EXPECT_EQ(buttons[0].usageMin, 1);
    // Declared as 16, but 8 fields starting at usage 1 end at usage 8.
    EXPECT_EQ(buttons[0].usageMax, 8);
}

// ---------------------------------------------------------------------------
// Which field a value usage lands in: usage lists, repeats, ranges, extended
// usages, delimiters and items the parser must step over.

struct Query {
    uint16_t page, usage;
    HidStatus status;
    // Compared only when status is Success; the other queries carry 0 as a filler.
    uint32_t value;
};

struct FieldCase {
    const char* name;
    Bytes locals; // local items (and interleaved ignorable items) before the Input
    // Number of 8-bit fields. It becomes the data byte of the Report Count item and also sets the
    // length of the report, so it must stay within the 6 data bytes the test has.
    uint8_t count;
    std::vector<Query> queries;
};

class Fields : public testing::TestWithParam<FieldCase> {};

TEST_P(Fields, UsageToField) {
    const FieldCase& c = GetParam();
    // The page in force is 0xFF00, and short usages take it unless a case changes the page before
    // the Input item. Usages with four data bytes bring their own page in the upper half.
    const ReportDescriptor r = ParseOk(Cat({{0x06, 0x00, 0xFF, 0x09, 0x01, 0xA1, 0x01, 0x15, 0x00,
                                             0x26, 0xFF, 0x00, 0x75, 0x08, 0x95, c.count},
                                            c.locals,
                                            {0x81, 0x02, 0xC0}}));
    // Field n holds n times 0x11, so the value read tells which field the usage was mapped to.
    const Bytes all = {0, 0x11, 0x22, 0x33, 0x44, 0x55, 0x66};
    ASSERT_LE(c.count, all.size() - 1);
    // Cut to exactly the id byte plus the declared fields, so that a read behind the last field
    // would leave the buffer.
    const Bytes report(all.begin(), all.begin() + 1 + c.count);
    for (const Query& q : c.queries) {
        SCOPED_TRACE(testing::Message() << std::hex << q.page << ":" << q.usage);
        // A value that cannot come out of an 8-bit field, so a success that never wrote its result
        // is noticed.
        uint32_t value = 0xFFFFFFFF;
        // A usage that covers several fields yields the first of them: with 30, 31 over four
        // fields, 0x31 reads 0x22 and not 0x44. In the long item FE 02 10 09 31 the last two bytes
        // are its data, so they must not be taken as usage 0x31; the next field then belongs to
        // 0x32.
        EXPECT_EQ(GetUsageValue(r.collections[0], In, q.page, q.usage, report.data(), report.size(),
                                value),
                  q.status);
        if (q.status == HidStatus::Success) {
            EXPECT_EQ(value, q.value);
        }
    }
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(Items, Fields, testing::Values(
    FieldCase{"ValueRange", {0x19, 0x01, 0x29, 0x04}, 4,
              {{0xFF00, 1, Ok, 0x11}, {0xFF00, 2, Ok, 0x22}, {0xFF00, 3, Ok, 0x33},
               {0xFF00, 4, Ok, 0x44}, {0xFF00, 5, NotFound, 0}, {0xFF00, 0, NotFound, 0}}},
    FieldCase{"RangeWiderThanFields", {0x19, 0x01, 0x29, 0x08}, 3,
              {{0xFF00, 3, Ok, 0x33}, {0xFF00, 4, NotFound, 0}}},
    FieldCase{"UsageList", {0x09, 0x30, 0x09, 0x31, 0x09, 0x32}, 3,
              {{0xFF00, 0x30, Ok, 0x11}, {0xFF00, 0x31, Ok, 0x22}, {0xFF00, 0x32, Ok, 0x33}}},
    FieldCase{"LastUsageRepeats", {0x09, 0x30, 0x09, 0x31}, 4,
              {{0xFF00, 0x30, Ok, 0x11}, {0xFF00, 0x31, Ok, 0x22}}},
    FieldCase{"MoreUsagesThanFields", {0x09, 0x30, 0x09, 0x31, 0x09, 0x32}, 2,
              {{0xFF00, 0x31, Ok, 0x22}, {0xFF00, 0x32, NotFound, 0}}},
    FieldCase{"ExtendedUsageCarriesPage", {0x0B, 0x30, 0x00, 0x01, 0x00, 0x09, 0x31}, 2,
              {{0x0001, 0x30, Ok, 0x11}, {0xFF00, 0x30, NotFound, 0}, {0xFF00, 0x31, Ok, 0x22}}},
    FieldCase{"ExtendedRange", {0x1B, 0x30, 0x00, 0x01, 0x00, 0x2B, 0x32, 0x00, 0x01, 0x00}, 3,
              {{0x0001, 0x32, Ok, 0x33}, {0xFF00, 0x32, NotFound, 0}}},
    FieldCase{"RangeThenUsage", {0x19, 0x01, 0x29, 0x02, 0x09, 0x07}, 3,
              {{0xFF00, 2, Ok, 0x22}, {0xFF00, 7, Ok, 0x33}}},
    FieldCase{"UsagePageAfterUsage", {0x09, 0x30, 0x05, 0x01}, 1,
              {{0x0001, 0x30, Ok, 0x11}, {0xFF00, 0x30, NotFound, 0}}},
    FieldCase{"DelimiterKeepsFirstAlternative",
              {0xA9, 0x01, 0x09, 0x30, 0x09, 0x31, 0xA9, 0x00, 0x09, 0x40}, 2,
              {{0xFF00, 0x30, Ok, 0x11}, {0xFF00, 0x31, NotFound, 0}, {0xFF00, 0x40, Ok, 0x22}}},
    FieldCase{"DesignatorsStringsLongItemsIgnored",
              {0x39, 0x01, 0x79, 0x02, 0x09, 0x30, 0xFE, 0x02, 0x10, 0x09, 0x31, 0x89, 0x01,
               0x99, 0x03, 0x09, 0x32}, 2,
              {{0xFF00, 0x30, Ok, 0x11}, {0xFF00, 0x32, Ok, 0x22}}}),
    kCaseName);
// clang-format on

// ---------------------------------------------------------------------------
// Scaling to the physical range.

struct ScaleCase {
    const char* name;
    Bytes globals; // logical, physical and report size items
    // Flags of the Input item: 0x02 is data, variable, absolute; 0x04 adds relative and 0x40 a
    // null state.
    uint8_t flags; // Input item data
    Bytes data;    // report after the id byte
    HidStatus status;
    // Expected result on success. The failing cases hold 0 here, which is not compared.
    int32_t value;
};

class Scale : public testing::TestWithParam<ScaleCase> {};

TEST_P(Scale, ScaledValue) {
    const ScaleCase& c = GetParam();
    // A single field for X on the Generic Desktop page, so the size and ranges in globals apply to
    // it alone.
    const ReportDescriptor r =
        ParseOk(Cat({{0x05, 0x01, 0x09, 0x04, 0xA1, 0x01, 0x09, 0x30, 0x95, 0x01},
                     c.globals,
                     {0x81, c.flags, 0xC0}}));
    const Bytes report = Cat({{0}, c.data});
    int32_t value = 12345;
    // The value is moved linearly from the logical to the physical range. For the hat, 2 in 0..7
    // becomes 2 * 315 / 7 = 90; for -127..127, the value 5 lies 132 steps above the minimum and
    // gives 132 * 2540 / 254 - 1270 = 50. A range with equal ends cannot be scaled and gives
    // BadLogPhyValues.
    EXPECT_EQ(
        GetScaledUsageValue(r.collections[0], In, 0x01, 0x30, report.data(), report.size(), value),
        c.status);
    // On failure the caller's variable must be left untouched, hence the odd starting value of
    // 12345.
    EXPECT_EQ(value, c.status == HidStatus::Success ? c.value : 12345);
}

// The lowest byte 0x80 is -128 and lies just outside this range, so it reads as Null instead of
// being clamped to -1270.
const Bytes kSigned8Physical = {0x75, 0x08, 0x15, 0x81, 0x25, 0x7F,
                                0x36, 0x0A, 0xFB, 0x46, 0xF6, 0x04}; // -127..127 -> -1270..1270
// The range is not symmetric: 0 lies 32768 steps above the minimum out of 65535. Scaled to a width
// of 2000 that is slightly more than 1000, so the result must lose its fraction to come out as 0.
const Bytes kSigned16 = {0x75, 0x10, 0x16, 0x00, 0x80, 0x26, 0xFF,
                         0x7F, 0x36, 0x18, 0xFC, 0x46, 0xE8, 0x03}; // full 16 bit -> -1000..1000
// Both ranges span 2^32 - 1, which does not fit in 32 bits, and the product of two such spans
// exceeds even a signed 64-bit number. The two ends must still map to themselves.
const Bytes kFull32 = {0x75, 0x20, 0x17, 0x00, 0x00, 0x00, 0x80, 0x27, 0xFF, 0xFF, 0xFF,
                       0x7F, 0x37, 0x00, 0x00, 0x00, 0x80, 0x47, 0xFF, 0xFF, 0xFF, 0x7F};
// Four bits can hold 0 to 15 while only 0 to 7 are directions. The rest reads as Null whether or
// not the item declares a null state.
const Bytes kHat = {0x75, 0x04, 0x15, 0x00, 0x25, 0x07, 0x35, 0x00, 0x46, 0x3B, 0x01}; // 0..315

// clang-format off
INSTANTIATE_TEST_SUITE_P(Values, Scale, testing::Values(
    ScaleCase{"SignedMin", kSigned8Physical, 0x02, {0x81}, Ok, -1270},
    ScaleCase{"SignedMid", kSigned8Physical, 0x02, {0x05}, Ok, 50},
    ScaleCase{"SignedMax", kSigned8Physical, 0x02, {0x7F}, Ok, 1270},
    ScaleCase{"SignedBelowRange", kSigned8Physical, 0x02, {0x80}, HidStatus::Null, 0},
    ScaleCase{"Signed16Low", kSigned16, 0x02, {0x00, 0x80}, Ok, -1000},
    ScaleCase{"Signed16Zero", kSigned16, 0x02, {0x00, 0x00}, Ok, 0},
    ScaleCase{"Signed16High", kSigned16, 0x02, {0xFF, 0x7F}, Ok, 1000},
    ScaleCase{"Full32Max", kFull32, 0x02, {0xFF, 0xFF, 0xFF, 0x7F}, Ok, INT32_MAX},
    ScaleCase{"Full32Min", kFull32, 0x02, {0x00, 0x00, 0x00, 0x80}, Ok, INT32_MIN},
    ScaleCase{"NoPhysicalMeansLogical", {0x75, 0x08, 0x15, 0x00, 0x26, 0xFF, 0x00}, 0x02,
              {0xC8}, Ok, 200},
    ScaleCase{"NegativeWithoutPhysical", {0x75, 0x08, 0x15, 0x81, 0x25, 0x7F}, 0x06, {0xFB}, Ok,
              -5},
    ScaleCase{"HatNullState", kHat, 0x42, {0x08}, HidStatus::Null, 0},
    ScaleCase{"HatOutOfRangeWithoutNullState", kHat, 0x02, {0x0F}, HidStatus::Null, 0},
    ScaleCase{"HatEast", kHat, 0x42, {0x02}, Ok, 90},
    ScaleCase{"EmptyLogicalRange", {0x75, 0x08, 0x15, 0x05, 0x25, 0x05}, 0x02, {0x05},
              HidStatus::BadLogPhyValues, 0},
    ScaleCase{"EmptyPhysicalRange", {0x75, 0x08, 0x25, 0x7F, 0x35, 0x0A, 0x45, 0x0A}, 0x02,
              {0x05}, HidStatus::BadLogPhyValues, 0}),
    kCaseName);
// clang-format on

// ---------------------------------------------------------------------------
// Values in the real descriptors.

TEST(ReportDescriptorValues, MouseAxesAreOneListCap) {
    const ReportDescriptor r = ParseOk(kBootMouse);
    const auto& values = r.collections[0].of(In).values;
    ASSERT_EQ(values.size(), 1u);
    // Each entry holds the page in the upper 16 bits and the usage in the lower: page 0x01 and
    // usage 0x30 give 0x00010030. The list order is the field order.
    EXPECT_EQ(values[0].usages, (std::vector<uint32_t>{0x00010030, 0x00010031}));
    // Three button bits and five bits of padding come first.
    EXPECT_EQ(values[0].bitOffset, 8u);
    const Bytes report = {0, 0x01, 0xFB, 0x10};
    uint32_t raw = 0;
    int32_t scaled = 0;
    EXPECT_EQ(GetUsageValue(r.collections[0], In, 1, 0x30, report.data(), 4, raw), Ok);
    // The raw value is not sign-extended: 0xFB stays 251. The scaled call below applies the
    // negative logical minimum and, without a physical range, returns 251 - 256 = -5.
    EXPECT_EQ(raw, 0xFBu);
    EXPECT_EQ(GetScaledUsageValue(r.collections[0], In, 1, 0x30, report.data(), 4, scaled), Ok);
    EXPECT_EQ(scaled, -5);
    EXPECT_EQ(GetScaledUsageValue(r.collections[0], In, 1, 0x31, report.data(), 4, scaled), Ok);
    EXPECT_EQ(scaled, 16);
    // Y ends in the last byte: one byte short must be refused, X still fits.
    EXPECT_EQ(GetUsageValue(r.collections[0], In, 1, 0x31, report.data(), 3, raw),
              HidStatus::InvalidReportLength);
    // The length is checked against the field asked for and not against the whole report, so three
    // bytes are enough for X.
    EXPECT_EQ(GetUsageValue(r.collections[0], In, 1, 0x30, report.data(), 3, raw), Ok);
}

TEST(ReportDescriptorValues, VendorDataBothWays) {
    const ReportDescriptor r = ParseOk(kComposite);
    // Collections are indexed in descriptor order: keyboard, mouse, consumer, then vendor.
    const CollectionCaps& vendor = r.collections[3];
    // One id byte and 63 data bytes, the full length of report 4 in both directions.
    Bytes in(64, 0), out(64, 0);
    in[0] = 4;
    in[1] = 0xAB;
    out[0] = 4;
    out[1] = 0x5A;
    uint32_t value = 0;
    // The single usage covers all 63 bytes, and the call returns the first.
    EXPECT_EQ(GetUsageValue(vendor, In, 0xFF1C, 1, in.data(), in.size(), value), Ok);
    EXPECT_EQ(value, 0xABu);
    EXPECT_EQ(GetUsageValue(vendor, Out, 0xFF1C, 2, out.data(), out.size(), value), Ok);
    EXPECT_EQ(value, 0x5Au);
    // Input id 6 is a separate report of the same collection; its field starts at bit 0.
    const Bytes six = {6, 0x77, 0x88};
    EXPECT_EQ(GetUsageValue(vendor, In, 0xFF1C, 4, six.data(), six.size(), value), Ok);
    EXPECT_EQ(value, 0x77u);
    // The two failures differ: usage 1 exists among the inputs but under id 4, so a report with id
    // 6 does not match it. Among the outputs usage 1 is not declared under any id, so the next
    // call cannot find it.
    EXPECT_EQ(GetUsageValue(vendor, In, 0xFF1C, 1, six.data(), six.size(), value),
              HidStatus::IncompatibleReportId);
    EXPECT_EQ(GetUsageValue(vendor, Out, 0xFF1C, 1, out.data(), out.size(), value),
              HidStatus::UsageNotFound);
}

// Push saves every global, the report id included; Pop brings them back.
TEST(ReportDescriptorGlobals, PushPopRestoresState) {
    const Bytes d = {
        0x05, 0x01, 0x09, 0x02, 0xA1, 0x01, 0x85, 0x01,             // Mouse, id 1
        0x05, 0x09, 0x15, 0x00, 0x25, 0x01, 0x75, 0x01, 0x95, 0x02, // Button page, 2 x 1 bit
        0xA4,                                                       // Push
        0x05, 0x01, 0x09, 0x30, 0x15, 0x81, 0x25, 0x7F, 0x75, 0x08, // X, -127..127, 8 bit
        0x95, 0x01, 0x85, 0x02, 0x81, 0x06,                         // id 2, Input
        0xB4,                                                       // Pop
        0x19, 0x01, 0x29, 0x02, 0x81, 0x02,                         // buttons 1..2
        0x95, 0x04, 0x81, 0x01,                                     // padding
        0xC0,
    };
    const ReportDescriptor r = ParseOk(d);
    const auto& in = r.collections[0].of(In);
    ASSERT_EQ(in.buttons.size(), 1u);
    ASSERT_EQ(in.values.size(), 1u);
    // After Pop the button item must see what was in force at Push. Without the restore it would
    // get page 0x01, id 2 and 8-bit size from the X item.
    EXPECT_EQ(in.buttons[0].usagePage, 0x09);
    EXPECT_EQ(in.buttons[0].reportId, 1);
    EXPECT_EQ(in.buttons[0].bitSize, 1);
    EXPECT_EQ(in.buttons[0].logicalMax, 1);
    EXPECT_EQ(in.values[0].reportId, 2);
    // Bit positions are counted separately for each report id, so X starts report 2 at bit 0.
    EXPECT_EQ(in.values[0].bitOffset, 0u);
    EXPECT_EQ(r.collections[0].reportIds, (Bytes{1, 2}));
    // Report 1 has 2 button bits and 4 of padding, which round up to one byte; report 2 has one
    // 8-bit field. The id byte makes it 2.
    EXPECT_EQ(in.byteLength, 2); // both reports are one data byte
    std::vector<uint16_t> pressed;
    const Bytes report = {1, 0x02};
    EXPECT_EQ(GetUsages(r.collections[0], In, 0x09, report.data(), 2, pressed, 2), Ok);
    EXPECT_EQ(pressed, (std::vector<uint16_t>{2}));
}

// The kernel takes a data item before the first Report ID as report 0; so do we,
// and the reports that do carry an id read as before.
TEST(ReportIds, ItemBeforeTheFirstReportIdBelongsToReportZero) {
    // Usage 0x30 is declared before the Report ID item and 0x31 after it, so the two fields sit at
    // the start of two different reports.
    const Bytes d =
        Cat({{0x05, 0x01, 0x09, 0x02, 0xA1, 0x01, 0x15, 0x00, 0x26, 0xFF, 0x00, 0x09, 0x30,
              0x75, 0x08, 0x95, 0x01, 0x81, 0x02, 0x85, 0x01, 0x09, 0x31, 0x81, 0x02, 0xC0}});
    const ReportDescriptor r = ParseReportDescriptor(d);
    ASSERT_TRUE(r.ok) << r.error;
    EXPECT_TRUE(r.usesReportIds);
    ASSERT_EQ(r.collections.size(), 1u);
    EXPECT_EQ(r.collections[0].reportIds, (std::vector<uint8_t>{0, 1}));
    EXPECT_EQ(r.collections[0].of(In).byteLength, 2);
    uint32_t value = 0;
    const Bytes numbered = {1, 0x42};
    EXPECT_EQ(GetUsageValue(r.collections[0], In, 0x01, 0x31, numbered.data(), 2, value), Ok);
    EXPECT_EQ(value, 0x42u);
    // Report 0 is handed in with a leading 0 byte like the others, and its data starts in the
    // second byte.
    const Bytes unnumbered = {0, 0x17};
    EXPECT_EQ(GetUsageValue(r.collections[0], In, 0x01, 0x30, unnumbered.data(), 2, value), Ok);
    EXPECT_EQ(value, 0x17u);
}

// ---------------------------------------------------------------------------
// Malformed descriptors: refused with a reason, never a crash.

struct BadCase {
    const char* name;
    Bytes descriptor;
};

class Malformed : public testing::TestWithParam<BadCase> {};

// The limits on report size hold for one item and for the sum of several: HugeCountOneItem asks
// for 0x2400 = 9216 bytes at once, HugeReportAcrossItems for 4096 bytes twice in the same report.
// TruncatedLongItem announces 5 data bytes and has 2.
TEST_P(Malformed, Refused) {
    const ReportDescriptor r = ParseReportDescriptor(GetParam().descriptor);
    EXPECT_FALSE(r.ok);
    EXPECT_FALSE(r.error.empty());
}

// Opens a collection and leaves it open. Cases about something other than missing bytes or a
// missing end append 0xC0 themselves, so that the open collection is not what gets them refused.
const Bytes kOpen = {0x05, 0x01, 0x09, 0x02, 0xA1, 0x01};

// clang-format off
INSTANTIATE_TEST_SUITE_P(Inputs, Malformed, testing::Values(
    BadCase{"Empty", {}},
    BadCase{"NoCollection", {0x05, 0x01, 0x09, 0x02}},
    BadCase{"TruncatedOneByteItem", {0x05}},
    BadCase{"TruncatedTwoByteItem", Cat({kOpen, {0x26, 0xFF}})},
    BadCase{"TruncatedFourByteItem", Cat({kOpen, {0x27, 0x01, 0x02, 0x03}})},
    BadCase{"TruncatedLongItem", Cat({kOpen, {0xFE, 0x05, 0x10, 0x01, 0x02}})},
    BadCase{"LongItemHeaderOnly", Cat({kOpen, {0xFE, 0x00}})},
    BadCase{"PopWithoutPush", Cat({kOpen, {0xB4, 0xC0}})},
    BadCase{"PushStackTooDeep", Cat({kOpen, Bytes(1000, 0xA4), {0xC0}})},
    BadCase{"EndCollectionFirst", {0xC0}},
    BadCase{"EndCollectionTwice", Cat({kOpen, {0xC0, 0xC0}})},
    BadCase{"CollectionNotClosed", Cat({kOpen, {0xA1, 0x00, 0xC0}})},
    BadCase{"InputOutsideCollection", {0x75, 0x08, 0x95, 0x01, 0x81, 0x02}},
    BadCase{"HugeCountOneItem", Cat({kOpen, {0x75, 0x08, 0x96, 0x00, 0x24, 0x81, 0x02, 0xC0}})},
    BadCase{"HugeCountFourBytes",
            Cat({kOpen, {0x75, 0x01, 0x97, 0xFF, 0xFF, 0xFF, 0xFF, 0x81, 0x02, 0xC0}})},
    BadCase{"HugeSize",
            Cat({kOpen, {0x77, 0x00, 0x00, 0x01, 0x00, 0x95, 0x01, 0xB1, 0x02, 0xC0}})},
    BadCase{"HugeReportAcrossItems",
            Cat({kOpen, {0x75, 0x08, 0x96, 0x00, 0x10, 0x81, 0x02, 0x81, 0x02, 0xC0}})},
    BadCase{"ReportIdZero", Cat({kOpen, {0x85, 0x00, 0x75, 0x08, 0x95, 0x01, 0x81, 0x02, 0xC0}})},
    BadCase{"ReportIdTooWide", Cat({kOpen, {0x86, 0x00, 0x01, 0xC0}})},
    BadCase{"UsageRangeBackwards",
            Cat({kOpen, {0x19, 0x05, 0x29, 0x01, 0x75, 0x08, 0x95, 0x01, 0x81, 0x02, 0xC0}})},
    BadCase{"UsageRangeAcrossPages",
            Cat({kOpen, {0x1B, 0x01, 0x00, 0x09, 0x00, 0x2B, 0x05, 0x00, 0x07, 0x00,
                         0x75, 0x01, 0x95, 0x05, 0x81, 0x02, 0xC0}})},
    BadCase{"NestedDelimiter", Cat({kOpen, {0xA9, 0x01, 0xA9, 0x01, 0xC0}})},
    BadCase{"UsagePageTooWide", {0x07, 0x00, 0x00, 0x01, 0x00, 0x09, 0x01, 0xA1, 0x01, 0xC0}}),
    kCaseName);
// clang-format on

// Every proper prefix of a single-collection descriptor ends mid-item or inside
// an open collection, so each one must be refused; the whole one must parse.
TEST(ReportDescriptorRobustness, EveryPrefixRefused) {
    // The composite descriptor is not in this list: cut right after the end of its keyboard
    // collection it is a complete descriptor, which would rightly be accepted.
    for (const Bytes* d : {&kBootKeyboard, &kBootMouse, &kConsumer, &kVendor}) {
        for (size_t n = 0; n < d->size(); ++n) {
            // Passing pointer and length leaves the remaining bytes in memory behind the prefix,
            // so a parser that ignored n would find a valid descriptor and be caught. The length 0
            // is covered too.
            const ReportDescriptor r = ParseReportDescriptor(d->data(), n);
            EXPECT_FALSE(r.ok) << "prefix of " << n << " bytes";
        }
        EXPECT_TRUE(ParseReportDescriptor(*d).ok);
    }
}

// Single-byte corruptions of a real descriptor: whatever the parser decides,
// an accepted result must keep its reads inside the report it was sized for.
TEST(ReportDescriptorRobustness, CorruptedBytesStayConsistent) {
    for (size_t at = 0; at < kComposite.size(); ++at) {
        // Where the byte begins an item, 0xFE turns it into a long item whose length is taken from
        // the byte after it, which shifts how the rest is read.
        for (int v : {0x00, 0x01, 0x7F, 0x80, 0xFE, 0xFF}) {
            Bytes d = kComposite;
            d[at] = static_cast<uint8_t>(v);
            const ReportDescriptor r = ParseReportDescriptor(d);
            // Either outcome is allowed here, but ok and an empty error text must always go
            // together.
            EXPECT_EQ(r.ok, r.error.empty());
            if (!r.ok) {
                // A refused descriptor must not hand out the collections read before the error.
                EXPECT_TRUE(r.collections.empty());
            }
            for (const CollectionCaps& c : r.collections) {
                for (int t = 0; t < kReportTypeCount; ++t) {
                    const ReportTypeCaps& caps = c.reports[t];
                    // The end of the field in bits is rounded up to bytes, plus 1 for the id byte,
                    // and must lie within the report. For the keyboard's key array that is (16 + 8
                    // * 6 + 7) / 8 + 1 = 9, exactly its length. The 64-bit factor keeps large
                    // corrupted sizes and counts from wrapping round and passing the check.
                    for (const ButtonCaps& b : caps.buttons)
                        EXPECT_LE((b.bitOffset + uint64_t{b.bitSize} * b.reportCount + 7) / 8 + 1,
                                  caps.byteLength);
                    // The same limit for value fields: the vendor report gives (0 + 8 * 63 + 7) /
                    // 8 + 1 = 64.
                    for (const ValueCaps& v : caps.values)
                        EXPECT_LE((v.bitOffset + uint64_t{v.bitSize} * v.reportCount + 7) / 8 + 1,
                                  caps.byteLength);
                }
            }
        }
    }
}

} // namespace
} // namespace kx::hid
