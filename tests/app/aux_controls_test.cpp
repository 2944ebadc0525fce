#include "panels/circle_progress_ui.h"
#include "panels/hand_img_button_ui.h"

#include <gtest/gtest.h>

namespace kx::panels {
namespace {

TEST(CircleProgress, SweepIsTheValuesShareOfTheRange) {
    struct Case {
        int min, max, value, degrees;
    };
    const Case cases[] = {
        {0, 100, 25, 90}, {0, 100, 0, 0},  {0, 100, 100, 360}, {50, 150, 100, 180},
        {0, 0, 5, 0},     {10, 10, 10, 0}, {100, 0, 50, 0},    {0, 3, 1, 120},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CCircleProgressUI::SweepDegrees(c.min, c.max, c.value), c.degrees)
            << c.min << ".." << c.max << " at " << c.value;
}

TEST(HandImgButton, BadgeSitsNearTheBottomRightCornerAndStartsHidden) {
    CHandImgButtonUI button;
    button.resize(100, 80);
    EXPECT_TRUE(button.IsBadgeHidden());
    EXPECT_EQ(button.BadgeRect(), QRect(70, 51, 20, 20));
    button.SetAttribute("deletenormalimage", "a.svg");
    button.SetAttribute("deletehotimage", "b.svg");
    EXPECT_EQ(button.ShownBadgeImage(), "a.svg");
}

} // namespace
} // namespace kx::panels
