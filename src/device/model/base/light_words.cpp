#include "device/model/base/light_words.h"

#include <cstring>
#include <iterator>

namespace kx::model {
namespace {

std::uint32_t WordAt(const std::uint8_t* b) {
    return std::uint32_t{b[0]} | std::uint32_t{b[1]} << 8 | std::uint32_t{b[2]} << 16 |
           std::uint32_t{b[3]} << 24;
}

} // namespace

LightWords WordsOf(const LightSetting& light) {
    std::uint8_t b[sizeof(LightSetting)];
    std::memcpy(b, &light, sizeof b);
    return {WordAt(b), WordAt(b + 4), WordAt(b + 8),
            static_cast<std::uint16_t>(b[12] | b[13] << 8)};
}

std::array<int, 3> AudioWords(const AudioLightSetting& a) {
    const std::uint8_t b[] = {a.audioMode, a.bkRed,  a.bkGreen,    a.bkBlue,   a.fgRed,
                              a.fgGreen,   a.fgBlue, a.sevenColor, a.colorType};
    std::array<int, 3> words{};
    for (std::size_t i = 0; i < std::size(b); ++i)
        words[i / 4] |= static_cast<int>(std::uint32_t{b[i]} << (8 * (i % 4)));
    return words;
}

AudioLightSetting AudioFromWords(int w0, int w1, int w2) {
    const std::uint32_t words[] = {static_cast<std::uint32_t>(w0), static_cast<std::uint32_t>(w1),
                                   static_cast<std::uint32_t>(w2)};
    auto at = [&](std::size_t i) {
        return static_cast<std::uint8_t>(words[i / 4] >> (8 * (i % 4)));
    };
    return {at(0), at(1), at(2), at(3), at(4), at(5), at(6), at(7), at(8)};
}

} // namespace kx::model
