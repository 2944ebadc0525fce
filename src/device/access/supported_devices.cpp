/*
 * Holds the constant tables that describe the supported hardware and the searches over them.
 * SupportedDevices has one row per collection, and its row numbers serve as identifiers, both in
 * the partner field and in the result of SupportedRowOf. The other three tables share the page
 * order mouse, keyboard, mouse pad, headset, so an index from PageIndexOf picks the matching row
 * in the layouts too. Each table is built on the first call and handed out by reference.
 */
#include "device/access/supported_devices.h"

namespace kx {
namespace {

constexpr uint16_t kVendor = 0x320F;
constexpr uint16_t kHeadsetVendor = 0x0C76;
// The command rows of keyboard, mouse, receivers and mouse pad use this page with kVendorUsage;
// the secondary rows, and the headset's command row, use the consumer page with usage 1.
constexpr uint16_t kVendorPage = 0xFF1C;
constexpr uint16_t kVendorUsage = 0x92;
constexpr uint16_t kConsumerPage = 0x000C;

// Every parameter is a uint16_t, so swapped arguments still compile; keep calls in the order
// vendor, product, interface, collection, type, role, page, usage, partner flag, partner row.
DeviceIdentity Row(uint16_t vid, uint16_t pid, uint16_t mi, uint16_t col, uint16_t type,
                   uint16_t role, uint16_t page, uint16_t usage, uint16_t hasPartner,
                   uint16_t partner) {
    DeviceIdentity d;
    d.vendorId = vid;
    d.productId = pid;
    d.interfaceNo = mi;
    d.collection = col;
    d.deviceType = type;
    d.role = role;
    d.usagePage = page;
    d.usage = usage;
    d.hasPartner = hasPartner;
    d.partner = partner;
    return d;
}

constexpr const char* kOptionLayout = "XML\\CustomControlXML\\DeviceOption.xml";
constexpr const char* kTabHeader = "tab_header_device";
constexpr const char* kPowerSwitch = "device_power_switch";

} // namespace

const std::array<DeviceIdentity, kSupportedDeviceCount>& SupportedDevices() {
    // The last two values of a row are the partner flag and the partner's row number in this
    // table, linking a wired device and its receiver role by role: keyboard rows 0 and 1 point to
    // 2 and 3, which point back. Inserting or moving a row therefore means renumbering partners. A
    // missing row would compile and leave a default entry at the end, so change
    // kSupportedDeviceCount together with the rows.
    static const std::array<DeviceIdentity, kSupportedDeviceCount> table = {
        Row(kVendor, 0x5055, 1, 4, kTypeKeyboard, kRoleCommand, kVendorPage, kVendorUsage, 1, 2),
        Row(kVendor, 0x5055, 1, 3, kTypeKeyboard, kRoleSecondary, kConsumerPage, 1, 1, 3),
        Row(kVendor, 0x5088, 1, 4, kTypeKeyboardReceiver, kRoleCommand, kVendorPage, kVendorUsage,
            1, 0),
        Row(kVendor, 0x5088, 1, 3, kTypeKeyboardReceiver, kRoleSecondary, kConsumerPage, 1, 1, 1),
        Row(kVendor, 0x50EF, 1, 4, kTypeMouse, kRoleCommand, kVendorPage, kVendorUsage, 1, 6),
        Row(kVendor, 0x50EF, 1, 3, kTypeMouse, kRoleSecondary, kConsumerPage, 1, 1, 7),
        Row(kVendor, 0x221D, 1, 4, kTypeMouseReceiver, kRoleCommand, kVendorPage, kVendorUsage, 1,
            4),
        Row(kVendor, 0x221D, 1, 3, kTypeMouseReceiver, kRoleSecondary, kConsumerPage, 1, 1, 5),
        Row(kVendor, 0x1004, 1, 4, kTypeMousePad, kRoleCommand, kVendorPage, kVendorUsage, 0, 0),
        Row(kVendor, 0x1004, 1, 3, kTypeMousePad, kRoleSecondary, kConsumerPage, 1, 0, 0),
        Row(kHeadsetVendor, 0x1630, 3, 0, kTypeHeadset, kRoleCommand, kConsumerPage, 1, 0, 0),
    };
    return table;
}

const std::array<DevicePageRow, kPageCount>& DevicePages() {
    // The three numbers between family and device kind are read by no operation and dropped.
    static const std::array<DevicePageRow, kPageCount> table = {{
        {kOptionLayout, kTabHeader, kPowerSwitch, "mouse", 1, kVendor, 0x50EF, kTypeMouse, 0},
        {kOptionLayout, kTabHeader, kPowerSwitch, "keyboard", 0, kVendor, 0x5055, kTypeKeyboard, 0},
        {kOptionLayout, kTabHeader, kPowerSwitch, "MousePad", 2, kVendor, 0x1004, kTypeMousePad, 0},
        {kOptionLayout, kTabHeader, kPowerSwitch, "HD", 3, kHeadsetVendor, 0x1630, kTypeHeadset, 0},
    }};
    return table;
}

const std::array<DeviceLayoutRow, kPageCount>& DeviceLayouts() {
    // Rows follow PageIndex, not the order of SupportedDevices, where the keyboard comes first;
    // the mouse is row 0 here.
    static const std::array<DeviceLayoutRow, kPageCount> table = {{
        {15, 11, 1, -1, "XML\\DeviceXml\\mousedevice.xml", "zenth_light"},
        {170, 170, 0, -1, "XML\\DeviceXml\\keyboarddevice.xml", "zenth_light"},
        {15, 0, 0, -1, "XML\\DeviceXml\\mousepaddevice.xml", "zenth_light"},
        {13, 0, 0, -1, "XML\\DeviceXml\\di6533device.xml", "zenth_light"},
    }};
    return table;
}

const std::array<DeviceInfoRow, kPageCount>& DeviceInfos() {
    static const std::array<DeviceInfoRow, kPageCount> table = {{
        {1, 1, 0, "ZENTH", "Lorien", "MS", "MS", ""},
        {1, 1, 0, "ZENTH", "Marsen", "Gaming device", "Gaming device", ""},
        {2, 1, 0, "ZENTH", "Nordel_1", "Pexa", "Pexa", ""},
        {0, 1, 0, "ZENTH", "ALL", "Gaming device", "AP", "V0102"},
    }};
    return table;
}

// Role is part of the key because a device's collections share vendor, product and type: the
// mouse's command row is 4 and its secondary row 5.
int SupportedRowOf(uint16_t vendorId, uint16_t productId, uint16_t deviceType, uint16_t role) {
    const auto& table = SupportedDevices();
    for (int i = 0; i < kSupportedDeviceCount; ++i) {
        const DeviceIdentity& r = table[i];
        if (r.vendorId == vendorId && r.productId == productId && r.deviceType == deviceType &&
            r.role == role)
            return i;
    }
    return -1;
}

// Page rows all carry role 0, so any other role gives -1; vendor 0x320F, product 0x5055,
// kTypeKeyboard and role 0 give 1.
int PageIndexOf(uint16_t vendorId, uint16_t productId, uint16_t deviceType, uint16_t role) {
    const auto& table = DevicePages();
    for (int i = 0; i < kPageCount; ++i) {
        const DevicePageRow& r = table[i];
        if (r.vendorId == vendorId && r.productId == productId && r.deviceType == deviceType &&
            r.role == role)
            return i;
    }
    return -1;
}

} // namespace kx
