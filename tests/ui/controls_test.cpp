// Controls driven by simulated user input and by code: what each sends, and
// that programmatic changes asked to stay silent do.
#include "ui_test_support.h"

#include <QLineEdit>
#include <QPlainTextEdit>
#include <QWindow>
#include <gtest/gtest.h>

namespace kx::ui::test {
namespace {

// Drives controls in a shown window, with QTest input or direct calls, and checks both their state
// and the notifications they cause. The window built from controls.xml is laid out and its log
// emptied in the constructor, so a test counts only what it sets off itself. Tests that need
// another layout build a BuiltWindow and work the same way. Notifications land in recorder.log in
// order of arrival, with type, sender, wParam and lParam. Each test declares the context before
// the window, which takes it as a raw pointer, so the context is destroyed last.
struct ControlsWindow : BuiltWindow {
    explicit ControlsWindow(CResourceContext* ctx)
        : BuiltWindow(ctx, QStringLiteral("controls.xml")) {
        // The size comes before show() and Settle(), since the pixel positions used by the tests
        // depend on the finished layout.
        host.resize(400, 400);
        host.show();
        Settle();
        // Whatever building and showing the window logged is dropped here; without this the tests
        // for an empty log could fail on start-up notifications.
        recorder.log.clear();
    }
    // The caller picks the type, so a test can ask for CControlUI when only geometry matters, or
    // for the exact class when it needs its methods.
    template <class T> T* Get(const char* name) { return pm.Find<T>(QString::fromLatin1(name)); }
};

TEST(Slider, DragSendsMoveValuesThenOneValueChanged) {
    auto ctx = FixtureContext();
    ControlsWindow w(ctx.get());
    auto* slider = w.Get<CSliderUI>("slider");
    ASSERT_NE(slider, nullptr);
    // The x positions below hold only for this width: x 5 gives 0 and x 105 gives 50, so two
    // pixels make one step of the value.
    ASSERT_EQ(slider->width(), 210);
    const int y = slider->height() / 2;
    QTest::mousePress(slider, Qt::LeftButton, {}, QPoint(5, y));
    EXPECT_EQ(slider->GetValue(), 0);
    QTest::mouseMove(slider, QPoint(55, y));
    // Each move that changes the value sends one movevaluechanged: 55 gives 25 and 105 gives 50,
    // hence the count of two.
    QTest::mouseMove(slider, QPoint(105, y));
    EXPECT_EQ(w.recorder.Count(QStringLiteral("movevaluechanged"), QStringLiteral("slider")), 2);
    EXPECT_EQ(w.recorder.Count(QStringLiteral("valuechanged")), 0) << "not before the release";
    // The release is at the point of the last move, so it confirms 50 rather than changing it, and
    // still has to send valuechanged because the drag as a whole went from 0 to 50.
    QTest::mouseRelease(slider, Qt::LeftButton, {}, QPoint(105, y));
    EXPECT_EQ(slider->GetValue(), 50);
    EXPECT_EQ(w.recorder.Count(QStringLiteral("valuechanged"), QStringLiteral("slider")), 1);
    // Being the last entry, valuechanged comes after both move notifications, so a listener can
    // take it as the end of the drag.
    EXPECT_EQ(w.recorder.log.back().type, QStringLiteral("valuechanged"));
}

TEST(Slider, ClickWithoutChangeAndCodeChangesStaySilent) {
    auto ctx = FixtureContext();
    ControlsWindow w(ctx.get());
    auto* slider = w.Get<CSliderUI>("slider");
    slider->SetValue(30);
    // Out-of-range values are pulled to the nearest limit instead of being refused, and neither
    // this call nor the one before it may leave a log entry.
    slider->SetValue(500);
    EXPECT_EQ(slider->GetValue(), 100) << "clamped to max";
    // The thumb moves with the value, so its rectangle is read only after the last SetValue. Its
    // centre maps back to 100, and a click there therefore changes nothing.
    const QPoint thumb = slider->GetThumbRect().center();
    QTest::mouseClick(slider, Qt::LeftButton, {}, thumb);
    EXPECT_TRUE(w.recorder.log.empty());
}

TEST(Slider, KeysAndWheelStepAndNotify) {
    auto ctx = FixtureContext();
    ControlsWindow w(ctx.get());
    auto* slider = w.Get<CSliderUI>("slider");
    slider->SetValue(10);
    // With a step of 5 the keys take the value from 10 to 15, 20 and back to 15, one valuechanged
    // for each key.
    slider->SetChangeStep(5);
    QTest::keyClick(slider, Qt::Key_Right);
    QTest::keyClick(slider, Qt::Key_Right);
    QTest::keyClick(slider, Qt::Key_Left);
    EXPECT_EQ(slider->GetValue(), 15);
    EXPECT_EQ(w.recorder.Count(QStringLiteral("valuechanged")), 3);
    // This call is silent, so the count stays at the three from the keys and the next check sees
    // only what Key_Left adds.
    slider->SetValue(0);
    QTest::keyClick(slider, Qt::Key_Left); // at the minimum: no change, no notification
    EXPECT_EQ(w.recorder.Count(QStringLiteral("valuechanged")), 3);
}

TEST(Edit, TypingSendsTextChangedAndSetTextDoesNot) {
    auto ctx = FixtureContext();
    ControlsWindow w(ctx.get());
    auto* edit = w.Get<CEditUI>("edit");
    // Text set by code replaces the content without a textchanged, although the native edit
    // underneath changes just as it does when typing.
    edit->SetText(QStringLiteral("abc"));
    EXPECT_EQ(w.recorder.Count(QStringLiteral("textchanged")), 0);
    edit->GetNativeEdit()->setFocus();
    // The cursor goes behind the c with nothing selected, so the typed keys extend abc and neither
    // replace nor split it.
    edit->GetNativeEdit()->end(false);
    QTest::keyClicks(edit->GetNativeEdit(), QStringLiteral("de"));
    EXPECT_EQ(edit->GetText(), QStringLiteral("abcde"));
    // One notification is sent per character, not per burst of typing: d and e make two.
    EXPECT_EQ(w.recorder.Count(QStringLiteral("textchanged"), QStringLiteral("edit")), 2);
    // Return goes out as its own notification type and adds no character to the text.
    QTest::keyClick(edit->GetNativeEdit(), Qt::Key_Return);
    EXPECT_EQ(w.recorder.Count(QStringLiteral("return"), QStringLiteral("edit")), 1);
}

TEST(Edit, NumberOnlyAndMaxCharFilterTyping) {
    auto ctx = FixtureContext();
    ControlsWindow w(ctx.get());
    auto* edit = w.Get<CEditUI>("number_edit");
    EXPECT_TRUE(edit->IsNumberOnly());
    edit->GetNativeEdit()->setFocus();
    // The letters a and b are dropped as they are typed, and 4 finds the field full after three
    // digits, which leaves 123.
    QTest::keyClicks(edit->GetNativeEdit(), QStringLiteral("1a2b34"));
    EXPECT_EQ(edit->GetText(), QStringLiteral("123"));
    // Refused keys send nothing: six keys were pressed, but only the three accepted ones changed
    // the text.
    EXPECT_EQ(w.recorder.Count(QStringLiteral("textchanged")), 3);
}

TEST(Edit, LosingFocusSendsKillFocus) {
    auto ctx = FixtureContext();
    ControlsWindow w(ctx.get());
    w.host.activateWindow();
    // Qt gives keyboard focus only within the active window, so without this wait hasFocus() below
    // could be false and no focus change would be seen.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&w.host));
    auto* edit = w.Get<CEditUI>("edit");
    auto* other = w.Get<CEditUI>("number_edit");
    edit->SetFocus();
    ASSERT_TRUE(edit->GetNativeEdit()->hasFocus());
    // Moving the focus makes two notifications, one from the control that loses it and one from
    // the control that gains it. Counting by sender keeps the earlier focus change on edit out of
    // both figures.
    other->SetFocus();
    EXPECT_EQ(w.recorder.Count(QStringLiteral("killfocus"), QStringLiteral("edit")), 1);
    EXPECT_EQ(w.recorder.Count(QStringLiteral("setfocus"), QStringLiteral("number_edit")), 1);
}

TEST(Combo, ChoosingFromTheDropDownSendsItemSelect) {
    auto ctx = FixtureContext();
    ControlsWindow w(ctx.get());
    auto* combo = w.Get<CComboUI>("combo");
    ASSERT_EQ(combo->GetCount(), 3);
    // A current selection of -1 means that no item is chosen; it comes back below as the old index
    // in the first itemselect.
    EXPECT_EQ(combo->GetCurSel(), -1);
    QTest::mouseClick(combo, Qt::LeftButton, {}, combo->rect().center());
    ASSERT_TRUE(combo->IsDropped());
    EXPECT_EQ(w.recorder.Count(QStringLiteral("dropdown")), 1);
    CComboDropBox* drop = combo->GetDropBox();
    // Rows are counted from 0, so row 2 is the third and last item, whose text is "two".
    QTest::mouseClick(drop, Qt::LeftButton, {}, drop->RowRect(2).center());
    EXPECT_EQ(combo->GetCurSel(), 2);
    EXPECT_EQ(combo->GetText(), QStringLiteral("two"));
    ASSERT_EQ(w.recorder.Count(QStringLiteral("itemselect"), QStringLiteral("combo")), 1);
    // For itemselect, wParam carries the new index and lParam the one it replaces: 2 and -1 here,
    // then 1 and 2 after the Up key.
    EXPECT_EQ(w.recorder.log.back().wParam, 2u);
    EXPECT_EQ(w.recorder.log.back().lParam, -1);
    // The selection and its notification are there straight after the click, while the closed list
    // is checked only after the event loop has had a turn.
    Spin(1);
    EXPECT_FALSE(combo->IsDropped());
    // With the list closed, Up steps the selection from 2 to 1 directly and notifies as a choice
    // with the mouse does.
    QTest::keyClick(combo, Qt::Key_Up);
    EXPECT_EQ(combo->GetCurSel(), 1);
    EXPECT_EQ(w.recorder.Count(QStringLiteral("itemselect")), 2);
    EXPECT_EQ(w.recorder.log.back().lParam, 2);
}

// Through the window system's path (the open list grabs the mouse), as a user clicks.
TEST(Combo, APlainClickOpensTheListAndAClickOnTheFaceClosesIt) {
    auto ctx = FixtureContext();
    ControlsWindow w(ctx.get());
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&w.host));
    auto* combo = w.Get<CComboUI>("combo");
    // Events sent to the QWindow pass through Qt's popup and grab handling, which events sent
    // straight to the combo widget would bypass.
    QWindow* window = w.host.windowHandle();
    // Window events use the coordinates of the host window, so the centre of the combo is mapped
    // out of its own coordinates first.
    const QPoint face = combo->mapTo(&w.host, combo->rect().center());
    // Press and release go to the same point of the host window even when the list is open, so it
    // is the popup handling that decides who receives them. The spin lets a delayed open or close
    // finish before the next check.
    auto click = [&] {
        QTest::mousePress(window, Qt::LeftButton, {}, face);
        QTest::mouseRelease(window, Qt::LeftButton, {}, face);
        Spin(1);
    };

    click();
    ASSERT_TRUE(combo->IsDropped()) << "the release of the opening click closed the list";
    CComboDropBox* drop = combo->GetDropBox();
    // The list is a window of its own, so this click goes to its handle and uses the list's
    // coordinates, unlike the clicks on the face.
    QTest::mouseClick(drop->windowHandle(), Qt::LeftButton, {}, drop->RowRect(1).center());
    Spin(1);
    EXPECT_EQ(combo->GetCurSel(), 1);
    EXPECT_FALSE(combo->IsDropped());

    click();
    ASSERT_TRUE(combo->IsDropped());
    click(); // on the face of the open list: closed, not opened again
    EXPECT_FALSE(combo->IsDropped());
    // Three clicks on the face opened the list twice. Had the last one closed and reopened it,
    // there would be a third dropdown.
    EXPECT_EQ(w.recorder.Count(QStringLiteral("dropdown")), 2);
    // Closing the list by its face chooses nothing, so row 1 from the earlier choice stays
    // selected.
    EXPECT_EQ(combo->GetCurSel(), 1);
}

TEST(RichEdit, ShowsItsTranslatedPlaceholderAndAScrollBarOnlyWhenAsked) {
    auto ctx = FixtureContext();
    // The tipvalue attribute holds a key, not the text itself: tip_text is looked up in this
    // language file and shows as "Type here".
    ASSERT_TRUE(ctx->Resources().LoadLanguage(QStringLiteral("lang_en.xml")));
    BuiltWindow w(ctx.get(), QStringLiteral(R"(<VerticalLayout>
        <RichEdit name="plain" height="30" tipvalue="tip_text" tipvaluecolor="#FF102030"/>
        <RichEdit name="scrolling" height="30" vscrollbar="true"/>
      </VerticalLayout>)"));
    auto* plain = w.pm.Find<CRichEditUI>(QStringLiteral("plain"));
    auto* scrolling = w.pm.Find<CRichEditUI>(QStringLiteral("scrolling"));
    ASSERT_TRUE(plain && scrolling);
    EXPECT_EQ(plain->GetNativeEdit()->placeholderText(), QStringLiteral("Type here"));
    // The colour attribute is written as alpha, red, green, blue, so #FF102030 is an opaque 10,
    // 20, 30 in hexadecimal.
    EXPECT_EQ(plain->GetNativeEdit()->palette().color(QPalette::PlaceholderText),
              QColor(0x10, 0x20, 0x30));
    // Without vscrollbar the bar stays off even if the text outgrows the box; with it, the bar
    // appears only when the text needs it.
    EXPECT_EQ(plain->GetNativeEdit()->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
    EXPECT_EQ(scrolling->GetNativeEdit()->verticalScrollBarPolicy(), Qt::ScrollBarAsNeeded);
}

TEST(List, PressSelectsAndReleaseClicks) {
    auto ctx = FixtureContext();
    ControlsWindow w(ctx.get());
    auto* list = w.Get<CListUI>("list");
    // A press on a label inside a container row reaches the row.
    auto* label = w.Get<CControlUI>("row_1_label");
    QTest::mouseClick(label, Qt::LeftButton, {}, label->rect().center());
    EXPECT_EQ(list->GetCurSel(), 1);
    // One click makes exactly two entries: itemselect from the list, with the row in wParam, then
    // itemclick from the row itself. The order matters to handlers, which find the new selection
    // in place when the click arrives.
    ASSERT_EQ(w.recorder.log.size(), 2u);
    EXPECT_EQ(w.recorder.log[0].type, QStringLiteral("itemselect"));
    EXPECT_EQ(w.recorder.log[0].sender, QStringLiteral("list"));
    EXPECT_EQ(w.recorder.log[0].wParam, 1u);
    EXPECT_EQ(w.recorder.log[1].type, QStringLiteral("itemclick"));
    EXPECT_EQ(w.recorder.log[1].sender, QStringLiteral("row_1"));
    auto* row0 = w.Get<CListLabelElementUI>("row_0");
    QTest::mouseClick(row0, Qt::LeftButton, {}, row0->rect().center());
    // Selecting a row clears the one before it, even when the two rows are of different classes,
    // as here.
    EXPECT_TRUE(row0->IsSelected());
    EXPECT_FALSE(w.Get<CListContainerElementUI>("row_1")->IsSelected());
    EXPECT_EQ(w.recorder.log[2].lParam, 1) << "old selection";
}

TEST(List, ScrollsToKeepTheSelectionInView) {
    auto ctx = FixtureContext();
    ControlsWindow w(ctx.get());
    auto* list = w.Get<CListUI>("list");
    // Five rows of 20 pixels in a view of 60 leave 40 pixels to scroll.
    EXPECT_EQ(list->GetScrollRange(), 5 * 20 - 60);
    // Row 4 covers 80 to 100 in the content, so the list must scroll by 40 to show it whole. The
    // second argument keeps the selection silent but does not hold back the scrolling.
    ASSERT_TRUE(list->SelectItem(4, false));
    EXPECT_TRUE(w.recorder.log.empty());
    EXPECT_EQ(list->GetScrollPos(), 40);
    // Geometry follows the scroll position: the row's top is 80 - 40 = 40. QRect::bottom() is top
    // + height - 1, so its lowest pixel row is 59, the last one in the view.
    EXPECT_EQ(w.Get<CControlUI>("row_4")->geometry().bottom(), 59);
    list->HomeUp();
    EXPECT_EQ(w.Get<CControlUI>("row_0")->geometry().top(), 0);
    // Valid rows are 0 to 4, and an index outside them is refused with false.
    EXPECT_FALSE(list->SelectItem(5));
    list->RemoveAll();
    EXPECT_EQ(list->GetCount(), 0);
    // Emptying the list also drops the selection, so no index is left pointing at a removed row.
    EXPECT_EQ(list->GetCurSel(), -1);
}

TEST(ColorPalette, PickingSendsColorChangedOnRelease) {
    auto ctx = FixtureContext();
    ControlsWindow w(ctx.get());
    auto* palette = w.Get<CColorPaletteUI>("palette");
    palette->SetSelectColor(0xFF0000FF);
    EXPECT_EQ(palette->GetSelectColor(), 0xFF0000FFu);
    EXPECT_TRUE(w.recorder.log.empty()) << "SetSelectColor is silent";
    // Top edge = full saturation; a third of the way across = green.
    const QPoint green(palette->width() / 3, 0);
    // A press alone may change the colour, but it sends nothing; listeners hear of the pick once
    // the button is released.
    QTest::mousePress(palette, Qt::LeftButton, {}, green);
    EXPECT_EQ(w.recorder.Count(QStringLiteral("colorchanged")), 0);
    QTest::mouseRelease(palette, Qt::LeftButton, {}, green);
    ASSERT_EQ(w.recorder.Count(QStringLiteral("colorchanged"), QStringLiteral("palette")), 1);
    // The position is a whole pixel and the width may not divide by three, so the hue can miss
    // pure green slightly. The channel checks below leave room for that.
    const QColor picked = QColor::fromRgba(palette->GetSelectColor());
    EXPECT_GT(picked.green(), 240);
    EXPECT_LT(picked.red(), 20);
    EXPECT_LT(picked.blue(), 20);
    // The notification carries the picked colour in wParam, in the same ARGB form that
    // GetSelectColor returns, so a handler need not ask the palette.
    EXPECT_EQ(w.recorder.log.back().wParam, palette->GetSelectColor());
    // Brightness strip at its left end: black.
    QTest::mouseClick(palette, Qt::LeftButton, {}, QPoint(0, palette->height() - 2));
    EXPECT_EQ(palette->GetSelectColor(), 0xFF000000u);
    EXPECT_EQ(w.recorder.Count(QStringLiteral("colorchanged")), 2);
}

TEST(ColorPalette, KeysMoveThePickAndEachChangeIsSent) {
    auto ctx = FixtureContext();
    ControlsWindow w(ctx.get());
    auto* palette = w.Get<CColorPaletteUI>("palette");
    // StrongFocus lets the palette take focus by Tab as well as by click, which the keys need when
    // no mouse is used.
    EXPECT_EQ(palette->focusPolicy(), Qt::StrongFocus);
    // Pure red is a hue with full saturation, so one step to the right shows up in the green
    // channel alone while red stays at 255.
    palette->SetSelectColor(0xFFFF0000);
    QTest::keyClick(palette, Qt::Key_Right);
    ASSERT_EQ(w.recorder.Count(QStringLiteral("colorchanged"), QStringLiteral("palette")), 1);
    const QColor warmer = QColor::fromRgba(palette->GetSelectColor());
    EXPECT_EQ(warmer.red(), 255);
    EXPECT_GT(warmer.green(), 0) << "the hue moved towards yellow";
    EXPECT_EQ(w.recorder.log.back().wParam, palette->GetSelectColor());
    // End takes the brightness down to zero, giving opaque black, the same result as a click at
    // the left end of the strip.
    QTest::keyClick(palette, Qt::Key_End);
    EXPECT_EQ(palette->GetSelectColor(), 0xFF000000u);
    QTest::keyClick(palette, Qt::Key_End); // already black: nothing new to say
    EXPECT_EQ(w.recorder.Count(QStringLiteral("colorchanged")), 2);
    palette->SetEnabled(false);
    // Qt widgets ignore key events while disabled, so Home neither changes the colour nor sends
    // anything.
    QTest::keyClick(palette, Qt::Key_Home);
    EXPECT_EQ(palette->GetSelectColor(), 0xFF000000u) << "a disabled palette keeps its pick";
}

TEST(Button, ClickNeedsPressAndReleaseInsideAndEnabled) {
    auto ctx = FixtureContext();
    BuiltWindow w(ctx.get(), QStringLiteral("nested.xml"));
    w.host.show();
    w.Settle();
    auto* button = w.pm.Find<CButtonUI>(QStringLiteral("minbtn"));
    QTest::mousePress(button, Qt::LeftButton, {}, QPoint(2, 2));
    // The pointer leaves the button while pressed, and the release comes outside too, which is how
    // a user calls off a click.
    QTest::mouseMove(button, QPoint(-20, 2));
    QTest::mouseRelease(button, Qt::LeftButton, {}, QPoint(-20, 2));
    EXPECT_EQ(w.recorder.Count(QStringLiteral("click")), 0);
    button->SetEnabled(false);
    QTest::mouseClick(button, Qt::LeftButton, {}, QPoint(2, 2));
    EXPECT_EQ(w.recorder.Count(QStringLiteral("click")), 0);
    button->SetEnabled(true);
    // The same click that was ignored while the button was disabled now counts, so the earlier
    // silence came from the disabled state and not from the position.
    QTest::mouseClick(button, Qt::LeftButton, {}, QPoint(2, 2));
    EXPECT_EQ(w.recorder.Count(QStringLiteral("click"), QStringLiteral("minbtn")), 1);
}

TEST(Hover, EnabledControlsWithHoverNotifySendEnterAndLeave) {
    auto ctx = FixtureContext();
    ControlsWindow w(ctx.get());
    auto* a = w.Get<COptionUI>("opt_a");
    auto* b = w.Get<COptionUI>("opt_b");
    // Only opt_a gets the attribute, which leaves opt_b as the control that must stay silent.
    a->SetAttribute(QStringLiteral("hovernotify"), QStringLiteral("true"));
    // The events are made by hand and sent straight to the control, so the result does not depend
    // on where the real pointer is.
    auto hover = [](CControlUI* c) {
        QEnterEvent enter(QPointF(1, 1), QPointF(1, 1), QPointF(1, 1));
        QCoreApplication::sendEvent(c, &enter);
        QEvent leave(QEvent::Leave);
        QCoreApplication::sendEvent(c, &leave);
    };
    hover(a);
    hover(b);
    // Two hovers leave only two entries, both from opt_a; opt_b would have added two more.
    ASSERT_EQ(w.recorder.log.size(), 2u);
    EXPECT_EQ(w.recorder.log[0].type, QStringLiteral("msenter"));
    EXPECT_EQ(w.recorder.log[1].type, QStringLiteral("msleave"));
    EXPECT_EQ(w.recorder.log[1].sender, QStringLiteral("opt_a"));
    a->SetEnabled(false);
    hover(a);
    EXPECT_EQ(w.recorder.log.size(), 2u);
}

TEST(Option, CodeSelectionNotifiesOnlyWhenAsked) {
    auto ctx = FixtureContext();
    ControlsWindow w(ctx.get());
    auto* a = w.Get<COptionUI>("opt_a");
    auto* b = w.Get<COptionUI>("opt_b");
    EXPECT_TRUE(a->IsSelected()) << "selected=\"true\" in the layout";
    // The second argument is the request to notify. The group is still kept exclusive in silence:
    // opt_b goes on and opt_a goes off.
    b->Selected(true, false);
    EXPECT_TRUE(b->IsSelected());
    EXPECT_FALSE(a->IsSelected()) << "one of a group";
    EXPECT_TRUE(w.recorder.log.empty());
    a->Selected(true);
    // Selecting opt_a also switches opt_b off, yet there is a single entry: the option losing its
    // selection sends nothing.
    ASSERT_EQ(w.recorder.log.size(), 1u);
    EXPECT_EQ(w.recorder.log[0].type, QStringLiteral("selectchanged"));
    EXPECT_EQ(w.recorder.log[0].sender, QStringLiteral("opt_a"));
    a->Selected(true);
    EXPECT_EQ(w.recorder.log.size(), 1u) << "no change, no notification";
}

TEST(Option, GroupsAreExclusiveOnlyWithinAGroupAndAWindow) {
    auto ctx = FixtureContext();
    ControlsWindow w(ctx.get());
    // Both windows are built from the same layout and context and live at the same time, so group
    // and control names are equal in both.
    ControlsWindow other(ctx.get());
    auto* a = w.Get<COptionUI>("opt_a");
    auto* c = w.Get<COptionUI>("opt_c");
    auto* otherA = other.Get<COptionUI>("opt_a");
    auto* otherB = other.Get<COptionUI>("opt_b");
    c->Selected(true);
    // This switches off opt_a in the second window only. A group looked up by name alone, without
    // its window, would also clear opt_a in the first.
    otherB->Selected(true);
    EXPECT_TRUE(a->IsSelected()) << "another group";
    EXPECT_TRUE(c->IsSelected());
    EXPECT_FALSE(otherA->IsSelected());
    EXPECT_TRUE(a->IsSelected()) << "another window";
}

TEST(Option, LayoutKeepsOneSelectionPerGroupInAnyAttributeOrder) {
    auto ctx = FixtureContext();
    // Attributes arrive in the order written: x joins the group before it is selected, y is
    // selected before it has a group. Checking the group only while reading selected would leave
    // both on; the later option, y, has to win.
    BuiltWindow w(ctx.get(), QStringLiteral("<HorizontalLayout>"
                                            "<Option name='x' group='g' selected='true'/>"
                                            "<Option name='y' selected='true' group='g'/>"
                                            "</HorizontalLayout>"));
    EXPECT_FALSE(w.pm.Find<COptionUI>(QStringLiteral("x"))->IsSelected());
    EXPECT_TRUE(w.pm.Find<COptionUI>(QStringLiteral("y"))->IsSelected());
}

TEST(Option, ClickingSelectsInAGroupAndTogglesAlone) {
    auto ctx = FixtureContext();
    ControlsWindow w(ctx.get());
    auto* a = w.Get<COptionUI>("opt_a");
    auto* b = w.Get<COptionUI>("opt_b");
    auto* check = w.Get<COptionUI>("check");
    // The cases run in sequence on the same window, so each row gives the state after all the
    // clicks up to it, and selectchanged is a running total.
    struct Case {
        COptionUI* clicked;
        bool aAfter, bAfter, checkAfter;
        int selectchanged;
    } cases[] = {
        {a, true, false, false, 0},     // already selected in its group: stays, silent
        {b, false, true, false, 1},     //
        {b, false, true, false, 1},     //
        {check, false, true, true, 2},  // alone: toggles on
        {check, false, true, false, 3}, // and off
    };
    int step = 0;
    for (const Case& k : cases) {
        QTest::mouseClick(k.clicked, Qt::LeftButton, {}, QPoint(2, 2));
        EXPECT_EQ(a->IsSelected(), k.aAfter) << step;
        EXPECT_EQ(b->IsSelected(), k.bAfter) << step;
        EXPECT_EQ(check->IsSelected(), k.checkAfter) << step;
        EXPECT_EQ(w.recorder.Count(QStringLiteral("selectchanged")), k.selectchanged) << step;
        ++step;
    }
    // Each click sends click, including the two on options already selected in their group, which
    // send no selectchanged.
    EXPECT_EQ(w.recorder.Count(QStringLiteral("click")), 5);
}

TEST(Selection, ComboAndTabFromCodeNotifyOnlyWhenAsked) {
    auto ctx = FixtureContext();
    ControlsWindow w(ctx.get());
    auto* combo = w.Get<CComboUI>("combo");
    auto* tabs = w.Get<CTabLayoutUI>("tabs");
    // With false as second argument the selection changes at once but neither control notifies,
    // which the empty log confirms for both.
    EXPECT_TRUE(combo->SelectItem(1, false));
    EXPECT_TRUE(tabs->SelectItem(1, false));
    EXPECT_TRUE(w.recorder.log.empty());
    EXPECT_EQ(combo->GetCurSel(), 1);
    EXPECT_EQ(tabs->GetCurSel(), 1);
    // isVisibleTo asks whether the page would show if the tab layout did, so the answer does not
    // depend on the windows around it.
    EXPECT_TRUE(w.Get<CControlUI>("tab_1")->isVisibleTo(tabs));
    EXPECT_FALSE(w.Get<CControlUI>("tab_0")->isVisibleTo(tabs));
    EXPECT_TRUE(combo->SelectItem(0));
    EXPECT_TRUE(tabs->SelectItem(0));
    ASSERT_EQ(w.recorder.log.size(), 2u);
    EXPECT_EQ(w.recorder.log[0].type, QStringLiteral("itemselect"));
    // As with a choice by mouse, lParam holds the old index, here the 1 that was selected silently
    // above.
    EXPECT_EQ(w.recorder.log[0].lParam, 1);
    EXPECT_EQ(w.recorder.log[1].type, QStringLiteral("tabselect"));
    EXPECT_EQ(w.recorder.log[1].wParam, 0u);
    // The combo has items 0 to 2, so 3 is refused. Neither refused call clears the selection: both
    // controls stay at 0.
    EXPECT_FALSE(combo->SelectItem(3));
    EXPECT_FALSE(tabs->SelectItem(-1));
    EXPECT_EQ(combo->GetCurSel(), 0);
    EXPECT_EQ(tabs->GetCurSel(), 0);
}

TEST(Containers, RemoveAndReAddKeepOrderAndLookup) {
    auto ctx = FixtureContext();
    ControlsWindow w(ctx.get());
    auto* tabs = w.Get<CTabLayoutUI>("tabs");
    auto* tab0 = w.Get<CControlUI>("tab_0");
    // With true the control is taken out but not destroyed, so the test can go on using tab0. It
    // also leaves the name lookup and has no parent until it is added again.
    ASSERT_TRUE(tabs->Remove(tab0, true));
    EXPECT_EQ(w.pm.FindControl(QStringLiteral("tab_0")), nullptr);
    EXPECT_EQ(tabs->GetCount(), 1);
    EXPECT_EQ(tab0->GetParent(), nullptr);
    // One child is left, so index 1 is the place behind it: the former first page comes back as
    // the last, and its name can be found again.
    ASSERT_TRUE(tabs->AddAt(tab0, 1));
    EXPECT_EQ(tabs->GetItemIndex(tab0), 1);
    EXPECT_EQ(w.pm.FindControl(QStringLiteral("tab_0")), tab0);
    EXPECT_FALSE(tabs->Add(tab0)) << "already a child";
    // QPointer turns null when its object is destroyed, which makes the deletion visible without
    // touching the dead control.
    QPointer<CControlUI> gone(tab0);
    ASSERT_TRUE(tabs->Remove(tab0));
    // Remove without the second argument deletes the control through a deferred event. No event
    // loop runs here, so the event is delivered by hand.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(gone.isNull());
}

} // namespace
} // namespace kx::ui::test
