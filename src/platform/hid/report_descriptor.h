// HID report-descriptor parser and report field access, written from the
// USB "Device Class Definition for HID" (main, global and local items).
// It stands in for the operating system's HID parser: it yields, per
// top-level collection, what the program needs to size its buffers and to
// pull button usages and values out of a report.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace kx::hid {

enum class ReportType : int { Input = 0, Output = 1, Feature = 2 };
inline constexpr int kReportTypeCount = 3;

// Status codes, numerically those of the Windows HID parser so the values
// kept in data tables and debug lines read the same.
enum class HidStatus : uint32_t {
    Success = 0x00110000,
    Null = 0x80110001,
    InvalidReportLength = 0xC0110003,
    UsageNotFound = 0xC0110004,
    BadLogPhyValues = 0xC0110006,
    BufferTooSmall = 0xC0110007,
    IncompatibleReportId = 0xC011000A,
};

// One main item (Input/Output/Feature) of array or variable type whose
// usages are buttons (1-bit variables, or array selectors).
struct ButtonCaps {
    uint16_t usagePage = 0;
    uint8_t reportId = 0;
    bool isRange = false;
    uint16_t usageMin = 0; // equals usageMax when not a range
    uint16_t usageMax = 0;
    bool isArray = false;   // array item: fields hold usage indexes
    uint32_t bitOffset = 0; // from the start of the data after the report id byte
    uint16_t bitSize = 0;   // size of one field
    uint16_t reportCount = 0;
    int32_t logicalMin = 0;
    int32_t logicalMax = 0;
    // Every (page, usage) the item declares in order, for items with a usage list
    // (empty for a range). Field i of a variable item carries usages[min(i, n - 1)];
    // an array selector v names usages[v - logicalMin].
    std::vector<uint32_t> usages; // (page << 16) | usage
};

// One main item of variable type whose fields carry values.
struct ValueCaps {
    uint16_t usagePage = 0;
    uint8_t reportId = 0;
    bool isRange = false;
    uint16_t usageMin = 0;
    uint16_t usageMax = 0;
    uint32_t bitOffset = 0;
    uint16_t bitSize = 0;
    uint16_t reportCount = 0;
    int32_t logicalMin = 0;
    int32_t logicalMax = 0;
    int32_t physicalMin = 0; // as declared; 0..0 means "same as logical"
    int32_t physicalMax = 0;
    uint32_t unit = 0;
    int32_t unitExponent = 0;
    bool hasNull = false;
    std::vector<uint32_t> usages; // (page << 16) | usage, as declared; empty for a range
};

struct ReportTypeCaps {
    uint16_t byteLength = 0; // longest report of this type + 1 (the report id byte, 0 when unused)
    std::vector<ButtonCaps> buttons;
    std::vector<ValueCaps> values;
};

struct CollectionCaps {
    uint16_t usagePage = 0;
    uint16_t usage = 0;
    ReportTypeCaps reports[kReportTypeCount];
    std::vector<uint8_t> reportIds; // every report id used inside the collection, ascending
    const ReportTypeCaps& of(ReportType t) const { return reports[static_cast<int>(t)]; }
};

struct ReportDescriptor {
    bool ok = false;
    std::string error;                       // why parsing failed
    bool usesReportIds = false;              // the descriptor declares Report ID items
    std::vector<CollectionCaps> collections; // top-level collections, descriptor order
};

ReportDescriptor ParseReportDescriptor(const uint8_t* data, size_t size);
inline ReportDescriptor ParseReportDescriptor(const std::vector<uint8_t>& d) {
    return ParseReportDescriptor(d.data(), d.size());
}

// Largest number of usages a button query for that page can return.
uint32_t MaxUsageListLength(const CollectionCaps& caps, ReportType type, uint16_t usagePage);

// Usages of pressed buttons / selected array entries of the page in the report
// (report[0] is the report id). At most maxCount are written to `usages`.
HidStatus GetUsages(const CollectionCaps& caps, ReportType type, uint16_t usagePage,
                    const uint8_t* report, size_t length, std::vector<uint16_t>& usages,
                    uint32_t maxCount);

// Raw (logical, unsigned bits) value of one value usage.
HidStatus GetUsageValue(const CollectionCaps& caps, ReportType type, uint16_t usagePage,
                        uint16_t usage, const uint8_t* report, size_t length, uint32_t& value);

// Value scaled to the physical range; BadLogPhyValues when the ranges do not allow it,
// Null when the field holds a value outside the logical range.
HidStatus GetScaledUsageValue(const CollectionCaps& caps, ReportType type, uint16_t usagePage,
                              uint16_t usage, const uint8_t* report, size_t length, int32_t& value);

} // namespace kx::hid
