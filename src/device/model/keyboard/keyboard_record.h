// The keyboard's onboard profile record (64 bytes) and the program's light
// state and system options: what a record read from the device means, and
// which bytes the program rewrites before sending a record back. Bytes the
// program does not interpret travel back as they were read.
#pragma once

#include "profile/default_light_names.h"
#include "profile/light_setting.h"
#include "profile/system_settings.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace kx::model {

inline constexpr std::size_t kRecordSize = 64;
using KeyboardRecord = std::array<std::uint8_t, kRecordSize>;

namespace record {
inline constexpr std::size_t kIndex = 0;
inline constexpr std::size_t kMode = 1;
inline constexpr std::size_t kBrightness = 2;
inline constexpr std::size_t kSpeed = 3; // 4 - speed
inline constexpr std::size_t kDirection = 4;
inline constexpr std::size_t kMulticolor = 5;
inline constexpr std::size_t kRed = 6;
inline constexpr std::size_t kGreen = 7;
inline constexpr std::size_t kBlue = 8;
inline constexpr std::size_t kAlwaysZero = 16;
inline constexpr std::size_t kProfileEventByte = 17; // set by onboard profile events
inline constexpr std::size_t kSecondMode = 18;
inline constexpr std::size_t kWinLock = 22;
inline constexpr std::size_t kSleepLow = 34;
inline constexpr std::size_t kSleepHigh = 35;
inline constexpr std::size_t kCustomGroup = 47;
inline constexpr std::size_t kKey6 = 54;
inline constexpr std::size_t kPollingRate = 56;
inline constexpr std::size_t kPollingRate24G = 57;
inline constexpr std::size_t kWFlag = 58;
} // namespace record

// The mode byte a record carries for the music modes, which the device
// cannot render itself; reading it back keeps the program's mode.
inline constexpr std::uint8_t kProgramDrivenMode = 0xFE;

// Sleep index 0..4 as seconds on the device; 4 is "never".
inline constexpr std::array<std::uint16_t, 5> kSleepSeconds = {60, 180, 300, 1800, 0xFFFF};
std::uint16_t SleepIndexFromSeconds(std::uint16_t seconds);

struct RecordReading {
    std::uint8_t profileIndex = 0;
    LightSetting light;
    bool modeKept = false; // the record said 0xFE
    KeyboardSystemSettings system;
};

// What a record read from the device means. The mode byte becomes the first
// mode index with that device value, or stays as read when none has it; the
// fields the record does not carry come from the current state.
RecordReading ReadRecord(const KeyboardRecord& rec, const std::vector<LightModeEntry>& modes,
                         const LightSetting& currentLight,
                         const KeyboardSystemSettings& currentSystem);

// Rewrites the program's bytes of a kept record. A mode index outside the mode
// list and a sleep index outside 0..4 leave their bytes as they were.
void WriteRecord(KeyboardRecord& rec, std::uint8_t byte0, const LightSetting& light,
                 const std::vector<LightModeEntry>& modes, const KeyboardSystemSettings& system);

} // namespace kx::model
