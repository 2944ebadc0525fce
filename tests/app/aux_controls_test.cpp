/*
 * Checks the angle arithmetic of a progress circle and the clicks of an image button that carries
 * a small badge. The circle is tested through a static function, without a window. The button is
 * placed in a shown host widget and gets mouse events, while the window object records the
 * notifications that come back through the paint manager.
 */
#include "panels/circle_progress_ui.h"
#include "panels/hand_img_button_ui.h"
#include "ui/paint_manager.h"
#include "ui/resource_context.h"

#include <QTest>
#include <QWidget>
#include <gtest/gtest.h>

namespace kx::panels {
namespace {

// The sweep is (value - min) / (max - min) of 360 degrees: 100 in 50..150 is half, so 180. An
// empty or reversed range gives 0 and must not divide by zero.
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
    // At 100 by 80 the 20-pixel badge at (70, 51) leaves 10 pixels to the right and 9 below.
    button.resize(100, 80);
    EXPECT_TRUE(button.IsBadgeHidden());
    EXPECT_EQ(button.BadgeRect(), QRect(70, 51, 20, 20));
    button.SetAttribute("deletenormalimage", "a.svg");
    button.SetAttribute("deletehotimage", "b.svg");
    EXPECT_EQ(button.ShownBadgeImage(), "a.svg");
}

// A shown button in a window of its own, its notifications recorded.
struct BadgeWindow : ui::INotifyUI {
    ui::CResourceContext ctx;
    QWidget host;
    // Declared after the context and the host it uses, so it is destroyed before them.
    ui::CPaintManagerUI pm{&ctx};
    CHandImgButtonUI* button = new CHandImgButtonUI();
    std::vector<QString> sent;

    BadgeWindow() {
        pm.Init(&host);
        pm.AttachDialog(button);
        pm.AddNotifier(this);
        host.resize(100, 80);
        host.show();
        button->setGeometry(0, 0, 100, 80);
    }
    void Notify(ui::TNotifyUI& msg) override { sent.push_back(msg.sType); }
    std::vector<QString> ClickAt(QPoint at) {
        // Each call returns only the notifications of its own press and release.
        sent.clear();
        QTest::mousePress(button, Qt::LeftButton, {}, at);
        QTest::mouseRelease(button, Qt::LeftButton, {}, at);
        return sent;
    }
};

TEST(HandImgButton, ReleaseOnTheShownBadgeDeletesElsewhereClicks) {
    BadgeWindow w;
    const QRect badge = w.button->BadgeRect();
    const std::vector<QString> click{"click"}, remove{"click_handdelete"};
    EXPECT_EQ(w.ClickAt(badge.center()), click) << "a hidden badge is part of the button";
    w.button->SetBadgeHidden(false);
    EXPECT_EQ(w.ClickAt(badge.center()), remove);
    EXPECT_EQ(w.ClickAt(badge.topLeft()), remove) << "the badge's corner belongs to it";
    // The corner (70, 51) still belongs to the badge; one pixel up and left, (69, 50), is plain
    // button again.
    EXPECT_EQ(w.ClickAt(badge.topLeft() - QPoint(1, 1)), click);
    EXPECT_EQ(w.ClickAt(QPoint(10, 10)), click);
}

} // namespace
} // namespace kx::panels
