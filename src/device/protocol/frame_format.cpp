#include "device/protocol/frame_format.h"

#include "device/protocol/protocol_defs.h"

namespace kx::proto {

std::string FormatHexLine(const uint8_t* b) {
    static constexpr char kDigits[] = "0123456789abcdef";
    std::string line;
    line.reserve(32 * 3 + 8);
    for (int i = 0; i < 32; ++i) {
        if (i > 0) {
            // Three spaces after each of the first three groups of four, two after the rest.
            const bool groupEnd = i % 4 == 0;
            line.append(groupEnd ? (i <= 12 ? "   " : "  ") : " ");
        }
        line.push_back(kDigits[b[i] >> 4]);
        line.push_back(kDigits[b[i] & 0x0F]);
    }
    return line;
}

std::array<std::string, 2> FormatFrame(const uint8_t* frame) {
    return {FormatHexLine(frame), FormatHexLine(frame + kFrameSize / 2)};
}

} // namespace kx::proto
