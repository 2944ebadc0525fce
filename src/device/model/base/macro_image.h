// The macro memory image a device plays its macros from: a header, one block
// offset per macro, then one block of 4-byte event records per macro, in the
// device's compact macro number order (the order of the used-macro list, so
// key codes and image agree). Pure: no device, files only through the library.
#pragma once

#include "device/protocol/protocol_defs.h"
#include "macro/macro_event.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <vector>

namespace kx::model {

namespace macroimage {
// All 16-bit fields are little-endian.
inline constexpr std::uint16_t kMagic = 0x55AA;
inline constexpr std::size_t kOffMagic = 0;
inline constexpr std::size_t kOffLength = 2;
inline constexpr std::size_t kOffCount = 4;
inline constexpr std::size_t kHeaderSize = 16; // bytes 6 to 15 reserved, zero
inline constexpr std::size_t kOffsetEntrySize = 2;
// A block: its event count, a reserved zero word, then the events.
inline constexpr std::size_t kBlockOffCount = 0;
inline constexpr std::size_t kBlockHeaderSize = 4;
inline constexpr std::size_t kEventSize = 4;
// The length field is 16 bits: nothing longer can be described to the device.
inline constexpr std::size_t kMaxLength = 0xFFFF;
} // namespace macroimage

// Results of a macro download besides 0 (sent, or nothing to send) and a
// positive overflow count.
inline constexpr int kMacroImageNoMemory = -1;  // the image could not be allocated
inline constexpr int kMacroDownloadFailed = -2; // the device did not take the image

using MacroEvents = std::vector<MacroEvent>;

// The events of the listed macros, in list order, from the library in
// `folder`. nullopt when "macro.config" is missing, unreadable or lists no
// macro. An index the list does not have, or a macro without a readable file,
// gives an empty macro, so the macros after it keep their numbers.
std::optional<std::vector<MacroEvents>> LoadListedMacros(const std::filesystem::path& folder,
                                                         const std::vector<int>& indexes);

// Bytes the image of these macros takes: 16 + 6 M + 4 × all events. Not
// limited to 16 bits, so an image too long to describe is seen as such.
std::size_t MacroImageLength(std::span<const MacroEvents> macros);

// Macro memory of a device: information block byte 6 × 128 bytes.
std::size_t MacroMemorySize(std::span<const std::uint8_t, proto::kInfoSize> info);

// 0 when an image of `length` bytes fits `memory` (equal fits); otherwise the
// excess in 4-byte units plus one. An image longer than the length field can
// describe never fits, whatever the memory.
int MacroImageOverflow(std::size_t length, std::size_t memory);

// The image bytes; nullopt when it cannot be described (longer than the 16-bit
// length field) or not allocated.
std::optional<std::vector<std::uint8_t>> BuildMacroImage(std::span<const MacroEvents> macros);

struct MacroImage {
    // 0: `bytes` holds the image, or is empty when there is nothing to send;
    // n > 0: does not fit, by (n - 1) 4-byte units; kMacroImageNoMemory.
    int result = 0;
    std::vector<std::uint8_t> bytes;
};

// The whole preparation of a download: the listed macros of the library in
// `folder`, checked against `memory` bytes before anything is built.
MacroImage MakeMacroImage(const std::filesystem::path& folder, const std::vector<int>& indexes,
                          std::size_t memory);

} // namespace kx::model
