// Combo drop lists and menus on a real-sized screen: the list opens where the
// screen has room for it and never leaves the screen's available area, scrolls
// to its last item by the wheel, the arrow keys and its bar, offers only the
// items that are shown, and the combo draws its drop-down mark. Disabled
// controls keep showing their state. Lists are opened by clicks on the combo.
#include "support/drop_list_check.h"
#include "support/offscreen_screen.h"
#include "ui_test_support.h"

#include <QLineEdit>
#include <QMenu>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace kx::ui::test {
namespace {

using kx::test::ArrowToTheEnd;
using kx::test::DragBarToTheEnd;
using kx::test::OffersOnlyShownItems;
using kx::test::OffscreenScreen;
using kx::test::OpenByClick;
using kx::test::PressKey;
using kx::test::ScreenAreaOf;
using kx::test::WheelToTheEnd;

// A window of the given size holding one combo of `items` items near its top
// and one near its bottom.
QString ComboLayout(int items, const QString& hidden = QString()) {
    QString list;
    for (int i = 0; i < items; ++i) {
        const bool hide = hidden.split(u',').contains(QString::number(i));
        list += QStringLiteral("<ListLabelElement name=\"item_%1\" text=\"item %1\"%2/>")
                    .arg(i)
                    .arg(hide ? QStringLiteral(" visible=\"false\"") : QString());
    }
    const QString look = QStringLiteral(
        "height=\"26\" itemheight=\"26\" dropboxsize=\"180,300\" textcolor=\"#FFE6E9EF\" "
        "textpadding=\"8,0,20,0\" bkcolor=\"#FF1B1F28\" itemtextcolor=\"#FFC9CFDA\"");
    return QStringLiteral("<Window><VerticalLayout name=\"root\" inset=\"10,10,10,10\">"
                          "<Combo name=\"top_combo\" %1>%2</Combo>"
                          "<Control/>"
                          "<Combo name=\"bottom_combo\" %1>%2</Combo>"
                          "</VerticalLayout></Window>")
        .arg(look, list);
}

struct ComboWindow : BuiltWindow {
    ComboWindow(CResourceContext* ctx, const QString& layout, QSize size)
        : BuiltWindow(ctx, layout) {
        host.resize(size);
        host.show();
        Settle();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&host));
        Settle();
    }
    CComboUI* Combo(const char* name) { return pm.Find<CComboUI>(QString::fromLatin1(name)); }
    // The window's top-left corner on the screen.
    void MoveTo(QPoint at) {
        host.move(at);
        Settle();
    }
};

class DropListTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (!m_screen.Ok())
            GTEST_SKIP() << "the offscreen platform's screen cannot be set here";
        m_area = QGuiApplication::primaryScreen()->availableGeometry();
    }
    void TearDown() override {
        // A list left open by a failed check goes with it.
        while (QWidget* popup = QApplication::activePopupWidget())
            popup->close();
    }
    OffscreenScreen m_screen{1366, 768};
    QRect m_area;
    std::unique_ptr<CResourceContext> m_ctx = FixtureContext();
};

TEST_F(DropListTest, OpensBelowWhereThereIsRoomAndAboveNearTheScreensBottom) {
    for (QSize size : {QSize(1000, 640), QSize(1300, 740)}) {
        ComboWindow w(m_ctx.get(), ComboLayout(31), size);
        const std::string at = std::to_string(size.width()) + "x" + std::to_string(size.height());
        // At the top of the screen both lists open below their combo.
        w.MoveTo(m_area.topLeft());
        for (const char* name : {"top_combo", "bottom_combo"}) {
            CComboUI* combo = w.Combo(name);
            ASSERT_TRUE(OpenByClick(combo)) << at;
            const QRect face(combo->mapToGlobal(QPoint(0, 0)), combo->size());
            const QRect list = combo->GetDropBox()->geometry();
            if (std::string(name) == "top_combo") {
                EXPECT_EQ(list.top(), face.bottom() + 1) << at << " " << name;
                EXPECT_EQ(list.height(), 26 * 11 + 2) << "the layout's height in whole rows";
            } else {
                // The bottom combo of a tall window has more room above it.
                EXPECT_TRUE(list.bottom() == face.top() - 1 || list.top() == face.bottom() + 1)
                    << at << " " << name << ": the list is not beside its combo";
            }
            combo->ShowDropDown(false);
        }
        // The window's bottom on the screen's bottom: the lower list opens above.
        w.MoveTo(QPoint(m_area.left() + 100, m_area.bottom() - size.height() + 1));
        CComboUI* combo = w.Combo("bottom_combo");
        ASSERT_TRUE(OpenByClick(combo)) << at;
        const QRect face(combo->mapToGlobal(QPoint(0, 0)), combo->size());
        EXPECT_EQ(combo->GetDropBox()->geometry().bottom(), face.top() - 1) << at;
        combo->ShowDropDown(false);
        // Part of the window below the screen: the list still lies on it.
        w.MoveTo(QPoint(m_area.right() - size.width() / 2, m_area.bottom() - 20));
        ASSERT_TRUE(OpenByClick(w.Combo("top_combo"))) << at;
        w.Combo("top_combo")->ShowDropDown(false);
    }
}

TEST_F(DropListTest, AListTallerThanTheRoomScrollsToItsLastItem) {
    // 80 rows at the bottom of a small window near the screen's bottom.
    ComboWindow w(m_ctx.get(), ComboLayout(80).replace("180,300", "180,3000"), QSize(400, 300));
    w.MoveTo(QPoint(m_area.left() + 200, m_area.bottom() - 300));
    CComboUI* combo = w.Combo("bottom_combo");
    ASSERT_TRUE(OpenByClick(combo));
    CComboDropBox* drop = combo->GetDropBox();
    EXPECT_LT(drop->height(), 80 * 26) << "the list is cut to the room it has";
    EXPECT_GT(drop->GetScrollRange(), 0);
    EXPECT_FALSE(drop->ScrollBarRect().isEmpty()) << "a list that scrolls shows its bar";
    EXPECT_TRUE(WheelToTheEnd(combo));
    EXPECT_TRUE(DragBarToTheEnd(combo));
    EXPECT_TRUE(ArrowToTheEnd(combo));
    // Enter takes the item the keys reached: the last one.
    PressKey(combo, Qt::Key_Return);
    EXPECT_FALSE(combo->IsDropped());
    EXPECT_EQ(combo->GetCurSel(), 79);
    EXPECT_EQ(w.recorder.Count(QStringLiteral("itemselect"), QStringLiteral("bottom_combo")), 1);
    // Opened again it shows the selected item.
    ASSERT_TRUE(OpenByClick(combo));
    EXPECT_TRUE(kx::test::LastRowInView(combo));
}

TEST_F(DropListTest, AClickOnTheBarScrollsAndTakesNothing) {
    ComboWindow w(m_ctx.get(), ComboLayout(40), QSize(400, 300));
    w.MoveTo(m_area.topLeft());
    CComboUI* combo = w.Combo("top_combo");
    ASSERT_TRUE(OpenByClick(combo));
    CComboDropBox* drop = combo->GetDropBox();
    const QRect bar = drop->ScrollBarRect();
    ASSERT_FALSE(bar.isEmpty());
    QTest::mouseClick(drop, Qt::LeftButton, {}, QPoint(bar.center().x(), bar.bottom() - 2));
    EXPECT_TRUE(combo->IsDropped()) << "a click on the bar keeps the list open";
    EXPECT_GT(drop->GetScrollPos(), 0) << "a click under the thumb turns a page";
    EXPECT_EQ(combo->GetCurSel(), -1);
    EXPECT_EQ(w.recorder.Count(QStringLiteral("itemselect")), 0);
}

TEST_F(DropListTest, HiddenItemsAreNotOfferedNorReachedByKeys) {
    ComboWindow w(m_ctx.get(), ComboLayout(8, QStringLiteral("0,3,7")), QSize(400, 300));
    w.MoveTo(m_area.topLeft());
    CComboUI* combo = w.Combo("top_combo");
    ASSERT_TRUE(OpenByClick(combo));
    EXPECT_TRUE(OffersOnlyShownItems(combo));
    EXPECT_EQ(combo->GetDropBox()->height(), 5 * 26 + 2) << "a row for each shown item only";
    EXPECT_TRUE(ArrowToTheEnd(combo));
    PressKey(combo, Qt::Key_End);
    EXPECT_EQ(combo->GetDropBox()->HotItem(), 6) << "End stops at the last shown item";
    PressKey(combo, Qt::Key_Home);
    EXPECT_EQ(combo->GetDropBox()->HotItem(), 1) << "Home stops at the first shown item";
    PressKey(combo, Qt::Key_Escape);
    EXPECT_FALSE(combo->IsDropped());
    EXPECT_EQ(combo->GetCurSel(), -1) << "Escape takes nothing";

    // The closed combo's keys step over hidden items as well.
    combo->SetFocus();
    QTest::keyClick(combo, Qt::Key_Down);
    EXPECT_EQ(combo->GetCurSel(), 1);
    QTest::keyClick(combo, Qt::Key_Down);
    QTest::keyClick(combo, Qt::Key_Down);
    EXPECT_EQ(combo->GetCurSel(), 4);
    QTest::keyClick(combo, Qt::Key_End);
    EXPECT_EQ(combo->GetCurSel(), 6);
    QTest::keyClick(combo, Qt::Key_Down);
    EXPECT_EQ(combo->GetCurSel(), 6) << "nothing after the last shown item";
    QTest::keyClick(combo, Qt::Key_Home);
    QTest::keyClick(combo, Qt::Key_Up);
    EXPECT_EQ(combo->GetCurSel(), 1) << "nothing before the first shown item";
    // Code still selects by index, hidden items included.
    EXPECT_TRUE(combo->SelectItem(3, false));
    EXPECT_EQ(combo->GetText(), QStringLiteral("item 3"));
    QTest::keyClick(combo, Qt::Key_Down);
    EXPECT_EQ(combo->GetCurSel(), 4);

    // An item hidden while the list is open leaves it at once.
    ASSERT_TRUE(OpenByClick(combo));
    combo->GetItemAt(5)->SetVisible(false);
    EXPECT_TRUE(OffersOnlyShownItems(combo));
    // A combo with nothing to offer does not open.
    combo->ShowDropDown(false);
    for (int i = 0; i < combo->GetCount(); ++i)
        combo->GetItemAt(i)->SetVisible(false);
    EXPECT_TRUE(kx::test::ClickLikeAUser(combo));
    EXPECT_FALSE(combo->IsDropped());
}

TEST_F(DropListTest, FitsTheScreenAtOneAndAHalfScale) {
    ComboWindow w(m_ctx.get(), ComboLayout(31), QSize(600, 400));
    w.pm.SetDPI(144);
    w.Settle();
    w.MoveTo(QPoint(m_area.left(), m_area.bottom() - 400));
    for (const char* name : {"top_combo", "bottom_combo"}) {
        CComboUI* combo = w.Combo(name);
        ASSERT_TRUE(OpenByClick(combo)) << name;
        EXPECT_EQ(combo->GetDropBox()->RowRect(combo->GetDropBox()->Items().front()).height(), 39);
        EXPECT_TRUE(WheelToTheEnd(combo)) << name;
        combo->ShowDropDown(false);
    }
}

// The placement on a work area smaller than the screen (panels at the top and
// the bottom): the list never covers them, whatever the combo's place.
TEST(DropListPlacement, StaysOnTheWorkArea) {
    const QRect area(0, 32, 1366, 700); // a 32 px panel above, 36 px below on 1366 x 768
    const int row = 26, max = 300, width = 180;
    const int cut = 11 * row + 2; // the most whole rows of max, with the border
    struct Case {
        const char* what;
        QRect face;
        int rows;
        QRect expected;
    } cases[] = {
        {"room below", QRect(100, 100, 150, 26), 31, QRect(100, 126, 180, cut)},
        {"few rows", QRect(100, 100, 150, 26), 3, QRect(100, 126, 180, 3 * row + 2)},
        {"over the bottom panel", QRect(100, 700, 150, 26), 31, QRect(100, 700 - cut, 180, cut)},
        {"half under the top panel", QRect(100, 20, 150, 26), 31, QRect(100, 46, 180, cut)},
        {"past the right edge", QRect(1300, 100, 150, 26), 3, QRect(1186, 126, 180, 80)},
        {"below the work area", QRect(100, 760, 150, 26), 31, QRect(100, 732 - cut, 180, cut)},
        {"little room either side", QRect(100, 32 + 150, 150, 400), 31,
         // 150 px above, 150 below: below, cut to its five whole rows
         QRect(100, 582, 180, 5 * row + 2)},
    };
    for (const Case& c : cases) {
        const QRect r = CComboUI::PlaceList(c.face, area, c.rows, row, max, width);
        EXPECT_EQ(r, c.expected) << c.what << ": " << r.x() << "," << r.y() << " " << r.width()
                                 << "x" << r.height();
        EXPECT_TRUE(area.contains(r)) << c.what;
    }
}

// The combo's face: a mark in its text colour at its right end, whether it
// holds items or not, and the text stops before it.
int PixelsNear(const QImage& image, const QRect& area, QColor colour) {
    int n = 0;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x) {
            const QColor c = image.pixelColor(x, y);
            n += std::abs(c.red() - colour.red()) + std::abs(c.green() - colour.green()) +
                     std::abs(c.blue() - colour.blue()) <
                 90;
        }
    return n;
}

TEST(ComboFace, DrawsItsDropDownMark) {
    auto ctx = FixtureContext();
    BuiltWindow w(ctx.get(),
                  QStringLiteral("<Window><VerticalLayout>"
                                 "<Combo name=\"combo\" height=\"26\" textcolor=\"#FFFFFFFF\" "
                                 "bkcolor=\"#FF000000\"/>"
                                 "<Label name=\"label\" height=\"26\" textcolor=\"#FFFFFFFF\" "
                                 "bkcolor=\"#FF000000\"/>"
                                 "</VerticalLayout></Window>"));
    w.host.show();
    w.Settle();
    auto* combo = w.pm.Find<CComboUI>(QStringLiteral("combo"));
    auto* label = w.pm.Find<CLabelUI>(QStringLiteral("label"));
    ASSERT_TRUE(combo && label);
    const QRect mark = combo->GetArrowRect();
    ASSERT_FALSE(mark.isEmpty());
    EXPECT_EQ(mark.right(), combo->width() - 1);
    const QImage empty = combo->grab().toImage();
    EXPECT_GT(PixelsNear(empty, mark, Qt::white), 6) << "no mark on an empty combo";
    EXPECT_EQ(PixelsNear(label->grab().toImage(), mark, Qt::white), 0) << "the label draws one";
    // A long selected text stops before the mark.
    combo->AddString(QString(200, u'W'));
    combo->SelectItem(0, false);
    const QImage full = combo->grab().toImage();
    EXPECT_EQ(full.copy(mark), empty.copy(mark));
    // Disabled, the mark takes the disabled colour.
    combo->SetEnabled(false);
    EXPECT_NE(combo->grab().toImage().copy(mark), empty.copy(mark));
}

// Disabled controls keep showing what they hold, and look disabled.
struct StateSkin {
    StateSkin() {
        QImage on(16, 16, QImage::Format_ARGB32), off(16, 16, QImage::Format_ARGB32);
        on.fill(Qt::red);
        off.fill(Qt::blue);
        on.save(dir.filePath(QStringLiteral("on.png")));
        off.save(dir.filePath(QStringLiteral("off.png")));
        ctx.SetResourcePath(dir.path());
    }
    QTemporaryDir dir;
    CResourceContext ctx;
};

QColor Centre(QWidget* w) {
    const QImage shot = w->grab().toImage();
    return shot.pixelColor(shot.width() / 2, shot.height() / 2);
}

TEST(DisabledLook, ASelectedOptionStaysSelectedWhenDisabled) {
    StateSkin skin;
    BuiltWindow w(&skin.ctx, QStringLiteral("<Window><HorizontalLayout>"
                                            "<CheckBox name=\"check\" width=\"16\" height=\"16\" "
                                            "normalimage=\"off.png\" selectedimage=\"on.png\"/>"
                                            "</HorizontalLayout></Window>"));
    w.host.show();
    w.Settle();
    auto* check = w.pm.Find<COptionUI>(QStringLiteral("check"));
    ASSERT_NE(check, nullptr);
    check->Selected(true, false);
    const QColor enabledOn = Centre(check);
    EXPECT_EQ(enabledOn, QColor(Qt::red));
    check->SetEnabled(false);
    const QColor disabledOn = Centre(check);
    EXPECT_GT(disabledOn.red(), disabledOn.blue()) << "drawn as not selected";
    EXPECT_NE(disabledOn, enabledOn) << "a disabled check looks the same as an enabled one";
    check->Selected(false, false);
    const QColor disabledOff = Centre(check);
    EXPECT_GT(disabledOff.blue(), disabledOff.red());
    EXPECT_NE(disabledOff, QColor(Qt::blue));
    // Disabled through its container: the same.
    check->SetEnabled(true);
    check->Selected(true, false);
    static_cast<CControlUI*>(w.root)->SetEnabled(false);
    EXPECT_EQ(Centre(check), disabledOn);
}

TEST(DisabledLook, ColourButtonsEditsAndPalettesLookDisabledInADisabledGroup) {
    auto ctx = FixtureContext();
    BuiltWindow w(ctx.get(),
                  QStringLiteral("<Window><VerticalLayout name=\"group\">"
                                 "<Button name=\"preset\" width=\"20\" height=\"20\" "
                                 "bkcolor=\"#FFFF0000\"/>"
                                 "<Edit name=\"edit\" height=\"24\" text=\"255\" "
                                 "textcolor=\"#FFFFFFFF\" disabledtextcolor=\"#FF4A505C\"/>"
                                 "<ColorPalette name=\"palette\" height=\"60\" width=\"100\"/>"
                                 "</VerticalLayout></Window>"));
    w.host.show();
    w.Settle();
    auto* group = w.pm.FindControl(QStringLiteral("group"));
    auto* preset = w.pm.FindControl(QStringLiteral("preset"));
    auto* edit = w.pm.Find<CEditUI>(QStringLiteral("edit"));
    auto* palette = w.pm.FindControl(QStringLiteral("palette"));
    ASSERT_TRUE(group && preset && edit && palette);
    const QColor red = Centre(preset);
    const QImage paletteOn = palette->grab().toImage();
    EXPECT_EQ(edit->GetNativeEdit()->palette().color(QPalette::Text), QColor(0xFF, 0xFF, 0xFF));
    group->SetEnabled(false);
    w.Settle();
    const QColor faded = Centre(preset);
    EXPECT_NE(faded, red) << "a disabled preset looks active";
    EXPECT_GT(faded.red(), faded.green()) << "but it still shows its colour";
    EXPECT_EQ(edit->GetNativeEdit()->palette().color(QPalette::Text), QColor(0x4A, 0x50, 0x5C))
        << "a disabled edit keeps its active text colour";
    EXPECT_NE(palette->grab().toImage(), paletteOn) << "a disabled palette looks active";
    group->SetEnabled(true);
    w.Settle();
    EXPECT_EQ(Centre(preset), red);
    EXPECT_EQ(edit->GetNativeEdit()->palette().color(QPalette::Text), QColor(0xFF, 0xFF, 0xFF));
}

// Menus: inside the screen's area wherever they are asked to open, scrolling
// when taller than it, without their hidden items.
class MenuPlacementTest : public DropListTest {};

QString LongMenu(int items) {
    QString xml = QStringLiteral("<Menu itemheight=\"28\">"
                                 "<MenuElement name=\"hidden\" text=\"Hidden\" visible=\"false\"/>"
                                 "<MenuElement text=\"Nothing shown\">"
                                 "<MenuElement name=\"h2\" text=\"H2\" visible=\"false\"/>"
                                 "</MenuElement>");
    for (int i = 0; i < items; ++i)
        xml += QStringLiteral("<MenuElement name=\"m%1\" text=\"Item %1\"/>").arg(i);
    return xml + QStringLiteral("</Menu>");
}

TEST_F(MenuPlacementTest, OpensInsideTheScreensAreaAndScrollsWhenTaller) {
    ComboWindow w(m_ctx.get(), ComboLayout(1), QSize(400, 300));
    for (int items : {4, 60}) {
        const QPoint corners[] = {m_area.topLeft(), m_area.bottomRight(),
                                  QPoint(m_area.right() - 5, m_area.top() + 5),
                                  QPoint(m_area.left() + 5, m_area.bottom() - 5)};
        for (QPoint at : corners) {
            for (unsigned align :
                 {menualign::kLeft | menualign::kTop, menualign::kRight | menualign::kBottom}) {
                auto* menu = new CMenuWnd;
                ASSERT_TRUE(menu->Init(&w.pm, LongMenu(items), at, align));
                QMenu* q = menu->GetMenu();
                QCoreApplication::processEvents();
                ASSERT_TRUE(q->isVisible());
                EXPECT_TRUE(m_area.contains(q->geometry()))
                    << items << " items at " << at.x() << "," << at.y() << ": " << q->geometry().x()
                    << "," << q->geometry().y() << " " << q->width() << "x" << q->height();
                QStringList names;
                for (QAction* a : q->actions())
                    names << a->text();
                EXPECT_FALSE(names.contains(QStringLiteral("Hidden")));
                EXPECT_FALSE(names.contains(QStringLiteral("Nothing shown")));
                EXPECT_EQ(names.size(), items);
                if (items == 60) {
                    // Taller than the screen: it scrolls, and End reaches its last item.
                    EXPECT_LT(q->height(), q->sizeHint().height());
                    QTest::keyClick(q, Qt::Key_End);
                    QAction* last = q->actions().back();
                    EXPECT_EQ(q->activeAction(), last);
                    EXPECT_TRUE(q->rect().contains(q->actionGeometry(last)));
                }
                menu->DestroyMenu();
                QCoreApplication::processEvents();
            }
        }
    }
}

} // namespace
} // namespace kx::ui::test
