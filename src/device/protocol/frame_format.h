// The hex layout in which requests and replies are written to the debug
// output and the emulator's trace: 64 bytes as two lines of 32.
#pragma once

#include <array>
#include <cstdint>
#include <string>

namespace kx::proto {

// One line of 32 bytes, grouped 4-4-4-4 with three spaces, then 4-4-4-4 with two.
std::string FormatHexLine(const uint8_t* bytes32);
// Lines for bytes 0-31 and 32-63 of a 64-byte frame.
std::array<std::string, 2> FormatFrame(const uint8_t* frame64);

} // namespace kx::proto
