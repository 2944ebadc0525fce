// Where the layouts put their children: fixed and stretching sizes, padding,
// inset, child padding, float positions, min/max and hidden children.
#include "ui_test_support.h"

#include <gtest/gtest.h>

namespace kx::ui::test {
namespace {

// Checks layout geometry, first through a table of layouts with expected rectangles, then by
// changing live windows. Each test builds its window from inline XML, sizes and shows the host,
// and calls Settle() before it reads geometry, because positions are worked out after a change and
// not during it. The later tests repeat the change and Settle() steps on one window to see that
// its children move.
struct LayoutCase {
    const char* title;
    const char* xml;                                     // root of 200 x 100
    // QRect takes x, y, width and height, while pos in the XML gives left, top, right and bottom:
    // pos 20,30,60,45 becomes QRect(20, 30, 40, 15).
    std::vector<std::pair<const char*, QRect>> expected; // rectangles in the parent
};

class Layouts : public ::testing::TestWithParam<LayoutCase> {};

TEST_P(Layouts, PlaceChildren) {
    const LayoutCase& c = GetParam();
    auto ctx = FixtureContext();
    BuiltWindow w(ctx.get(), QString::fromLatin1(c.xml));
    // A layout that fails to build leaves no root, so the test stops here instead of reporting
    // each child as misplaced.
    ASSERT_NE(w.root, nullptr);
    w.host.resize(200, 100);
    w.host.show();
    w.Settle();
    // Only the listed children are checked, so a case can leave out a hidden control or a tab page
    // that is not showing.
    for (const auto& [name, rect] : c.expected) {
        CControlUI* control = w.pm.FindControl(QString::fromLatin1(name));
        ASSERT_NE(control, nullptr) << name;
        // geometry() is relative to the direct parent. In the fitted case 100 x 25 grows by 2 to
        // 200 x 50 and sits at y 25, but key inside it is at 20,10, its own position doubled,
        // without those 25.
        EXPECT_EQ(control->geometry(), rect) << c.title << ": " << name;
    }
}

// In the column, b gets 100 - 10 inset - 20 for a - 13 for c with its padding - 8 for two gaps =
// 49. In the row, 200 - 51 leaves 149, split into 74 and 75 so that no pixel is lost. With min and
// max, b takes its minimum of 150 and not the 160 that a leaves free. The 40 x 40 child could grow
// by 5 across but only by 2.5 down; the smaller factor wins, giving 100 x 100 centred at x 50.
INSTANTIATE_TEST_SUITE_P(
    Table, Layouts,
    ::testing::Values(
        LayoutCase{"column: fixed, stretch, fixed with padding; inset and child padding",
                   "<VerticalLayout inset='10,5,10,5' childpadding='4'>"
                   "<Control name='a' height='20'/><Control name='b'/>"
                   "<Control name='c' height='10' padding='3,2,0,1'/></VerticalLayout>",
                   {{"a", QRect(10, 5, 180, 20)},
                    {"b", QRect(10, 29, 180, 90 - 20 - 13 - 8)},
                    {"c", QRect(13, 29 + 49 + 4 + 2, 177, 10)}}},
        LayoutCase{"row: stretch children share the rest, the last takes the remainder",
                   "<HorizontalLayout><Control name='a' width='51'/><Control name='b'/>"
                   "<Control name='c'/></HorizontalLayout>",
                   {{"a", QRect(0, 0, 51, 100)},
                    {"b", QRect(51, 0, 74, 100)},
                    {"c", QRect(125, 0, 75, 100)}}},
        LayoutCase{"fixed size across the axis keeps to the top left",
                   "<VerticalLayout><Control name='a' width='30' height='10' padding='5,0,0,0'/>"
                   "</VerticalLayout>",
                   {{"a", QRect(5, 0, 30, 10)}}},
        LayoutCase{"float children sit at their position outside the flow",
                   "<HorizontalLayout><Control name='flow'/>"
                   "<Control name='f' float='true' pos='20,30,60,45'/></HorizontalLayout>",
                   {{"flow", QRect(0, 0, 200, 100)}, {"f", QRect(20, 30, 40, 15)}}},
        LayoutCase{
            "min and max bound a stretching child",
            "<HorizontalLayout><Control name='a' maxwidth='40'/><Control name='b' minwidth='150'/>"
            "</HorizontalLayout>",
            {{"a", QRect(0, 0, 40, 100)}, {"b", QRect(40, 0, 150, 100)}}},
        LayoutCase{
            "hidden children take no space",
            "<VerticalLayout><Control name='a' height='30' visible='false'/><Control name='b'/>"
            "</VerticalLayout>",
            {{"b", QRect(0, 0, 200, 100)}}},
        LayoutCase{"a fitted child takes the largest size of its proportions, centred, and "
                   "zooms what it holds",
                   "<HorizontalLayout><Container name='pic' fitsize='100,25'>"
                   "<Control name='key' float='true' pos='10,5,30,15'/></Container>"
                   "</HorizontalLayout>",
                   {{"pic", QRect(0, 25, 200, 50)}, {"key", QRect(20, 10, 40, 20)}}},
        LayoutCase{"a fitted child limited by the height",
                   "<VerticalLayout><Container name='pic' fitsize='40,40'/></VerticalLayout>",
                   {{"pic", QRect(50, 0, 100, 100)}}},
        LayoutCase{"tab pages fill the layout",
                   "<TabLayout inset='2,2,2,2'><Control name='p0'/><Control name='p1' height='10'/>"
                   "</TabLayout>",
                   {{"p0", QRect(2, 2, 196, 96)}}}));

TEST(LayoutChanges, AFittedControlZoomsItsFontsAndFollowsItsCell) {
    auto ctx = FixtureContext();
    BuiltWindow w(ctx.get(), QStringLiteral("<HorizontalLayout><Container name='pic' "
                                            "fitsize='100,50'><Label name='cap' float='true' "
                                            "pos='0,0,50,20'/></Container></HorizontalLayout>"));
    // The size is given at natural scale. The container of 100 x 50 fills 200 x 100 at a factor of
    // 2, so the label's default font, asked for with -1, comes out at 20 pixels.
    w.pm.SetDefaultFont(QStringLiteral("DejaVu Sans"), 10, false, false, false);
    w.host.resize(200, 100);
    w.host.show();
    w.Settle();
    auto* cap = w.pm.FindControl(QStringLiteral("cap"));
    EXPECT_EQ(cap->ResolveFont(-1).pixelSize(), 20);
    w.host.resize(50, 100); // narrower: the picture shrinks to half its natural size
    w.Settle();
    // The width now limits the zoom: 50 / 100 gives 0.5 and a picture of 50 x 25. Centring leaves
    // 75 / 2 = 37.5 above it, cut to 37. The label and its font halve with it, to 25 x 10 and 5
    // pixels.
    EXPECT_EQ(w.pm.FindControl(QStringLiteral("pic"))->geometry(), QRect(0, 37, 50, 25));
    EXPECT_EQ(cap->geometry(), QRect(0, 0, 25, 10));
    EXPECT_EQ(cap->ResolveFont(-1).pixelSize(), 5);
}

TEST(LayoutChanges, VisibilityAndSizeChangesReflow) {
    auto ctx = FixtureContext();
    BuiltWindow w(ctx.get(), QStringLiteral("<VerticalLayout><Control name='a' height='30'/>"
                                            "<Control name='b'/></VerticalLayout>"));
    w.host.resize(200, 100);
    w.host.show();
    w.Settle();
    CControlUI* a = w.pm.FindControl(QStringLiteral("a"));
    CControlUI* b = w.pm.FindControl(QStringLiteral("b"));
    EXPECT_EQ(b->geometry(), QRect(0, 30, 200, 70));
    // A hidden control gives up its space, so b grows from 70 to the full 100 pixels.
    a->SetVisible(false);
    w.Settle();
    EXPECT_FALSE(a->isVisible());
    EXPECT_EQ(b->geometry(), QRect(0, 0, 200, 100));
    a->SetVisible(true);
    // Two changes are made before a single Settle(), and both must show in the result: a is back
    // and takes 50, leaving 50 for b.
    a->SetFixedHeight(50);
    w.Settle();
    EXPECT_TRUE(a->isVisible());
    EXPECT_EQ(b->geometry(), QRect(0, 50, 200, 50));
    w.host.resize(300, 200);
    w.Settle();
    // A larger host goes to the stretching child: a keeps its fixed 50, and b gets 200 - 50 = 150
    // in height and the full 300 in width.
    EXPECT_EQ(b->geometry(), QRect(0, 50, 300, 150));
}

TEST(LayoutChanges, ControlsAddedLaterJoinTheFlowAndTheWindow) {
    auto ctx = FixtureContext();
    BuiltWindow w(ctx.get(), QStringLiteral("<HorizontalLayout name='row'/>"));
    w.host.resize(200, 100);
    w.host.show();
    w.Settle();
    // The root element is the layout itself, so the cast gives access to Add without a lookup by
    // name.
    auto* row = static_cast<CContainerUI*>(w.root);
    auto* added = new CButtonUI;
    // Name and width are set while the control still belongs to no window; Add must then register
    // the name and use the width in the layout.
    added->SetName(QStringLiteral("added"));
    added->SetFixedWidth(60);
    ASSERT_TRUE(row->Add(added));
    w.Settle();
    EXPECT_EQ(w.pm.FindControl(QStringLiteral("added")), added);
    EXPECT_EQ(added->GetManager(), &w.pm);
    EXPECT_TRUE(added->IsInited());
    // Qt does not show a child that is added to a parent already visible, so the container has to
    // do it.
    EXPECT_TRUE(added->isVisible());
    // The fixed width of 60 is kept along the row, while the height, which was never set, fills
    // the full 100.
    EXPECT_EQ(added->geometry(), QRect(0, 0, 60, 100));
}

} // namespace
} // namespace kx::ui::test
