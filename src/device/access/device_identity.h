// Identity of one HID collection the program can drive: a row of the
// supported-device table and an entry of the known-device list.
#pragma once

#include <cstdint>
#include <string>

namespace kx {

enum DeviceType : uint16_t {
    kTypeKeyboard = 1,
    kTypeMouse = 2,
    kTypeMousePad = 3,
    kTypeMouseReceiver = 6,
    kTypeHeadset = 7,
    kTypeKeyboardReceiver = 9,
};

inline constexpr uint16_t kRoleCommand = 0x00;
inline constexpr uint16_t kRoleSecondary = 0xFF;

struct DeviceIdentity {
    uint16_t vendorId = 0;
    uint16_t productId = 0;
    uint16_t interfaceNo = 0;
    uint16_t collection = 0;
    uint16_t deviceType = 0;
    uint16_t role = 0;
    uint16_t inUse = 0;
    uint16_t usagePage = 0;
    uint16_t usage = 0;
    uint16_t hasPartner = 0;
    uint16_t partner = 0;
    std::string path;

    bool IsFree() const { return inUse == 0 && path.empty(); }
};

// Equal in vendor, product, interface, collection, type, role, usage page and usage;
// in-use, partner fields and path do not count.
bool operator==(const DeviceIdentity& a, const DeviceIdentity& b);

// Path parsing: the hex number four characters after the case-insensitive tag
// ("vid_", "pid_", "&mi_", "&col"), low 16 bits; 0 when the tag is missing.
uint16_t VendorIdFromPath(const std::string& path);
uint16_t ProductIdFromPath(const std::string& path);
uint16_t InterfaceFromPath(const std::string& path);
uint16_t CollectionFromPath(const std::string& path);

} // namespace kx
