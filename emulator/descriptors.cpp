/*
 * Builds HID report descriptors as byte lists of item prefixes and their values, and two sample
 * keyboard input reports to match. Page, logical range, report size, count and id stay in force
 * until replaced, while usages apply only to the next main item, so the order of items decides
 * what each field means. The vendor and headset descriptors are joined from smaller pieces that
 * depend on the state left by the piece before. A change to a keyboard layout here must be
 * repeated in its report builder.
 */
#include "descriptors.h"

namespace kx::emu::descriptors {
namespace {

// Item prefixes (tag | type | size) used below.
constexpr uint8_t kUsagePage1 = 0x05, kUsagePage2 = 0x06, kUsage1 = 0x09;
constexpr uint8_t kCollection = 0xA1, kEndCollection = 0xC0, kApplication = 0x01;
constexpr uint8_t kReportId = 0x85, kReportSize = 0x75, kReportCount = 0x95;
// The low two bits of a prefix give the size of its value: 0x25 takes one byte, 0x26 two and 0x27
// four.
constexpr uint8_t kLogicalMin1 = 0x15, kLogicalMax1 = 0x25, kLogicalMax2 = 0x26,
                  kLogicalMax4 = 0x27;
constexpr uint8_t kUsageMin1 = 0x19, kUsageMax1 = 0x29, kUsageMax2 = 0x2A;
constexpr uint8_t kInput = 0x81, kOutput = 0x91;
// An input or output item without kVariable is an array, whose values name the active usages;
// kConstant marks padding.
constexpr uint8_t kData = 0x00, kVariable = 0x02, kConstant = 0x01;

using Bytes = std::vector<uint8_t>;

// A multiple of 8, so the bitmap fills 15 whole bytes and needs no padding.
constexpr uint8_t kBitmapKeys = 0x78; // usages 0..0x77, one bit each

// Describes `count` bytes of 0 to 255, as input or output depending on `main`. The maximum takes
// two bytes because logical limits are signed and a single 0xFF would mean -1. Usage page and
// report id are left to the caller.
Bytes VendorData(uint8_t usage, uint8_t main, uint8_t count) {
    return {kUsage1, usage,        kLogicalMin1, 0x00, kLogicalMax2,     0xFF, 0x00, kReportSize,
            0x08,    kReportCount, count,        main, kData | kVariable};
}

Bytes Concat(std::initializer_list<Bytes> parts) {
    Bytes out;
    for (const Bytes& p : parts)
        out.insert(out.end(), p.begin(), p.end());
    return out;
}

} // namespace

// The input report is 8 bytes: eight modifier bits, a constant byte and six key usages up to 0x65.
// The output report is one byte, five LED bits and three of padding. There is no report id.
Bytes BootKeyboard() {
    return {kUsagePage1,  0x01, kUsage1,       0x06,      kCollection,  kApplication,
            kUsagePage1,  0x07, kUsageMin1,    0xE0,      kUsageMax1,   0xE7,
            kLogicalMin1, 0x00, kLogicalMax1,  0x01,      kReportSize,  0x01,
            kReportCount, 0x08, kInput,        0x02,      kReportCount, 0x01,
            kReportSize,  0x08, kInput,        kConstant, kReportCount, 0x05,
            kReportSize,  0x01, kUsagePage1,   0x08,      kUsageMin1,   0x01,
            kUsageMax1,   0x05, kOutput,       0x02,      kReportCount, 0x01,
            kReportSize,  0x03, kOutput,       kConstant, kReportCount, 0x06,
            kReportSize,  0x08, kLogicalMin1,  0x00,      kLogicalMax1, 0x65,
            kUsagePage1,  0x07, kUsageMin1,    0x00,      kUsageMax1,   0x65,
            kInput,       0x00, kEndCollection};
}

// Gives a 4-byte report: five button bits with three of padding, then X, Y and wheel as relative
// values from -127 to 127. Two collections are opened, so two must be closed.
Bytes BootMouse() {
    return {kUsagePage1,  0x01,      kUsage1,        0x02,          kCollection,  kApplication,
            kUsage1,      0x01,      kCollection,    0x00,          kUsagePage1,  0x09,
            kUsageMin1,   0x01,      kUsageMax1,     0x05,          kLogicalMin1, 0x00,
            kLogicalMax1, 0x01,      kReportCount,   0x05,          kReportSize,  0x01,
            kInput,       0x02,      kReportCount,   0x01,          kReportSize,  0x03,
            kInput,       kConstant, kUsagePage1,    0x01,          kUsage1,      0x30,
            kUsage1,      0x31,      kUsage1,        0x38,          kLogicalMin1, 0x81,
            kLogicalMax1, 0x7F,      kReportSize,    0x08,          kReportCount, 0x03,
            kInput,       0x06,      kEndCollection, kEndCollection};
}

Bytes BootKeyboardReport(uint8_t usage) {
    return {0x00, 0x00, usage, 0x00, 0x00, 0x00, 0x00, 0x00}; // modifiers, reserved, six keys
}

// The id byte is followed by one bit per usage. Usage 0x1A (26) sets bit 2 of byte 4, since 26 / 8
// is 3 and the id takes byte 0. Usage 0 or one past the bitmap leaves every key up.
Bytes KeyboardBitmapReport(uint8_t reportId, uint8_t usage) {
    Bytes report(1 + kBitmapKeys / 8, 0x00);
    report[0] = reportId;
    if (usage != 0 && usage < kBitmapKeys)
        report[1 + usage / 8] = static_cast<uint8_t>(1u << (usage % 8));
    return report;
}

// Three usage bits and five constant bits make one byte after the id; the padding reuses the
// report size of 1.
Bytes SystemControl(uint8_t reportId) {
    return {kUsagePage1,  0x01,      kUsage1,       0x80, kCollection,  kApplication,
            kReportId,    reportId,  kUsageMin1,    0x81, kUsageMax1,   0x83,
            kLogicalMin1, 0x00,      kLogicalMax1,  0x01, kReportSize,  0x01,
            kReportCount, 0x03,      kInput,        0x02, kReportCount, 0x05,
            kInput,       kConstant, kEndCollection};
}

Bytes KeyboardBitmap(uint8_t reportId) {
    return {kUsagePage1,   0x01,
            kUsage1,       0x06,
            kCollection,   kApplication,
            kReportId,     reportId,
            kUsagePage1,   0x07,
            kUsageMin1,    0x00,
            kUsageMax1,    kBitmapKeys - 1,
            kLogicalMin1,  0x00,
            kLogicalMax1,  0x01,
            kReportSize,   0x01,
            kReportCount,  kBitmapKeys,
            kInput,        0x02,
            kEndCollection};
}

// The logical maximum needs the four-byte form, as 0xFFFF in two bytes would read as -1. Usage
// limits are unsigned, so two bytes are enough there.
Bytes ConsumerEvents(uint8_t reportId) {
    return {kUsagePage1, 0x0C,     kUsage1,       0x01,       kCollection,  kApplication,
            kReportId,   reportId, kLogicalMin1,  0x00,       kLogicalMax4, 0xFF,
            0xFF,        0x00,     0x00,          kUsageMin1, 0x00,         kUsageMax2,
            0xFF,        0xFF,     kReportSize,   0x10,       kReportCount, 0x01,
            kInput,      0x00,     kEndCollection};
}

// The page goes low byte first, 0x1C then 0xFF. The usage has a one-byte prefix, so kVendorUsage
// must stay below 0x100. Both directions share one report id.
Bytes VendorCommands(uint8_t reportId) {
    return Concat({{kUsagePage2, static_cast<uint8_t>(kVendorPage & 0xFF),
                    static_cast<uint8_t>(kVendorPage >> 8), kUsage1, kVendorUsage, kCollection,
                    kApplication, kReportId, reportId},
                   VendorData(0x01, kInput, 63),
                   VendorData(0x02, kOutput, 63),
                   {kEndCollection}});
}

Bytes HeadsetCollection() {
    // The event array comes first so it is the first input entry a reader unpacks.
    Bytes events = ConsumerEvents(kEventReportId);
    events.pop_back(); // keep the collection open
    // The event piece leaves its consumer page and report id in force, so both are replaced before
    // the command fields. The lamp field changes only the id and keeps the vendor page.
    return Concat({events,
                   {kUsagePage2, 0x1C, 0xFF, kReportId, kCommandReportId},
                   VendorData(0x01, kInput, 63),
                   VendorData(0x02, kOutput, 63),
                   {kReportId, kHeadsetLampReportId},
                   VendorData(0x03, kOutput, 16),
                   {kEndCollection}});
}

} // namespace kx::emu::descriptors
