/*
 * Compares HID collection identities field by field and reads their numbers out of a device path.
 * The four path functions differ only in the tag they give to HexAfterTag.
 */
#include "device/access/device_identity.h"

#include <cstdlib>
#include <cstring>
#include <strings.h>

namespace kx {

bool operator==(const DeviceIdentity& a, const DeviceIdentity& b) {
    return a.vendorId == b.vendorId && a.productId == b.productId &&
           a.interfaceNo == b.interfaceNo && a.collection == b.collection &&
           a.deviceType == b.deviceType && a.role == b.role && a.usagePage == b.usagePage &&
           a.usage == b.usage;
}

namespace {

// The tag must be four characters long, because parsing starts at hit + 4. The first match counts:
// "vid_12ab&pid_0001" with "vid_" gives 0x12AB, as the '&' ends the number.
uint16_t HexAfterTag(const std::string& path, const char* tag) {
    const char* hit = strcasestr(path.c_str(), tag);
    if (!hit)
        return 0;
    // Like "%x": optional blanks, sign and "0x" accepted, stops at the first non-hex digit.
    return static_cast<uint16_t>(std::strtoul(hit + 4, nullptr, 16) & 0xFFFF);
}

} // namespace

uint16_t VendorIdFromPath(const std::string& path) {
    return HexAfterTag(path, "vid_");
}
uint16_t ProductIdFromPath(const std::string& path) {
    return HexAfterTag(path, "pid_");
}
uint16_t InterfaceFromPath(const std::string& path) {
    return HexAfterTag(path, "&mi_");
}
uint16_t CollectionFromPath(const std::string& path) {
    return HexAfterTag(path, "&col");
}

} // namespace kx
