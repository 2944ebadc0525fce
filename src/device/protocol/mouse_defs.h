// The mouse's side of the command protocol: the bytes of its information
// block the program reads, and its onboard profile record (71 bytes, one per
// onboard profile at profile × 128). The emulated mouse firmware is built
// from the same constants.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

namespace kx::proto::mouse {

// Information block (kInfoSize bytes; the key count and macro memory are the
// common bytes 5 and 6).
inline constexpr std::size_t kInfoSensorLow = 9;     // 16-bit sensor code
inline constexpr std::size_t kInfoDpiStep = 11;      // DPI per slider position
inline constexpr std::size_t kInfoPositionsLow = 12; // number of slider positions
inline constexpr std::size_t kInfoDpiBaseLow = 14;   // DPI at slider position 0
// The sensor whose positions above 48 step by 200 DPI.
inline constexpr std::uint16_t kSensorCoarseTop = 0x3325;

// Profile area.
inline constexpr std::size_t kRecordSize = 71;
inline constexpr std::size_t kRecordStride = 128;
inline constexpr int kProfileCount = 4;
using Record = std::array<std::uint8_t, kRecordSize>;

namespace rec {
inline constexpr std::size_t kIndex = 0; // in record 0: the current profile
inline constexpr std::size_t kMode = 1;
inline constexpr std::size_t kBrightness = 2;
inline constexpr std::size_t kSpeed = 3; // 4 - speed
inline constexpr std::size_t kDirection = 4;
inline constexpr std::size_t kMulticolor = 5;
inline constexpr std::size_t kRed = 6;
inline constexpr std::size_t kGreen = 7;
inline constexpr std::size_t kBlue = 8;
inline constexpr std::size_t kCleared = 9; // zeroed whenever the program reads a record
inline constexpr std::size_t kReportRate = 11;
inline constexpr std::size_t kActiveStage = 12;
inline constexpr std::size_t kStages = 14;
inline constexpr std::size_t kStageSize = 9;
inline constexpr int kStageCount = 5;
// Inside one stage.
inline constexpr std::size_t kStageEnabled = 0;
inline constexpr std::size_t kStageXY = 1;
inline constexpr std::size_t kStageXLow = 2;
inline constexpr std::size_t kStageYLow = 4;
inline constexpr std::size_t kStageRed = 6;
inline constexpr std::size_t kStageGreen = 7;
inline constexpr std::size_t kStageBlue = 8;
inline constexpr std::size_t kFlag = 59;
inline constexpr std::size_t kScreenWidthLow = 60;
inline constexpr std::size_t kScreenHeightLow = 62;
inline constexpr std::size_t kCorrectMinSq = 64;
inline constexpr std::size_t kCorrectPixThresh = 65;
} // namespace rec

// Event codes on the notification collections.
inline constexpr std::uint16_t kEventRefresh = 0x401;
inline constexpr std::uint16_t kEventReload = 0x402;
inline constexpr std::uint16_t kEventButton = 0x403;
inline constexpr std::uint16_t kEventProfile = 0x1000;    // + profile
inline constexpr std::uint16_t kEventProfileDpi = 0x1100; // + DPI stage × 16 + profile

} // namespace kx::proto::mouse
