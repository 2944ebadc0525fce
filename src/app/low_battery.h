// When a wireless device's charge calls for a notice: each time it falls to
// 15 % and again to 5 % while on its battery, once per crossing; a mark counts
// again only after the charge has been above it.
#pragma once

#include <array>

namespace kx {

class LowBatteryWatch {
public:
    static constexpr std::array<int, 2> kMarks = {15, 5};

    // The mark the charge has just reached (15 or 5), or 0 for no notice.
    // A charge outside 0-100 is no reading.
    int Feed(int percent, bool onBattery);

private:
    std::array<bool, kMarks.size()> m_told{};
};

} // namespace kx
