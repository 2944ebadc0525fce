// Reading button usages and values out of a report, given the capabilities
// the parser produced. Every read is bounded by the caller's report length.
#include "platform/hid/report_descriptor.h"

#include <algorithm>
#include <optional>

namespace kx::hid {
namespace {

uint16_t PageOf(uint32_t full) {
    return static_cast<uint16_t>(full >> 16);
}
uint16_t IdOf(uint32_t full) {
    return static_cast<uint16_t>(full & 0xFFFF);
}
uint32_t Full(uint16_t page, uint32_t id) {
    return static_cast<uint32_t>(page) << 16 | id;
}

// Bit position of field `index` in the report; the report id byte comes first.
template <class Caps> uint64_t FieldBit(const Caps& c, uint64_t index) {
    return 8 + uint64_t{c.bitOffset} + index * c.bitSize;
}

// True when the first `fields` fields of the cap lie within the report.
template <class Caps> bool Fits(const Caps& c, uint64_t fields, size_t length) {
    return (FieldBit(c, fields) + 7) / 8 <= length;
}

// Low (up to) 32 bits of the field at `bit`. Bytes past `length` are never touched.
uint32_t ReadBits(const uint8_t* report, size_t length, uint64_t bit, uint32_t width) {
    width = std::min<uint32_t>(width, 32);
    const uint64_t first = bit / 8;
    const uint32_t shift = bit % 8;
    const uint32_t bytes = (shift + width + 7) / 8;
    uint64_t acc = 0;
    for (uint32_t k = 0; k < bytes && first + k < length; ++k)
        acc |= uint64_t{report[first + k]} << (8 * k);
    acc >>= shift;
    return static_cast<uint32_t>(width == 32 ? acc : acc & ((uint64_t{1} << width) - 1));
}

template <class Caps> uint32_t RawField(const Caps& c, const uint8_t* r, size_t len, uint32_t i) {
    return ReadBits(r, len, FieldBit(c, i), c.bitSize);
}

// Field value as a number: two's complement when the logical range goes below zero.
template <class Caps> int64_t LogicalField(const Caps& c, uint32_t raw) {
    if (c.logicalMin >= 0 || c.bitSize == 0)
        return raw;
    if (c.bitSize >= 32)
        return static_cast<int32_t>(raw);
    const uint32_t sign = uint32_t{1} << (c.bitSize - 1);
    return (raw & sign) ? int64_t{raw} - (int64_t{sign} << 1) : int64_t{raw};
}

// How many distinct usages the fields of a variable item carry; the last one
// also covers any fields beyond that.
template <class Caps> uint32_t UsagePositions(const Caps& c) {
    if (c.isRange)
        return c.usageMax >= c.usageMin ? uint32_t{c.usageMax} - c.usageMin + 1 : 0;
    return static_cast<uint32_t>(c.usages.size());
}

// (page << 16 | usage) of field `i` of a variable item; 0 when it has none.
template <class Caps> uint32_t FieldUsage(const Caps& c, uint32_t i) {
    const uint32_t positions = UsagePositions(c);
    if (positions == 0)
        return 0;
    const uint32_t at = std::min(i, positions - 1);
    return c.isRange ? Full(c.usagePage, c.usageMin + at) : c.usages[at];
}

// Index of the first field carrying `full`.
template <class Caps> std::optional<uint32_t> FieldOf(const Caps& c, uint32_t full) {
    std::optional<uint32_t> at;
    if (c.isRange) {
        if (PageOf(full) == c.usagePage && IdOf(full) >= c.usageMin && IdOf(full) <= c.usageMax)
            at = IdOf(full) - c.usageMin;
    } else {
        const auto it = std::find(c.usages.begin(), c.usages.end(), full);
        if (it != c.usages.end())
            at = static_cast<uint32_t>(it - c.usages.begin());
    }
    if (at && *at >= c.reportCount)
        at.reset();
    return at;
}

template <class Caps> bool HasPage(const Caps& c, uint16_t page) {
    if (c.isRange || c.usages.empty())
        return c.usagePage == page;
    return std::any_of(c.usages.begin(), c.usages.end(),
                       [page](uint32_t u) { return PageOf(u) == page; });
}

void Keep(uint32_t full, uint16_t page, std::vector<uint16_t>& out) {
    if (PageOf(full) == page && IdOf(full) != 0) // usage 0 means "nothing"
        out.push_back(IdOf(full));
}

// Array fields hold selectors; a selector outside the logical range means no control.
void AppendSelected(const ButtonCaps& c, uint16_t page, const uint8_t* r, size_t len,
                    std::vector<uint16_t>& out) {
    for (uint32_t i = 0; i < c.reportCount; ++i) {
        const int64_t v = LogicalField(c, RawField(c, r, len, i));
        if (v < c.logicalMin || v > c.logicalMax)
            continue;
        const uint64_t index = static_cast<uint64_t>(v - c.logicalMin);
        if (c.isRange && index < UsagePositions(c))
            Keep(Full(c.usagePage, c.usageMin + static_cast<uint32_t>(index)), page, out);
        else if (!c.isRange && index < c.usages.size())
            Keep(c.usages[index], page, out);
    }
}

// Variable button fields: each set bit reports its usage; a repeated last usage once.
void AppendPressed(const ButtonCaps& c, uint16_t page, const uint8_t* r, size_t len,
                   std::vector<uint16_t>& out) {
    const uint32_t positions = UsagePositions(c);
    bool lastSeen = false;
    for (uint32_t i = 0; i < c.reportCount && positions > 0; ++i) {
        if (RawField(c, r, len, i) == 0)
            continue;
        if (i >= positions - 1) {
            if (lastSeen)
                continue;
            lastSeen = true;
        }
        Keep(FieldUsage(c, i), page, out);
    }
}

struct FieldRef {
    const ValueCaps* cap = nullptr;
    uint32_t index = 0;
};

HidStatus FindValue(const CollectionCaps& caps, ReportType type, uint16_t page, uint16_t usage,
                    const uint8_t* report, size_t length, FieldRef& ref) {
    if (!report || length == 0)
        return HidStatus::InvalidReportLength;
    bool declared = false;
    for (const ValueCaps& c : caps.of(type).values) {
        const auto index = FieldOf(c, Full(page, usage));
        if (!index)
            continue;
        declared = true;
        if (c.reportId != report[0])
            continue;
        if (!Fits(c, uint64_t{*index} + 1, length))
            return HidStatus::InvalidReportLength;
        ref = {&c, *index};
        return HidStatus::Success;
    }
    return declared ? HidStatus::IncompatibleReportId : HidStatus::UsageNotFound;
}

} // namespace

uint32_t MaxUsageListLength(const CollectionCaps& caps, ReportType type, uint16_t usagePage) {
    uint32_t total = 0;
    for (const ButtonCaps& c : caps.of(type).buttons) {
        if (c.isArray) {
            total += HasPage(c, usagePage) ? c.reportCount : 0;
            continue;
        }
        const uint32_t n = std::min<uint32_t>(UsagePositions(c), c.reportCount);
        for (uint32_t i = 0; i < n; ++i)
            total += PageOf(FieldUsage(c, i)) == usagePage ? 1 : 0;
    }
    return total;
}

HidStatus GetUsages(const CollectionCaps& caps, ReportType type, uint16_t usagePage,
                    const uint8_t* report, size_t length, std::vector<uint16_t>& usages,
                    uint32_t maxCount) {
    usages.clear();
    if (!report || length == 0)
        return HidStatus::InvalidReportLength;
    bool declared = false, matched = false;
    std::vector<uint16_t> found;
    for (const ButtonCaps& c : caps.of(type).buttons) {
        if (!HasPage(c, usagePage))
            continue;
        declared = true;
        if (c.reportId != report[0])
            continue;
        matched = true;
        if (!Fits(c, c.reportCount, length))
            return HidStatus::InvalidReportLength;
        (c.isArray ? AppendSelected : AppendPressed)(c, usagePage, report, length, found);
    }
    if (!declared)
        return HidStatus::UsageNotFound;
    if (!matched)
        return HidStatus::IncompatibleReportId;
    const size_t n = std::min<size_t>(found.size(), maxCount);
    usages.assign(found.begin(), found.begin() + static_cast<std::ptrdiff_t>(n));
    return found.size() > maxCount ? HidStatus::BufferTooSmall : HidStatus::Success;
}

HidStatus GetUsageValue(const CollectionCaps& caps, ReportType type, uint16_t usagePage,
                        uint16_t usage, const uint8_t* report, size_t length, uint32_t& value) {
    FieldRef f;
    const HidStatus s = FindValue(caps, type, usagePage, usage, report, length, f);
    if (s == HidStatus::Success)
        value = RawField(*f.cap, report, length, f.index);
    return s;
}

// Physical min and max both zero means none was declared: physical equals logical.
HidStatus GetScaledUsageValue(const CollectionCaps& caps, ReportType type, uint16_t usagePage,
                              uint16_t usage, const uint8_t* report, size_t length,
                              int32_t& value) {
    FieldRef f;
    const HidStatus s = FindValue(caps, type, usagePage, usage, report, length, f);
    if (s != HidStatus::Success)
        return s;
    const ValueCaps& c = *f.cap;
    const bool noPhysical = c.physicalMin == 0 && c.physicalMax == 0;
    const int64_t lmin = c.logicalMin, lmax = c.logicalMax;
    const int64_t pmin = noPhysical ? lmin : c.physicalMin;
    const int64_t pmax = noPhysical ? lmax : c.physicalMax;
    if (lmin >= lmax || pmin >= pmax)
        return HidStatus::BadLogPhyValues;
    const int64_t v = LogicalField(c, RawField(c, report, length, f.index));
    if (v < lmin || v > lmax)
        return HidStatus::Null;
    // Both spans can reach 2^32, so the product needs more than 64 bits.
    const __int128 scaled = static_cast<__int128>(v - lmin) * (pmax - pmin) / (lmax - lmin);
    value = static_cast<int32_t>(scaled + pmin);
    return HidStatus::Success;
}

} // namespace kx::hid
