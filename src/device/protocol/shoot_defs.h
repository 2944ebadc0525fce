// The mouse's recoil patterns ("guns") on the wire: four patterns of 30
// bullets, six events each, sent with WriteShootData as one image in the
// macro memory image format (header, one block offset per pattern, blocks of
// 4-byte events). The emulated mouse keeps a shoot memory of kMemorySize
// bytes, built from the same constants.
#pragma once

#include <cstddef>
#include <cstdint>

namespace kx::proto::shoot {

inline constexpr int kGuns = 4;
inline constexpr int kBullets = 30;
inline constexpr int kEventsPerBullet = 6;
inline constexpr int kEventsPerGun = kBullets * kEventsPerBullet; // 180

// Image layout; all 16-bit fields little-endian.
inline constexpr std::uint16_t kMagic = 0x55AA;
inline constexpr std::size_t kHeaderSize = 16; // magic, length, pattern count, reserved
inline constexpr std::size_t kOffsetEntrySize = 2;
inline constexpr std::size_t kBlockHeaderSize = 4; // event count, reserved word
inline constexpr std::size_t kEventSize = 4;       // delay (2), type | 0x80 when down, button
inline constexpr std::size_t kFirstBlock = kHeaderSize + kOffsetEntrySize * kGuns; // 24

constexpr std::size_t ImageLength(std::size_t totalEvents) {
    return kFirstBlock + kBlockHeaderSize * kGuns + kEventSize * totalEvents;
}
inline constexpr std::size_t kFullImageSize = ImageLength(std::size_t{kGuns} * kEventsPerGun);
static_assert(kFullImageSize == 2920);

// The mouse's shoot memory. A pattern file may hold more events than its 30
// bullets use (foreign files); each is limited so four of them always fit the
// memory and the image's 16-bit length and offsets never wrap.
inline constexpr std::size_t kMemorySize = 4096;
inline constexpr int kMaxEventsPerGun =
    static_cast<int>((kMemorySize - ImageLength(0)) / (kEventSize * kGuns)); // 253
static_assert(ImageLength(std::size_t{kGuns} * kMaxEventsPerGun) <= kMemorySize);
static_assert(kMaxEventsPerGun >= kEventsPerGun);

// What one bullet's fields hold: its distances go out as one byte, its delay
// as 16 bits.
inline constexpr int kMaxDistance = 0xFF;
inline constexpr int kMaxDelay = 0xFFFF;

} // namespace kx::proto::shoot
