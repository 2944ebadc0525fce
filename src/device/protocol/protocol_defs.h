// The 64-byte command protocol of the 0x320F peripherals: frame layout,
// command bytes, status bytes, result codes, chunk sizes, time-outs and the
// layouts of the device records. Header-only: the emulated firmware speaks
// the same protocol from these very constants.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

namespace kx::proto {

// --- Frame -----------------------------------------------------------------
inline constexpr size_t kFrameSize = 64;
inline constexpr uint8_t kReportId = 0x04;

inline constexpr size_t kOffReportId = 0;
inline constexpr size_t kOffChecksumLow = 1;
inline constexpr size_t kOffChecksumHigh = 2;
inline constexpr size_t kOffCommand = 3;
inline constexpr size_t kOffLength = 4;
inline constexpr size_t kOffOffsetLow = 5;
inline constexpr size_t kOffOffsetHigh = 6;
inline constexpr size_t kOffStatus = 7;
inline constexpr size_t kOffPayload = 8;
inline constexpr size_t kPayloadCapacity = kFrameSize - kOffPayload; // 56
// The checksum covers bytes 3 to 63.
inline constexpr size_t kChecksumFirst = kOffCommand;

using Frame = std::array<uint8_t, kFrameSize>;

// --- Commands --------------------------------------------------------------
enum Command : uint8_t {
    kCmdStartConfig = 0x01,
    kCmdEndConfig = 0x02,
    kCmdReadDeviceInfo = 0x03,
    kCmdWriteDeviceInfo = 0x04,
    kCmdReadProfileData = 0x05,
    kCmdWriteProfileData = 0x06,
    kCmdReadKeyDefaults = 0x07,
    kCmdWriteKeyMap = 0x09,
    kCmdReadCustomColors = 0x0A,
    kCmdWriteCustomColors = 0x0B,
    kCmdStreamLiveColors = 0x12,
    kCmdWriteMacroData = 0x15,
    kCmdWriteShootData = 0x17,
    kCmdReadPowerStatus = 0x1A,
    kCmdReadLedIndexes = 0x1B,
    kCmdTakeLightControl = 0x1C,
    kCmdQueryWirelessLink = 0xAA,
};

// Reply byte 3 from the receiver when its wireless device did not answer.
inline constexpr uint8_t kReceiverNoAnswer = 0xAA;
// Reply byte 8 of QueryWirelessLink while the wireless device is linked.
inline constexpr uint8_t kLinkUp = 0xFF;

// --- Status (reply byte 7) -------------------------------------------------
inline constexpr uint8_t kStatusOk = 0x00;
inline constexpr uint8_t kStatusFailed = 0xFF;
inline constexpr uint8_t kStatusRejected = 0xFE; // e.g. outside the addressed area

// --- Result codes of exchanges and commands --------------------------------
inline constexpr int kResultOk = 1;
inline constexpr int kResultNoReply = 0; // not open, or the read failed / timed out
inline constexpr int kResultWriteFailed = -1;
inline constexpr int kResultUnreachable = -101;
inline constexpr int kResultStatusFailed = -102;
inline constexpr int kResultStatusRejected = -103;
inline constexpr int kResultBadPage = -201;

// --- Links, chunks, time-outs ----------------------------------------------
inline constexpr int kLinkWired = 1;
inline constexpr int kLinkWireless = 2;
inline constexpr uint8_t kChunkWired = 56;
inline constexpr uint8_t kChunkWireless = 24;
inline constexpr uint8_t kChunkShoot = 56;
inline constexpr uint32_t kTimeoutWiredMs = 1000;
inline constexpr uint32_t kTimeoutWirelessMs = 5000;
inline constexpr uint32_t kTimeoutWirelessQuietMs = 500;
inline constexpr int kMaxReadsPerExchange = 2;
inline constexpr uint16_t kMaxBlockSize = 512;
inline constexpr uint32_t kEndConfigDelayMs = 10;
// How often and how far apart the link is asked after selecting the 2.4 GHz link.
inline constexpr int kLinkQueryAttempts = 26;
inline constexpr uint32_t kLinkQueryIntervalMs = 50;

// --- Device records ----------------------------------------------------------
inline constexpr size_t kInfoSize = 34;
inline constexpr size_t kInfoKeyCount = 5;
inline constexpr size_t kInfoMacroUnits = 6;
inline constexpr size_t kInfoLinkState = 7;
inline constexpr size_t kMacroUnitBytes = 128;

inline constexpr size_t kKeyCodeSize = 3;
inline constexpr size_t kColorSize = 3;
inline constexpr uint16_t kKeyMapPageStride = 512;
inline constexpr uint16_t kColorGroupStride = 512;

inline constexpr size_t kProfileCurrentIndex = 0; // byte 0 of the profile area
inline constexpr size_t kKeyboardProfileRecordSize = 64;
inline constexpr size_t kKeyboardProfileStride = 64;

inline constexpr size_t kPowerSize = 6;
inline constexpr size_t kPowerCharge = 0;
inline constexpr size_t kPowerState = 1;
inline constexpr size_t kPowerOnWireless = 3;
inline constexpr size_t kPowerPhoneKind = 5;
inline constexpr uint8_t kPowerStatePowered = 0;
inline constexpr uint8_t kPowerStateCharging = 1;
inline constexpr uint8_t kPowerStateBattery = 2;

// --- Frame helpers -----------------------------------------------------------
constexpr uint16_t Checksum(const uint8_t* frame) {
    uint32_t sum = 0;
    for (size_t i = kChecksumFirst; i < kFrameSize; ++i)
        sum += frame[i];
    return static_cast<uint16_t>(sum);
}

constexpr void StoreChecksum(uint8_t* frame) {
    const uint16_t sum = Checksum(frame);
    frame[kOffChecksumLow] = static_cast<uint8_t>(sum);
    frame[kOffChecksumHigh] = static_cast<uint8_t>(sum >> 8);
}

constexpr bool ChecksumMatches(const uint8_t* frame) {
    const uint16_t sum = Checksum(frame);
    return frame[kOffChecksumLow] == static_cast<uint8_t>(sum) &&
           frame[kOffChecksumHigh] == static_cast<uint8_t>(sum >> 8);
}

constexpr uint16_t FrameOffset(const uint8_t* frame) {
    return static_cast<uint16_t>(frame[kOffOffsetLow] | (frame[kOffOffsetHigh] << 8));
}

constexpr void SetFrameOffset(uint8_t* frame, uint32_t offset) {
    frame[kOffOffsetLow] = static_cast<uint8_t>(offset);
    frame[kOffOffsetHigh] = static_cast<uint8_t>(offset >> 8);
}

// Judges a reply's status byte: 1, -102 or -103.
constexpr int JudgeStatus(uint8_t status) {
    if (status == kStatusFailed)
        return kResultStatusFailed;
    if (status == kStatusRejected)
        return kResultStatusRejected;
    return kResultOk;
}

} // namespace kx::proto
