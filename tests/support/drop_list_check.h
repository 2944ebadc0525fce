// What a user meets in a combo's drop list: it opens by a click on the combo,
// lies inside the available area of the combo's screen, shows only the items
// on offer, and reaches its last item by the wheel, by the arrow keys and by
// its scroll bar. Input goes in as the platform would deliver it (the wheel and
// keys through the window system interface, so that Qt routes them to the open
// list as it routes a user's).
#pragma once

#include "support/user_input.h"
#include "ui/combo_ui.h"

#include <QGuiApplication>
#include <QScreen>
#include <QTest>
#include <QWindow>
#include <gtest/gtest.h>
#include <qpa/qwindowsysteminterface.h>

#include <string>

namespace kx::test {

// One turn of the wheel (notches > 0 turns it towards the user: down the list).
inline void TurnWheel(QWidget* over, QPoint at, int notches) {
    QWindow* window = over->window()->windowHandle();
    const QPoint local = over->mapTo(over->window(), at);
    const QPoint global = over->mapToGlobal(at);
    for (int i = 0; i < std::abs(notches); ++i) {
        QWindowSystemInterface::handleWheelEvent(window, local, global, QPoint(),
                                                 QPoint(0, notches > 0 ? -120 : 120));
        QWindowSystemInterface::flushWindowSystemEvents();
    }
    QCoreApplication::processEvents();
}

// A key pressed and released where the user's keyboard sends it: to the window
// that has it, which hands it to the open list.
inline void PressKey(QWidget* anyWidgetOfTheWindow, Qt::Key key) {
    QWindow* window = anyWidgetOfTheWindow->window()->windowHandle();
    QTest::keyClick(window, key);
    QCoreApplication::processEvents();
}

inline QRect ScreenAreaOf(const QWidget* w) {
    QScreen* s = QGuiApplication::screenAt(w->mapToGlobal(w->rect().center()));
    if (!s)
        s = w->screen();
    return s ? s->availableGeometry() : QRect();
}

// Opens the combo's list by a click on it; the list must lie on the screen.
inline ::testing::AssertionResult OpenByClick(ui::CComboUI* combo) {
    if (::testing::AssertionResult clicked = ClickLikeAUser(combo); !clicked)
        return clicked;
    QCoreApplication::processEvents();
    ui::CComboDropBox* drop = combo->GetDropBox();
    if (!combo->IsDropped() || !drop)
        return ::testing::AssertionFailure() << combo->GetName().toStdString() << " did not open";
    const QRect area = ScreenAreaOf(combo);
    const QRect list = drop->geometry();
    if (!area.contains(list)) {
        return ::testing::AssertionFailure()
               << combo->GetName().toStdString() << "'s list at " << list.x() << "," << list.y()
               << " " << list.width() << "x" << list.height() << " leaves the screen's area "
               << area.x() << "," << area.y() << " " << area.width() << "x" << area.height();
    }
    return ::testing::AssertionSuccess();
}

inline std::string ShownItems(ui::CComboUI* combo) {
    std::string s;
    for (int i : combo->GetDropBox()->Items())
        s += std::to_string(i) + " ";
    return s;
}

// The list shows exactly the combo's shown items, and no point of it picks another.
inline ::testing::AssertionResult OffersOnlyShownItems(ui::CComboUI* combo) {
    ui::CComboDropBox* drop = combo->GetDropBox();
    std::vector<int> shown;
    for (int i = 0; i < combo->GetCount(); ++i) {
        const bool visible = combo->GetItemAt(i)->IsVisible();
        if (visible)
            shown.push_back(i);
        if (!visible && !drop->RowRect(i).isEmpty())
            return ::testing::AssertionFailure() << "hidden item " << i << " has a row";
    }
    if (drop->Items() != shown)
        return ::testing::AssertionFailure() << "offered " << ShownItems(combo);
    for (int y = 0; y < drop->height(); ++y) {
        const int at = drop->RowAt(QPoint(drop->width() / 2, y));
        if (at >= 0 && !combo->GetItemAt(at)->IsVisible())
            return ::testing::AssertionFailure() << "hidden item " << at << " under y " << y;
    }
    return ::testing::AssertionSuccess();
}

// The last offered row wholly inside the list's view.
inline bool LastRowInView(ui::CComboUI* combo) {
    ui::CComboDropBox* drop = combo->GetDropBox();
    if (!drop || drop->Items().empty())
        return false;
    const QRect row = drop->RowRect(drop->Items().back());
    return drop->rect().adjusted(1, 1, -1, -1).contains(row);
}

// Wheel down over the open list until its last row shows (at most one notch a row).
inline ::testing::AssertionResult WheelToTheEnd(ui::CComboUI* combo) {
    ui::CComboDropBox* drop = combo->GetDropBox();
    const QPoint middle = drop->rect().center();
    for (std::size_t i = 0; i <= drop->Items().size() && !LastRowInView(combo); ++i)
        TurnWheel(drop, middle, 1);
    if (!LastRowInView(combo))
        return ::testing::AssertionFailure() << "the wheel does not reach the last row";
    if (drop->GetScrollPos() != drop->GetScrollRange())
        return ::testing::AssertionFailure() << "the wheel stops short of the end";
    TurnWheel(drop, middle, -static_cast<int>(drop->Items().size()));
    if (drop->GetScrollPos() != 0)
        return ::testing::AssertionFailure() << "the wheel does not come back to the top";
    return ::testing::AssertionSuccess();
}

// Down arrow through the open list: every key reaches the next shown item,
// the pointed-at row stays in view, and the last one is reached.
inline ::testing::AssertionResult ArrowToTheEnd(ui::CComboUI* combo) {
    ui::CComboDropBox* drop = combo->GetDropBox();
    PressKey(combo, Qt::Key_Home);
    const std::vector<int> items = drop->Items();
    std::vector<int> visited;
    for (std::size_t i = 0; i <= items.size(); ++i) {
        const int hot = drop->HotItem();
        if (hot >= 0 && (visited.empty() || visited.back() != hot)) {
            visited.push_back(hot);
            if (!combo->GetItemAt(hot)->IsVisible())
                return ::testing::AssertionFailure() << "the keys point at hidden item " << hot;
            const QRect row = drop->RowRect(hot);
            if (!drop->rect().adjusted(1, 1, -1, -1).contains(row))
                return ::testing::AssertionFailure() << "item " << hot << " is out of view";
        }
        PressKey(combo, Qt::Key_Down);
    }
    std::vector<int> choosable;
    for (int i : items)
        if (combo->IsItemChoosable(i))
            choosable.push_back(i);
    if (visited != choosable)
        return ::testing::AssertionFailure()
               << "the keys went through other items than " << ShownItems(combo);
    return ::testing::AssertionSuccess();
}

// The scroll bar's thumb dragged to the bottom shows the last row.
inline ::testing::AssertionResult DragBarToTheEnd(ui::CComboUI* combo) {
    ui::CComboDropBox* drop = combo->GetDropBox();
    if (drop->GetScrollRange() == 0)
        return drop->ScrollBarRect().isEmpty()
                   ? ::testing::AssertionSuccess()
                   : ::testing::AssertionFailure() << "a scroll bar with nothing to scroll";
    const QRect thumb = drop->ThumbRect();
    if (thumb.isEmpty())
        return ::testing::AssertionFailure() << "a list that scrolls without a scroll bar";
    QTest::mousePress(drop, Qt::LeftButton, {}, thumb.center());
    QTest::mouseMove(drop, QPoint(thumb.center().x(), drop->height() + 40));
    QTest::mouseRelease(drop, Qt::LeftButton, {}, QPoint(thumb.center().x(), drop->height() + 40));
    if (!combo->IsDropped())
        return ::testing::AssertionFailure() << "dragging the bar closed the list";
    if (!LastRowInView(combo))
        return ::testing::AssertionFailure() << "the bar does not reach the last row";
    return ::testing::AssertionSuccess();
}

} // namespace kx::test
