// The mouse pad's side of the command protocol: its onboard profile record
// (21 bytes, one per onboard profile at profile × 64), its lamps, the event
// it sends when its own profile button is pressed, and the phone kinds its
// charging surface reports in the power status block. The emulated pad is
// built from the same constants.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

namespace kx::proto::pad {

inline constexpr int kLamps = 15;

// Profile area.
inline constexpr std::size_t kRecordSize = 21;
inline constexpr std::size_t kRecordStride = 64;
inline constexpr std::size_t kRecordRead = 64; // the program reads a whole slot
inline constexpr int kProfileCount = 4;
using Record = std::array<std::uint8_t, kRecordSize>;

namespace rec {
inline constexpr std::size_t kIndex = 0; // the device's current profile
inline constexpr std::size_t kMode = 1;  // the mode list's value
inline constexpr std::size_t kBrightness = 2;
inline constexpr std::size_t kSpeed = 3; // 4 - speed
inline constexpr std::size_t kDirection = 4;
inline constexpr std::size_t kMulticolor = 5;
inline constexpr std::size_t kRed = 6;
inline constexpr std::size_t kGreen = 7;
inline constexpr std::size_t kBlue = 8;
inline constexpr std::size_t kKeptFirst = 9; // 9..20: carried back as read
} // namespace rec

// Event codes on the notification collection: the pad asks to be read again.
inline constexpr std::uint16_t kEventRefresh = 0x401;

// Power status block byte 5: the phone on the charging surface.
enum PhoneKind : std::uint8_t {
    kPhoneNone = 0,
    kPhoneIPhone = 1,
    kPhoneSamsung = 2,
    kPhoneOther = 3
};

} // namespace kx::proto::pad
