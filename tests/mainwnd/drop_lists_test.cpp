// Every drop list of the four device pages as a user meets it: at 1000 x 640
// on a 1366 x 768 screen and at 1500 x 960 (1.5 scale) on a 1920 x 1080 one,
// with the window near the screen's top, on its bottom and maximised, each
// combo a user can reach (every function tab; on the key tab every function
// page, chosen from the function list itself) is opened by a click and its
// list lies on the screen's available area, offers only the items the page
// shows, reaches its last item by the wheel, the arrow keys and its bar, and
// the combo draws its drop-down mark. The modes and functions a device does
// not offer are never in its lists.
#include "four_devices_fixture.h"

#include "device/model/base/corvanta_usb_device.h"
#include "panels/key_set_control_ui.h"
#include "support/drop_list_check.h"
#include "support/offscreen_screen.h"

#include <QImage>
#include <map>
#include <set>

namespace kx::test {
namespace {

using model::CCorvantaUSBDevice;

constexpr const auto& kPages = kFourPages;
constexpr const auto& kTabs = kPageTabs;

std::string PageName(int page) {
    switch (page) {
    case kPageKeyboard:
        return "keyboard";
    case kPageMouse:
        return "mouse";
    case kPageMousePad:
        return "mousepad";
    default:
        return "headset";
    }
}

// The combo's face draws a mark at its right end: pixels there well away from
// the face's own colour beside it.
bool DrawsItsMark(ui::CComboUI* combo) {
    const QImage face = combo->grab().toImage();
    const qreal ratio = face.devicePixelRatio();
    const QRect mark = combo->GetArrowRect().adjusted(3, 3, -3, -3);
    const QRect px(QPoint(qRound(mark.left() * ratio), qRound(mark.top() * ratio)),
                   QPoint(qRound(mark.right() * ratio), qRound(mark.bottom() * ratio)));
    const QColor beside = face.pixelColor(px.left(), px.center().y());
    int marked = 0;
    for (int y = px.top(); y <= px.bottom(); ++y)
        for (int x = px.left(); x <= px.right(); ++x) {
            const QColor c = face.pixelColor(x, y);
            marked += std::abs(c.red() - beside.red()) + std::abs(c.green() - beside.green()) +
                          std::abs(c.blue() - beside.blue()) >
                      150;
        }
    return marked >= 4;
}

class DropListsOnPagesTest : public FourDevicesTest {
protected:
    void SetUp() override {
        ASSERT_TRUE(ConnectAll(true)); // the keyboard with its key table, every preview running
        m_wnd->GetHWND()->show();
    }
    // Opens the combo's list by a click and walks it; `where` names the case.
    void Walk(ui::CComboUI* combo, const std::string& where) {
        const std::string at = where + " " + combo->GetName().toStdString();
        EXPECT_TRUE(DrawsItsMark(combo)) << at << ": no drop-down mark";
        const int selected = combo->GetCurSel();
        ASSERT_TRUE(OpenByClick(combo)) << at;
        EXPECT_TRUE(OffersOnlyShownItems(combo)) << at;
        EXPECT_TRUE(WheelToTheEnd(combo)) << at;
        EXPECT_TRUE(DragBarToTheEnd(combo)) << at;
        EXPECT_TRUE(ArrowToTheEnd(combo)) << at;
        PressKey(combo, Qt::Key_Escape);
        EXPECT_FALSE(combo->IsDropped()) << at;
        EXPECT_EQ(combo->GetCurSel(), selected) << at << ": walking the list chose an item";
        m_walked[where.substr(0, where.find(' '))].insert(combo->GetName());
    }
    // Every combo of the page a user can reach now, except those already walked here.
    void WalkReachable(int page, const std::string& where, std::set<QString>& done) {
        // (the combo class has no meta object of its own: found among the controls)
        for (auto* control : Device(page)->findChildren<ui::CControlUI*>()) {
            auto* combo = dynamic_cast<ui::CComboUI*>(control);
            if (!combo || done.count(combo->GetName()) || !WhyUnreachable(combo).empty() ||
                combo->OfferedItems().empty())
                continue;
            done.insert(combo->GetName());
            Walk(combo, where);
            if (::testing::Test::HasFatalFailure())
                return;
        }
    }
    // Chooses an item of an open list with the keys, as a user would.
    void ChooseByKeys(ui::CComboUI* combo, int item) {
        ASSERT_TRUE(OpenByClick(combo));
        PressKey(combo, Qt::Key_Home);
        for (int i = 0; i < combo->GetCount() && combo->GetDropBox()->HotItem() != item; ++i)
            PressKey(combo, Qt::Key_Down);
        ASSERT_EQ(combo->GetDropBox()->HotItem(), item);
        PressKey(combo, Qt::Key_Return);
        Settle();
        ASSERT_EQ(combo->GetCurSel(), item);
    }
    // A key of the picture clicked so that the assignment panel shows its editor.
    void PickAKey(int page) {
        const QString key =
            page == kPageKeyboard ? QStringLiteral("key_64") : QStringLiteral("key_3");
        ui::CControlUI* button = Control(page, key);
        ASSERT_NE(button, nullptr) << key.toStdString();
        // The picture is laid out on the event loop's next turn after the tab shows it.
        WaitUntil([button] { return WhyUnreachable(button).empty(); }, 2000);
        ASSERT_TRUE(ClickLikeAUser(button)) << PageName(page);
        Settle();
        ASSERT_TRUE(m_wnd->KeySetPanelOf(Device(page))->IsEditorShown())
            << PageName(page) << ": a clicked key shows no editor";
    }
    void WalkPage(int page, const std::string& where) {
        m_wnd->ShowEntry(m_wnd->EntryOfPage(page), true, true);
        Settle();
        std::set<QString> done;
        for (const char* tab : kTabs) {
            ui::CControlUI* option = Control(page, QString::fromLatin1(tab));
            if (!option || !WhyUnreachable(option).empty())
                continue;
            ASSERT_TRUE(ClickLikeAUser(option)) << where << " " << tab;
            Settle();
            if (std::string(tab) == "key_Op_tab") {
                PickAKey(page);
                auto* functions = dynamic_cast<ui::CComboUI*>(
                    Control(page, QStringLiteral("keyset_function_combo")));
                if (functions && WhyUnreachable(functions).empty()) {
                    for (int item : functions->OfferedItems()) {
                        ChooseByKeys(functions, item);
                        if (::testing::Test::HasFatalFailure())
                            return;
                        WalkReachable(page, where + " " + tab + " function " + std::to_string(item),
                                      done);
                    }
                }
            }
            WalkReachable(page, where + " " + tab, done);
            if (::testing::Test::HasFatalFailure())
                return;
        }
    }
    // Each page at one window placement.
    void WalkAllPages(const std::string& where) {
        for (int page : kPages) {
            WalkPage(page, PageName(page) + " " + where);
            if (::testing::Test::HasFatalFailure())
                return;
        }
    }
    void Place(QSize size, bool atBottom) {
        QWidget* w = m_wnd->GetHWND();
        w->showNormal();
        w->resize(size);
        const QRect area = w->screen()->availableGeometry();
        w->move(area.left() + (area.width() - size.width()) / 2,
                atBottom ? area.bottom() - size.height() + 1 : area.top());
        Settle();
    }

    std::map<std::string, std::set<QString>> m_walked; // page name: combos walked
};

struct Screen {
    int width, height, dpi;
    QSize window;
};

TEST_F(DropListsOnPagesTest, EveryListFitsTheScreenScrollsAndOffersWhatThePageShows) {
    for (const Screen& s :
         {Screen{1366, 768, 96, QSize(1000, 640)}, Screen{1920, 1080, 144, QSize(1500, 960)}}) {
        OffscreenScreen screen(s.width, s.height);
        if (!screen.Ok())
            GTEST_SKIP() << "the offscreen platform's screen cannot be set here";
        ASSERT_TRUE(WaitUntil([&] { return m_wnd->GetPaintManager().GetDPI() == s.dpi; }))
            << "the window does not take the scale of a " << s.width << "x" << s.height
            << " screen";
        Settle();
        const std::string on = std::to_string(s.window.width()) + "x" +
                               std::to_string(s.window.height()) + " on " +
                               std::to_string(s.width) + "x" + std::to_string(s.height);
        Place(s.window, false);
        WalkAllPages(on + ", window at the top");
        if (HasFatalFailure())
            return;
        Place(s.window, true);
        WalkAllPages(on + ", window on the bottom");
        if (HasFatalFailure())
            return;
        m_wnd->GetHWND()->showMaximized();
        Settle();
        WalkAllPages(on + ", maximised");
        if (HasFatalFailure())
            return;
        m_wnd->GetHWND()->showNormal();
        Settle();
    }
    // The walks reached every kind of list.
    for (const auto& [page, expected] : std::map<std::string, std::set<QString>>{
             {"keyboard",
              {"light_combo_modeSelect", "device_profile_combo", "keyset_function_combo",
               "keyset_mousekey_combo", "keyset_media_combo", "keyset_system_combo",
               "keyset_macro_over_combo", "keyset_combokey_combo"}},
             {"mouse",
              {"light_combo_modeSelect", "keyset_function_combo", "keyset_mousedpi_combo",
               "keyset_gunkey_combo"}},
             {"mousepad", {"light_combo_modeSelect"}},
             {"headset", {"light_combo_modeSelect"}}}) {
        for (const QString& name : expected)
            EXPECT_TRUE(m_walked[page].count(name))
                << page << ": " << name.toStdString() << " was never reached";
    }
}

// The modes and functions a device does not offer are not in its lists.
TEST_F(DropListsOnPagesTest, ModesAndFunctionsFlaggedHiddenAreNotOffered) {
    OffscreenScreen screen(1366, 768);
    if (!screen.Ok())
        GTEST_SKIP() << "the offscreen platform's screen cannot be set here";
    Settle();
    Place(QSize(1000, 640), true);
    struct Hidden {
        int page;
        const char* tab;
        const char* combo;
        std::vector<int> items; // by index
        bool stepOver;          // the closed combo's keys are tried on them too
    };
    std::vector<Hidden> cases = {
        // (past mode 28 lie the music modes, which start the sound capture)
        {kPageKeyboard, "deng_Op_tab", "light_combo_modeSelect", {0, 28}, false},
        {kPageMousePad, "deng_Op_tab", "light_combo_modeSelect", {5}, true},
        {kPageHeadset, "deng_Op_tab", "light_combo_modeSelect", {5}, true},
    };
    // The keyboard's function list: the DPI and gun key pages (user data 4 and 10).
    m_wnd->ShowEntry(m_wnd->EntryOfPage(kPageKeyboard), true, true);
    Settle();
    auto* functions = dynamic_cast<ui::CComboUI*>(
        Control(kPageKeyboard, QStringLiteral("keyset_function_combo")));
    ASSERT_NE(functions, nullptr);
    Hidden keyboardFunctions{kPageKeyboard, "key_Op_tab", "keyset_function_combo", {}, true};
    for (int i = 0; i < functions->GetCount(); ++i) {
        const QString page = functions->GetItemAt(i)->GetUserData();
        if (page == QLatin1String("4") || page == QLatin1String("10"))
            keyboardFunctions.items.push_back(i);
    }
    ASSERT_EQ(keyboardFunctions.items.size(), 2u);
    cases.push_back(keyboardFunctions);
    for (const Hidden& h : cases) {
        const std::string at = PageName(h.page) + " " + h.combo;
        m_wnd->ShowEntry(m_wnd->EntryOfPage(h.page), true, true);
        Settle();
        ASSERT_TRUE(ClickLikeAUser(Control(h.page, QString::fromLatin1(h.tab)))) << at;
        Settle();
        if (std::string(h.tab) == "key_Op_tab")
            PickAKey(h.page);
        auto* combo = dynamic_cast<ui::CComboUI*>(Control(h.page, QString::fromLatin1(h.combo)));
        ASSERT_NE(combo, nullptr) << at;
        ASSERT_TRUE(OpenByClick(combo)) << at;
        const std::vector<int>& offered = combo->GetDropBox()->Items();
        for (int item : h.items) {
            EXPECT_FALSE(combo->GetItemAt(item)->IsVisible()) << at << " item " << item;
            EXPECT_EQ(std::count(offered.begin(), offered.end(), item), 0)
                << at << " offers item " << item;
        }
        EXPECT_EQ(offered.size(), std::size_t(combo->GetCount()) - h.items.size()) << at;
        EXPECT_TRUE(ArrowToTheEnd(combo)) << at;
        PressKey(combo, Qt::Key_Escape);
        // The closed combo's keys pass over them too: Up from the first offered
        // item chooses nothing, Down from the item before a hidden one skips it.
        combo->SetFocus();
        for (int item : h.items) {
            if (!h.stepOver || item == 0 || item + 1 >= combo->GetCount())
                continue;
            ASSERT_TRUE(combo->SelectItem(item - 1, false));
            QTest::keyClick(combo, Qt::Key_Down);
            Settle();
            EXPECT_EQ(combo->GetCurSel(), item + 1) << at << " Down landed on hidden item";
        }
        if (std::count(h.items.begin(), h.items.end(), 0)) {
            ASSERT_TRUE(combo->SelectItem(1, false));
            QTest::keyClick(combo, Qt::Key_Up);
            Settle();
            EXPECT_EQ(combo->GetCurSel(), 1) << at << " Up landed on hidden item 0";
        }
    }
}

} // namespace
} // namespace kx::test
