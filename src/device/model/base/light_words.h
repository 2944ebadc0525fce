// The light and music-light settings as the device operations carry them:
// 32-bit words filled in record order, low byte first.
#pragma once

#include "profile/light_setting.h"

#include <array>
#include <cstdint>

namespace kx::model {

struct LightWords {
    std::uint32_t w0 = 0, w1 = 0, w2 = 0;
    std::uint16_t w3 = 0;
};

LightWords WordsOf(const LightSetting& light);
std::array<int, 3> AudioWords(const AudioLightSetting& audio);
AudioLightSetting AudioFromWords(int w0, int w1, int w2);

} // namespace kx::model
