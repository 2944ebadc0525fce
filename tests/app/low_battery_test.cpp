/*
 * Feeds series of charge readings to a LowBatteryWatch and checks which mark, if any, each reading
 * returns. An answer depends on the readings before it, so every series starts with a new watch.
 */
#include "app/low_battery.h"

#include <gtest/gtest.h>

#include <vector>

namespace kx {
namespace {

struct Reading {
    int percent;
    bool onBattery;
    int told; // the mark told, 0 none
};

struct BatteryCase {
    const char* what;
    std::vector<Reading> readings;
};

// In "again only after being above", 14 tells 15. A return to exactly 15 does not arm the mark
// again, so the next 14 is silent; 16 does, and the 14 after it tells 15 once more.
const BatteryCase kCases[] = {
    {"falling: each mark once", {{16, true, 0}, {14, true, 15}, {13, true, 0}, {4, true, 5}}},
    {"exactly at the mark", {{20, true, 0}, {15, true, 15}, {5, true, 5}, {5, true, 0}}},
    {"past both marks at once: the lower", {{30, true, 0}, {3, true, 5}, {2, true, 0}}},
    {"low from the first reading", {{10, true, 15}, {9, true, 0}}},
    {"charging tells nothing", {{16, false, 0}, {14, false, 0}, {4, false, 0}}},
    {"unplugged while low", {{12, false, 0}, {12, true, 15}}},
    {"again only after being above",
     {{14, true, 15}, {15, true, 0}, {14, true, 0}, {16, true, 0}, {14, true, 15}}},
    {"a charge that is no reading",
     {{120, true, 0}, {-1, true, 0}, {255, true, 0}, {14, true, 15}}},
};

TEST(LowBatteryWatch, TellsEachMarkOncePerFall) {
    for (const BatteryCase& c : kCases) {
        LowBatteryWatch watch;
        for (std::size_t i = 0; i < c.readings.size(); ++i) {
            const Reading& r = c.readings[i];
            EXPECT_EQ(watch.Feed(r.percent, r.onBattery), r.told) << c.what << ", reading " << i;
        }
    }
}

} // namespace
} // namespace kx
