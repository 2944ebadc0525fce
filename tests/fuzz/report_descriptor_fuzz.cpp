// libFuzzer entry for the report-descriptor parser. The first two bytes give
// the descriptor length; the descriptor follows and the rest is a report.
// Every capability of an accepted descriptor is read from that report, once
// as given and once carrying the capability's own report id so the reads get
// past the id check.
#include "platform/hid/report_descriptor.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

namespace {

using namespace kx::hid;

constexpr uint32_t kUsagesPerCap = 64; // wide usage ranges would only cost time

// The reads must never trust more than `length`; an exact-size heap copy lets
// the address sanitizer see any byte past it.
struct Report {
    std::unique_ptr<uint8_t[]> bytes;
    size_t length = 0;
    Report(const uint8_t* data, size_t size, int id) : bytes(new uint8_t[size ? size : 1]) {
        length = size ? size : 1;
        bytes[0] = 0;
        if (size)
            std::memcpy(bytes.get(), data, size);
        if (id >= 0)
            bytes[0] = static_cast<uint8_t>(id);
    }
};

void Check(bool invariant) {
    if (!invariant)
        __builtin_trap();
}

void ReadButtons(const CollectionCaps& caps, ReportType type, uint16_t page, const Report& r) {
    std::vector<uint16_t> usages;
    const uint32_t most = MaxUsageListLength(caps, type, page);
    const HidStatus s = GetUsages(caps, type, page, r.bytes.get(), r.length, usages, 0xFFFFFFFF);
    Check(s != HidStatus::Success || usages.size() <= most);
    if (most > 0) // a short buffer must be cut, not overrun
        GetUsages(caps, type, page, r.bytes.get(), r.length, usages, most / 2);
}

// Scaled values must land in the physical range of some value cap of the type.
bool InSomePhysicalRange(const ReportTypeCaps& caps, int32_t scaled) {
    return std::any_of(caps.values.begin(), caps.values.end(), [scaled](const ValueCaps& v) {
        const bool none = v.physicalMin == 0 && v.physicalMax == 0;
        const int32_t lo = none ? v.logicalMin : v.physicalMin;
        const int32_t hi = none ? v.logicalMax : v.physicalMax;
        return scaled >= lo && scaled <= hi;
    });
}

void ReadValue(const CollectionCaps& caps, ReportType type, uint32_t usage, const Report& r) {
    const uint16_t page = static_cast<uint16_t>(usage >> 16);
    const uint16_t id = static_cast<uint16_t>(usage);
    uint32_t raw = 0;
    int32_t scaled = 0;
    GetUsageValue(caps, type, page, id, r.bytes.get(), r.length, raw);
    if (GetScaledUsageValue(caps, type, page, id, r.bytes.get(), r.length, scaled) ==
        HidStatus::Success)
        Check(InSomePhysicalRange(caps.of(type), scaled));
}

void ReadValues(const CollectionCaps& caps, ReportType type, const ValueCaps& v, const Report& r) {
    if (v.isRange) {
        const uint32_t last = std::min<uint32_t>(v.usageMax, v.usageMin + kUsagesPerCap);
        for (uint32_t u = v.usageMin; u <= last; ++u)
            ReadValue(caps, type, uint32_t{v.usagePage} << 16 | u, r);
        return;
    }
    const size_t n = std::min<size_t>(v.usages.size(), kUsagesPerCap);
    for (size_t i = 0; i < n; ++i)
        ReadValue(caps, type, v.usages[i], r);
}

void ReadAll(const CollectionCaps& caps, const uint8_t* data, size_t size) {
    for (int t = 0; t < kReportTypeCount; ++t) {
        const auto type = static_cast<ReportType>(t);
        for (const ButtonCaps& b : caps.of(type).buttons) {
            ReadButtons(caps, type, b.usagePage, Report(data, size, -1));
            ReadButtons(caps, type, b.usagePage, Report(data, size, b.reportId));
        }
        for (const ValueCaps& v : caps.of(type).values) {
            ReadValues(caps, type, v, Report(data, size, -1));
            ReadValues(caps, type, v, Report(data, size, v.reportId));
        }
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 2)
        return 0;
    const size_t declared = data[0] | size_t{data[1]} << 8;
    const size_t length = std::min(declared, size - 2);
    const ReportDescriptor d = ParseReportDescriptor(data + 2, length);
    Check(d.ok == d.error.empty());
    if (!d.ok)
        return 0;
    for (const CollectionCaps& caps : d.collections)
        ReadAll(caps, data + 2 + length, size - 2 - length);
    return 0;
}
