/*
 * Checks the arithmetic behind screen sampling: which offsets along an axis are read, and how the
 * pixels read become a mean and a deviation per channel.
 */
#include "platform/screen/screen_grid.h"

#include <gtest/gtest.h>

namespace kx::audio {
namespace {

TEST(ScreenGrid, CentredPointsWithTenPercentMargins) {
    const std::vector<int> full = GridOffsets(1920);
    ASSERT_EQ(full.size(), 16u);
    EXPECT_EQ(full.front(), 192);
    EXPECT_EQ(full[1] - full[0], 96);
    // The margin is 192 and the step (1920 - 384) / 16 = 96, so the last offset is 192 + 15 * 96 =
    // 1632.
    EXPECT_EQ(full.back(), 1920 - 192 - 96);

    // Short lengths keep a step of 1. For 19 the margin is 1, and 17 offsets result, more than the
    // usual 16.
    struct Case {
        int length;
        std::vector<int> offsets;
    } small[] = {
        {0, {}},
        {-5, {}},
        {1, {0}},
        {3, {0, 1, 2}},
        {19, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17}},
    };
    for (const Case& c : small)
        EXPECT_EQ(GridOffsets(c.length), c.offsets) << c.length;
}

TEST(ScreenGrid, MeansAndDeviationsPerChannel) {
    const uint32_t a[] = {0x336699, 0x336699, 0x336699};
    EXPECT_EQ(ColourStatistics(a), (ScreenColours{0x33, 0x66, 0x99, 0, 0, 0}));

    // Red 0 and 255: mean 127, deviation sqrt((127^2 + 128^2) / 1) = 180.3.
    const uint32_t b[] = {0x00FF10, 0xFFFF20};
    EXPECT_EQ(ColourStatistics(b), (ScreenColours{127, 255, 0x18, 180, 0, 11}));

    // One pixel leaves n - 1 at zero, and the deviation is then 0.
    const uint32_t one[] = {0x102030};
    EXPECT_EQ(ColourStatistics(one), (ScreenColours{0x10, 0x20, 0x30, 0, 0, 0}));
    EXPECT_EQ(ColourStatistics({}), ScreenColours{});
}

} // namespace
} // namespace kx::audio
