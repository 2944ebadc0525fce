// The headset's side of the command protocol: its onboard profile record
// (the pad's 21-byte layout, one per profile at profile × 64), its refresh
// event, and the 17-byte lamp output reports that carry its 13 lamp levels
// outside the command set. The emulated headset is built from the same
// constants.
#pragma once

#include "device/protocol/mousepad_defs.h"

#include <array>
#include <cstddef>
#include <cstdint>

namespace kx::proto::hs {

inline constexpr int kLamps = 13;

// Profile area: the pad's record layout and stride.
inline constexpr std::size_t kRecordSize = pad::kRecordSize;
inline constexpr std::size_t kRecordStride = pad::kRecordStride;
inline constexpr int kProfileCount = 4;
namespace rec = pad::rec;

// The headset asks to be read again.
inline constexpr std::uint16_t kEventRefresh = 0x401;

// Lamp output reports: byte 0 the report id, byte 1 the bank, byte 2 the
// register, byte 3 zero, then one level per lamp of the register's range.
inline constexpr std::size_t kLampReportSize = 17;
inline constexpr std::uint8_t kLampReportId = 0xFF;
inline constexpr std::size_t kLampOffBank = 1;
inline constexpr std::size_t kLampOffRegister = 2;
inline constexpr std::size_t kLampOffLevels = 4;
inline constexpr std::uint8_t kLampLevelMax = 247;
using LampReport = std::array<std::uint8_t, kLampReportSize>;

enum class Channel : std::uint8_t { Red, Green, Blue };

struct LampReportSlot {
    std::uint8_t bank;
    std::uint8_t reg;
    Channel channel;
    std::uint8_t firstLamp;
    std::uint8_t lampCount;
};

// The twelve reports of one push, in the order they are sent.
inline constexpr std::size_t kLampReportsPerPush = 12;
inline constexpr std::array<LampReportSlot, kLampReportsPerPush> kLampReportOrder = {{
    {0x22, 0xAA, Channel::Red, 0, 7},
    {0x22, 0xAD, Channel::Red, 7, 6},
    {0x44, 0xAA, Channel::Red, 0, 7},
    {0x44, 0xAD, Channel::Red, 7, 6},
    {0x22, 0xAB, Channel::Green, 0, 7},
    {0x22, 0xAE, Channel::Green, 7, 6},
    {0x44, 0xAB, Channel::Green, 0, 7},
    {0x44, 0xAE, Channel::Green, 7, 6},
    {0x22, 0xAC, Channel::Blue, 0, 7},
    {0x22, 0xAF, Channel::Blue, 7, 6},
    {0x44, 0xAC, Channel::Blue, 0, 7},
    {0x44, 0xAF, Channel::Blue, 7, 6},
}};

// The slot a report's bank and register address; null for none.
inline constexpr const LampReportSlot* LampSlotOf(std::uint8_t bank, std::uint8_t reg) {
    for (const LampReportSlot& s : kLampReportOrder)
        if (s.bank == bank && s.reg == reg)
            return &s;
    return nullptr;
}

} // namespace kx::proto::hs
