#include "app/low_battery.h"

namespace kx {

int LowBatteryWatch::Feed(int percent, bool onBattery) {
    if (percent < 0 || percent > 100)
        return 0;
    int reached = 0;
    for (std::size_t i = 0; i < kMarks.size(); ++i) {
        if (percent > kMarks[i]) {
            m_told[i] = false; // above the mark again: the next fall is told
        } else if (onBattery && !m_told[i]) {
            m_told[i] = true;
            reached = kMarks[i]; // the lowest mark passed in one step is the one told
        }
    }
    return reached;
}

} // namespace kx
