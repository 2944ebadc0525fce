// HID report descriptors the emulated devices present, one per collection.
#pragma once

#include <cstdint>
#include <vector>

namespace kx::emu::descriptors {

inline constexpr uint8_t kCommandReportId = 0x04;
inline constexpr uint8_t kEventReportId = 0x03;
inline constexpr uint8_t kHeadsetLampReportId = 0xFF;
inline constexpr uint16_t kVendorPage = 0xFF1C;
inline constexpr uint16_t kVendorUsage = 0x92;

std::vector<uint8_t> BootKeyboard();
std::vector<uint8_t> BootMouse();
std::vector<uint8_t> SystemControl(uint8_t reportId);
std::vector<uint8_t> KeyboardBitmap(uint8_t reportId);
// Consumer page, usage 1: one 16-bit usage (the device's event code) as an array item.
std::vector<uint8_t> ConsumerEvents(uint8_t reportId);
// Vendor page 0xFF1C, usage 0x92: 63 data bytes each way (64-byte reports with the id).
std::vector<uint8_t> VendorCommands(uint8_t reportId);
// Input reports of the two keyboard collections above with one key down
// (`usage` on the keyboard page; 0: every key up).
std::vector<uint8_t> BootKeyboardReport(uint8_t usage);
std::vector<uint8_t> KeyboardBitmapReport(uint8_t reportId, uint8_t usage);
// The headset's single collection: events, the command reports and the lamp reports.
std::vector<uint8_t> HeadsetCollection();

} // namespace kx::emu::descriptors
