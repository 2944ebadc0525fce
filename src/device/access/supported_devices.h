// The fixed tables of what the program can drive: the supported-device table
// (one row per collection) and the three per-family tables indexed by page.
#pragma once

#include "device/access/device_identity.h"

#include <array>
#include <cstdint>
#include <string>

namespace kx {

inline constexpr int kSupportedDeviceCount = 11;
inline constexpr int kPageCount = 4;

enum PageIndex : int { kPageMouse = 0, kPageKeyboard = 1, kPageMousePad = 2, kPageHeadset = 3 };

const std::array<DeviceIdentity, kSupportedDeviceCount>& SupportedDevices();

struct DevicePageRow {
    const char* optionLayout;
    const char* tabHeader;
    const char* powerSwitch;
    const char* family; // "mouse", "keyboard", "MousePad", "HD"
    int deviceKind;
    uint16_t vendorId;
    uint16_t productId;
    uint16_t deviceType;
    uint16_t role;
};

struct DeviceLayoutRow {
    int lightCount;
    int keyCount;
    int hasPowerView;
    int startValue;
    const char* deviceLayout;
    const char* lightConfigName;
};

struct DeviceInfoRow {
    int versionFormat;
    int keyNumber;
    int installedVersion;
    const char* vendor;
    const char* model;
    const char* name;
    const char* shortName;
    const char* version;
};

const std::array<DevicePageRow, kPageCount>& DevicePages();
const std::array<DeviceLayoutRow, kPageCount>& DeviceLayouts();
// Four rows by page index; the last describes the program itself.
inline constexpr int kProgramInfoRow = kPageCount - 1;
const std::array<DeviceInfoRow, kPageCount>& DeviceInfos();

// First supported-device row with these four values, or -1.
int SupportedRowOf(uint16_t vendorId, uint16_t productId, uint16_t deviceType, uint16_t role);
// Device page row with these four values, or -1. A receiver matches no row: callers
// look it up through its wired partner.
int PageIndexOf(uint16_t vendorId, uint16_t productId, uint16_t deviceType, uint16_t role);

} // namespace kx
