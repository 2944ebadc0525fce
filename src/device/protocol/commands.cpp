// The seventeen commands: what differs between them is the command byte, the
// area offset, the direction and the lock; the chunker does the rest.
#include "device/protocol/report_transport.h"

#include <algorithm>
#include <chrono>
#include <cstring>
#include <thread>

namespace kx {

using namespace proto;

// Carries no payload; the reply is dropped and only the result code reaches the caller.
int CReportTransport::StartConfig() {
    Frame reply;
    return RunSingle(kCmdStartConfig, 0, 0, nullptr, 0, reply);
}

int CReportTransport::EndConfig(int /*unused*/) {
    // Gives the device a moment after the last write of the group.
    std::this_thread::sleep_for(std::chrono::milliseconds(kEndConfigDelayMs));
    Frame reply;
    return RunSingle(kCmdEndConfig, 0, 0, nullptr, 0, reply);
}

// dest must hold 34 bytes. With 24-byte wireless chunks the block takes two, 24 and 10 bytes, so
// the second can fail after the first has arrived.
int CReportTransport::ReadDeviceInfo(uint8_t* dest) {
    // Collected aside so that a failing chunk leaves the caller's copy intact.
    uint8_t block[kInfoSize] = {};
    const int result = RunTransfer(
        {kCmdReadDeviceInfo, kInfoSize, 0, ChunkSize(), LockKind::Command, false}, nullptr, block);
    if (result == kResultOk)
        std::memcpy(dest, block, kInfoSize);
    return result;
}

// The 34 bytes fit the 56-byte payload of one frame, so no chunking is needed.
int CReportTransport::WriteDeviceInfo(const uint8_t* src) {
    Frame reply;
    return RunSingle(kCmdWriteDeviceInfo, kInfoSize, 0, src, kInfoSize, reply);
}

// baseOffset picks the record: mouse profile 2 starts at 2 × 128 = 256. The data goes to dest
// without the side buffer of ReadDeviceInfo, so after a failure dest should not be relied on.
int CReportTransport::ReadProfileData(uint8_t* dest, int length, int baseOffset) {
    return RunTransfer({kCmdReadProfileData, length, static_cast<uint32_t>(baseOffset), ChunkSize(),
                        LockKind::Command, false},
                       nullptr, dest);
}

int CReportTransport::WriteProfileData(const uint8_t* src, int length, int baseOffset) {
    return RunTransfer({kCmdWriteProfileData, length, static_cast<uint32_t>(baseOffset),
                        ChunkSize(), LockKind::Command, false},
                       src, nullptr);
}

// dest must have room for BlockSize() bytes.
int CReportTransport::ReadKeyDefaults(uint8_t* dest) {
    return RunTransfer({kCmdReadKeyDefaults, BlockSize(), 0, ChunkSize(), LockKind::Command, false},
                       nullptr, dest);
}

int CReportTransport::WriteKeyMap(const uint8_t* src, int page) {
    // Only page 0 is accepted; any other returns -201 before anything is sent.
    if (page != 0)
        return kResultBadPage;
    return RunTransfer({kCmdWriteKeyMap, BlockSize(),
                        static_cast<uint32_t>(page) * kKeyMapPageStride, ChunkSize(),
                        LockKind::Command, false},
                       src, nullptr);
}

// Groups lie stride bytes apart: group 2 with a stride of 512 starts at offset 1024.
int CReportTransport::ReadCustomColors(uint8_t* dest, int length, int group, int stride) {
    return RunTransfer({kCmdReadCustomColors, length, static_cast<uint32_t>(group * stride),
                        ChunkSize(), LockKind::Command, false},
                       nullptr, dest);
}

// Takes the light lock, as StreamLiveColors does, whereas reading the same area takes the command
// lock.
int CReportTransport::WriteCustomColors(const uint8_t* src, int length, int group, int stride) {
    return RunTransfer({kCmdWriteCustomColors, length, static_cast<uint32_t>(group * stride),
                        ChunkSize(), LockKind::Light, false},
                       src, nullptr);
}

int CReportTransport::StreamLiveColors(const uint8_t* src, int length) {
    return RunTransfer({kCmdStreamLiveColors, length, 0, ChunkSize(), LockKind::Light, true}, src,
                       nullptr);
}

int CReportTransport::WriteMacroData(const uint8_t* src, int length) {
    return RunTransfer({kCmdWriteMacroData, length, 0, ChunkSize(), LockKind::Command, false}, src,
                       nullptr);
}

int CReportTransport::WriteShootData(const uint8_t* src, int length) {
    // Fixed 56-byte chunks on both links; under the command lock like every other
    // configuration write, so its request and reply stay together.
    return RunTransfer({kCmdWriteShootData, length, 0, kChunkShoot, LockKind::Command, false}, src,
                       nullptr);
}

// The length goes out as a single byte. A short reply still returns kResultOk and leaves the tail
// of dest as it was, so the caller should initialise dest.
int CReportTransport::ReadPowerStatus(uint8_t* dest, int length, int offset) {
    Frame reply;
    uint32_t received = 0;
    const int result = RunSingle(kCmdReadPowerStatus, static_cast<uint8_t>(length),
                                 static_cast<uint16_t>(offset), nullptr, 0, reply, &received);
    if (result != kResultOk)
        return result;
    // The test keeps the unsigned subtraction from wrapping when fewer than 8 bytes came back.
    const size_t carried = received > kOffPayload ? received - kOffPayload : 0;
    // A negative length counts as 0. With length 6 and 12 bytes received, 4 bytes are carried and
    // 4 are copied.
    const size_t copied = std::min(static_cast<size_t>(std::max(length, 0)), carried);
    if (copied > 0)
        std::memcpy(dest, &reply[kOffPayload], copied);
    return result;
}

// One byte per key where the key map has three, so dest needs a third of BlockSize(), rounded
// down: 512 gives 170.
int CReportTransport::ReadLedIndexes(uint8_t* dest) {
    return RunTransfer(
        {kCmdReadLedIndexes, BlockSize() / 3, 0, ChunkSize(), LockKind::Command, false}, nullptr,
        dest);
}

int CReportTransport::TakeLightControl() {
    Frame reply;
    return RunSingle(kCmdTakeLightControl, 0, 0, nullptr, 0, reply);
}

// A wired link counts as up without asking the device.
bool CReportTransport::QueryWirelessLink() {
    if (!IsWireless())
        return true;
    Frame reply;
    const int result = RunSingle(kCmdQueryWirelessLink, 0, 0, nullptr, 0, reply);
    // The result is tested first, so the link byte is judged only after a successful exchange; a
    // failed one reports the link as down.
    return result == kResultOk && reply[kOffPayload] == kLinkUp;
}

} // namespace kx
