// The fixed tables and small rules the preview and the pages share.
#include "device/model/base/counter_step.h"
#include "device/model/base/function_tab.h"
#include "device/model/base/preview_schedule.h"
#include "device/model/base/preview_tables.h"
#include "device/model/base/reactive_fade.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

namespace kx::model {
namespace {

TEST(HueWheel, PassesThroughTheMeasuredColours) {
    struct Case {
        int index;
        Rgb color;
    };
    // The wheel falls into three parts of 64 entries, and each ends on a pure colour: green at 63,
    // blue at 127, red at 191. Entry 255 is 255 - 192 = 63 again, hence pure green.
    const Case cases[] = {
        {0, {255, 1, 0}},    {8, {255, 26, 0}},   {16, {255, 81, 0}},   {24, {255, 164, 0}},
        {32, {248, 255, 0}}, {40, {146, 255, 0}}, {48, {69, 255, 0}},   {56, {20, 255, 0}},
        {64, {0, 255, 1}},   {80, {0, 255, 81}},  {96, {0, 248, 255}},  {112, {0, 69, 255}},
        {128, {1, 0, 255}},  {144, {81, 0, 255}}, {160, {255, 0, 248}}, {176, {255, 0, 69}},
        {191, {255, 0, 0}},  {192, {255, 1, 0}},  {255, {0, 255, 0}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(HueWheel()[c.index], c.color) << "entry " << c.index;
}

TEST(HueWheel, OneChannelFullAndOneDarkEverywhere) {
    for (int i = 0; i < 192; ++i) {
        const Rgb c = HueWheel()[i];
        EXPECT_EQ(std::max({c.red, c.green, c.blue}), 255) << i;
        EXPECT_EQ(std::min({c.red, c.green, c.blue}), 0) << i;
    }
    // The last 64 entries repeat the first 64, so an index of any byte value finds a colour.
    for (int i = 192; i < 256; ++i)
        EXPECT_EQ(HueWheel()[i], HueWheel()[i - 192]) << i;
}

TEST(BreathCurve, RisesToFullAndFallsBackMirrored) {
    const auto& b = BreathCurve();
    EXPECT_EQ(b[0], 0);
    EXPECT_EQ(b[10], 10);
    EXPECT_EQ(b[11], 12);
    EXPECT_EQ(b[63], 255);
    EXPECT_EQ(b[64], 255);
    EXPECT_EQ(b[127], 0);
    // With 128 entries the mirror of i is 127 - i. The top is therefore two entries wide, 63 and
    // 64, and both ends are 0.
    for (int i = 0; i < 64; ++i)
        EXPECT_EQ(b[i], b[127 - i]);
    EXPECT_EQ(BreathLevel(200), 0) << "outside the curve";
}

// The three arrays belong together by index. Levels 5 and 255 lie outside 0..4 and get what level
// 0 gets: alpha 0 and the slowest period, 1600.
TEST(LevelTables, BrightnessAndFlashByLevelAndOutOfRange) {
    const std::uint8_t alpha[] = {0, 80, 135, 195, 255, 0, 0};
    const std::uint32_t flash[] = {1600, 1200, 800, 400, 200, 1600, 1600};
    const std::uint8_t level[] = {0, 1, 2, 3, 4, 5, 255};
    for (int i = 0; i < 7; ++i) {
        EXPECT_EQ(BrightnessAlpha(level[i]), alpha[i]) << int(level[i]);
        EXPECT_EQ(FlashPeriodMs(level[i]), flash[i]) << int(level[i]);
    }
    EXPECT_EQ(PaletteColor(0), (Rgb{0, 255, 180}));
    EXPECT_EQ(PaletteColor(3), (Rgb{255, 0, 0}));
    // An index past the four colours falls back to entry 0; it does not wrap, which would turn 9
    // into 1.
    EXPECT_EQ(PaletteColor(9), (Rgb{0, 255, 180}));
}

TEST(CounterStep, ForwardWrapsToZeroBackwardToLimitMinusAmount) {
    struct Case {
        std::uint8_t direction, limit, value, amount, expected;
    };
    // Forward, reaching the limit gives 0 and drops the remainder: 185 + 7 = 192 becomes 0, while
    // 180 + 9 = 189 stays. Backward, a value smaller than the amount becomes limit - amount, so 1
    // - 2 under 192 gives 190. A value already beyond the limit is brought back the same way, 200
    // under 128 to 127. A direction other than 0, such as 7, counts as forward.
    const Case cases[] = {
        {1, 128, 0, 1, 1},     {1, 128, 126, 1, 127}, {1, 128, 127, 1, 0}, {1, 192, 190, 2, 0},
        {1, 192, 185, 7, 0},   {1, 192, 180, 9, 189}, {0, 128, 0, 1, 127}, {0, 128, 5, 1, 4},
        {0, 192, 1, 2, 190},   {0, 192, 0, 9, 183},   {7, 96, 95, 1, 0},   {1, 255, 254, 1, 0},
        {0, 128, 200, 1, 127},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Step(c.direction, c.limit, c.value, c.amount), c.expected)
            << int(c.direction) << " " << int(c.limit) << " " << int(c.value) << " "
            << int(c.amount);
}

TEST(FadeKey, Mode11FromHundredFifty) {
    std::vector<int> seen;
    std::uint8_t v = 150;
    // The loop ends only at 0, so each step has to lower the level by at least one.
    while (v != 0) {
        v = FadeLevel(v, 11);
        seen.push_back(v);
    }
    const std::vector<int> start = {105, 75, 55, 45, 35, 25, 20, 15, 14, 13};
    ASSERT_GE(seen.size(), start.size());
    EXPECT_EQ(std::vector<int>(seen.begin(), seen.begin() + start.size()), start);
    EXPECT_EQ(seen.size(), 8u + 15u) << "after 15, one per step down to 0";
}

TEST(FadeKey, StepByModeAndLevel) {
    struct Case {
        int mode;
        std::uint8_t level, expected;
    };
    // The drop depends on the mode and on the band the level is in. In mode 0, level 32 loses 15
    // and gives 17, but 31 loses only 8 and gives 23. At 16 the drop is one per step. Mode 99 has
    // no bands of its own and fades like mode 0, 17 to 9.
    const Case cases[] = {
        {0, 0, 0},     {0, 255, 215}, {0, 144, 104}, {0, 143, 103}, {0, 63, 48},   {0, 32, 17},
        {0, 31, 23},   {0, 17, 9},    {0, 16, 15},   {0, 1, 0},     {11, 144, 99}, {11, 128, 88},
        {11, 112, 77}, {11, 80, 55},  {11, 64, 44},  {11, 17, 12},  {29, 130, 95}, {29, 100, 75},
        {29, 70, 60},  {29, 40, 35},  {29, 20, 18},  {29, 16, 15},  {10, 40, 30},  {21, 63, 53},
        {6, 144, 104}, {99, 17, 9},
    };
    for (const Case& c : cases)
        EXPECT_EQ(FadeLevel(c.level, c.mode), c.expected)
            << "mode " << c.mode << " level " << int(c.level);
}

// The ring has 23 places, numbered here from 1 so that each value shows where it came from.
// Direction 1 moves the last value to the front, and 0 moves the first value to the end.
TEST(PatternRing, RotatesOnePlaceEitherWay) {
    PatternRing ring{};
    for (std::size_t i = 0; i < ring.size(); ++i)
        ring[i] = static_cast<std::uint8_t>(i + 1);
    PatternRing up = ring;
    RotateRing(up, 1);
    EXPECT_EQ(up[0], 23);
    EXPECT_EQ(up[1], 1);
    EXPECT_EQ(up[22], 22);
    PatternRing down = ring;
    RotateRing(down, 0);
    EXPECT_EQ(down[0], 2);
    EXPECT_EQ(down[22], 1);
    // A direction of 5 turns the same way as 1, so it undoes the turn made with 0.
    RotateRing(down, 5);
    EXPECT_EQ(down, ring);
}

TEST(FunctionTab, PagesByValueAndDeviceType) {
    struct Case {
        int value;
        std::uint16_t type;
        FunctionTabPages pages;
    };
    // The first page is for the function switch and the second for the key function switch; no
    // second page means that switch keeps its page. Value 4 is the one that depends on the device
    // type here: page 3 alone on types 1 and 2, but pages 0 and 2 on types 3 and 7. Values without
    // a rule, such as 9 or -1, give 0 and 0.
    const Case cases[] = {
        {2, 1, {0, 1}},
        {6, 3, {0, 1}},
        {3, 2, {1, std::nullopt}},
        {8, 1, {1, std::nullopt}},
        {4, 1, {3, std::nullopt}},
        {4, 2, {3, std::nullopt}},
        {4, 3, {0, 2}},
        {4, 7, {0, 2}},
        {7, 1, {0, 2}},
        {5, 1, {2, std::nullopt}},
        {1, 1, {0, 0}},
        {0, 2, {0, 0}},
        {9, 1, {0, 0}},
        {-1, 3, {0, 0}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(FunctionTabFor(c.value, c.type), c.pages) << c.value << " on type " << c.type;
}

TEST(StepThreshold, TicksByModeAndSpeed) {
    struct Case {
        std::uint8_t mode, speed;
        int ticks;
    };
    // Most modes here follow the speed, 10, 8, 5, 3 and 1 ticks for speeds 0 to 4. Modes 16, 18,
    // 29 and 30 have values of their own. An unknown mode such as 200 uses the speed row, and
    // speed 9 is treated as speed 0.
    const Case cases[] = {
        {1, 0, 10}, {1, 1, 8},  {1, 2, 5},   {1, 3, 3},  {1, 4, 1},  {16, 0, 3},
        {18, 4, 3}, {29, 0, 2}, {29, 4, 2},  {30, 0, 1}, {30, 1, 0}, {30, 4, 0},
        {26, 2, 5}, {27, 4, 1}, {200, 3, 3}, {1, 9, 10},
    };
    for (const Case& c : cases)
        EXPECT_EQ(StepThreshold(c.mode, c.speed), c.ticks) << int(c.mode) << " " << int(c.speed);
}

} // namespace
} // namespace kx::model
