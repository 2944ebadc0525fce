// Reaching a control as a user does: it must be shown, lie inside its window,
// and be what the window has under its centre (not covered by another
// control); the click or the keys then go there as real input events.
#pragma once

#include "ui/combo_ui.h"
#include "ui/slider_ui.h"

#include <QApplication>
#include <QTest>
#include <QWidget>
#include <gtest/gtest.h>

#include <string>

namespace kx::test {

// Empty when a user can reach the control, else why not.
inline std::string WhyUnreachable(const QWidget* control) {
    if (!control)
        return "no such control";
    const std::string name = control->objectName().toStdString();
    if (!control->isVisible())
        return name + " is not shown";
    if (control->width() <= 0 || control->height() <= 0)
        return name + " has no size";
    const QWidget* window = control->window();
    const QRect inWindow(control->mapTo(window, QPoint(0, 0)), control->size());
    if (!window->rect().contains(inWindow.center()))
        return name + " lies outside its window";
    const QWidget* hit = window->childAt(inWindow.center());
    if (hit != control && !control->isAncestorOf(hit))
        return name + " is covered by " + (hit ? hit->objectName().toStdString() : "nothing");
    return {};
}

// The widget a click at the control's centre lands on, and where in it.
inline std::pair<QWidget*, QPoint> UnderCentre(QWidget* control) {
    QWidget* window = control->window();
    const QPoint centre = control->mapTo(window, control->rect().center());
    QWidget* hit = window->childAt(centre);
    if (!hit)
        hit = control;
    return {hit, hit->mapFrom(window, centre)};
}

inline ::testing::AssertionResult ClickLikeAUser(QWidget* control) {
    if (const std::string why = WhyUnreachable(control); !why.empty())
        return ::testing::AssertionFailure() << why;
    auto [hit, at] = UnderCentre(control);
    QTest::mouseClick(hit, Qt::LeftButton, Qt::NoModifier, at);
    return ::testing::AssertionSuccess();
}

// Empty when a user can reach the point of the control (control coordinates):
// the control is reachable and what the window has there is the control or one
// of its children.
inline std::string WhyUnreachableAt(const QWidget* control, QPoint at) {
    if (std::string why = WhyUnreachable(control); !why.empty())
        return why;
    const std::string name = control->objectName().toStdString();
    const std::string where = " at " + std::to_string(at.x()) + "," + std::to_string(at.y());
    const QWidget* window = control->window();
    const QPoint inWindow = control->mapTo(window, at);
    if (!control->rect().contains(at) || !window->rect().contains(inWindow))
        return name + " has no point" + where + " in its window";
    const QWidget* hit = window->childAt(inWindow);
    if (hit != control && !control->isAncestorOf(hit))
        return name + " is covered" + where + " by " +
               (hit ? hit->objectName().toStdString() : "nothing");
    return {};
}

// A click at a point of the control (control coordinates), where a user reaches it.
inline ::testing::AssertionResult ClickLikeAUserAt(QWidget* control, QPoint at) {
    if (const std::string why = WhyUnreachableAt(control, at); !why.empty())
        return ::testing::AssertionFailure() << why;
    QWidget* window = control->window();
    const QPoint inWindow = control->mapTo(window, at);
    QWidget* hit = window->childAt(inWindow);
    QTest::mouseClick(hit, Qt::LeftButton, Qt::NoModifier, hit->mapFrom(window, inWindow));
    return ::testing::AssertionSuccess();
}

// Opens the combo's list with a click, turns the wheel over the list until the
// item shows, and clicks the item's row.
inline ::testing::AssertionResult ChooseLikeAUser(ui::CComboUI* combo, int item) {
    if (!combo)
        return ::testing::AssertionFailure() << "no such combo";
    const std::string name = combo->GetName().toStdString();
    if (!combo->isEnabled())
        return ::testing::AssertionFailure() << name << " is disabled";
    if (::testing::AssertionResult clicked = ClickLikeAUser(combo); !clicked)
        return clicked;
    QCoreApplication::processEvents();
    ui::CComboDropBox* drop = combo->GetDropBox();
    if (!combo->IsDropped() || !drop)
        return ::testing::AssertionFailure() << name << "'s list did not open";
    if (drop->RowRect(item).isEmpty()) {
        combo->ShowDropDown(false);
        return ::testing::AssertionFailure() << name << "'s list does not offer item " << item;
    }
    const QRect view = drop->rect().adjusted(1, 1, -1, -1);
    const bool down = drop->RowRect(item).top() > view.top();
    for (int turns = 0; turns < combo->GetCount() && !view.contains(drop->RowRect(item)); ++turns) {
        QTest::mouseMove(drop->windowHandle(), view.center());
        QWheelEvent wheel(QPointF(view.center()), QPointF(drop->mapToGlobal(view.center())),
                          QPoint(), QPoint(0, down ? -120 : 120), Qt::NoButton, Qt::NoModifier,
                          Qt::NoScrollPhase, false);
        QApplication::sendEvent(drop, &wheel);
        QCoreApplication::processEvents();
    }
    if (!view.contains(drop->RowRect(item))) {
        combo->ShowDropDown(false);
        return ::testing::AssertionFailure() << name << "'s item " << item << " never showed";
    }
    QTest::mouseClick(drop->windowHandle(), Qt::LeftButton, {}, drop->RowRect(item).center());
    QCoreApplication::processEvents();
    if (combo->IsDropped()) {
        combo->ShowDropDown(false);
        return ::testing::AssertionFailure() << name << "'s list stayed open";
    }
    if (combo->GetCurSel() != item)
        return ::testing::AssertionFailure()
               << name << " shows item " << combo->GetCurSel() << ", not " << item;
    return ::testing::AssertionSuccess();
}

// Takes the slider's thumb and drags it, a pixel at a time, until the slider
// shows the value or passes it; lets go there, and steps back with the arrow
// keys where a pixel was more than one step.
inline ::testing::AssertionResult SlideLikeAUser(ui::CSliderUI* slider, int value) {
    if (!slider)
        return ::testing::AssertionFailure() << "no such slider";
    const QPoint grab = slider->GetThumbRect().center();
    if (const std::string why = WhyUnreachableAt(slider, grab); !why.empty())
        return ::testing::AssertionFailure() << why;
    const std::string name = slider->GetName().toStdString();
    if (!slider->isEnabled())
        return ::testing::AssertionFailure() << name << " is disabled";
    if (value < slider->GetMinValue() || value > slider->GetMaxValue())
        return ::testing::AssertionFailure() << name << " has no value " << value;
    auto send = [slider](QEvent::Type type, QPoint at, Qt::MouseButton button,
                         Qt::MouseButtons held) {
        QMouseEvent event(type, QPointF(at), QPointF(slider->mapToGlobal(at)), button, held,
                          Qt::NoModifier);
        QApplication::sendEvent(slider, &event);
    };
    send(QEvent::MouseButtonPress, grab, Qt::LeftButton, Qt::LeftButton);
    const bool up = value > slider->GetValue();
    const QPoint step = slider->IsHorizontal() ? QPoint(up ? 1 : -1, 0) : QPoint(0, up ? -1 : 1);
    QPoint at = grab;
    auto short_ = [&] { return up ? slider->GetValue() < value : slider->GetValue() > value; };
    while (short_() && slider->rect().contains(at + step)) {
        at += step;
        send(QEvent::MouseMove, at, Qt::NoButton, Qt::LeftButton);
    }
    send(QEvent::MouseButtonRelease, at, Qt::LeftButton, Qt::NoButton);
    QCoreApplication::processEvents();
    // A pixel may be more than one step: the arrow keys take it the rest of the way.
    const Qt::Key back = slider->IsHorizontal() ? (up ? Qt::Key_Left : Qt::Key_Right)
                                                : (up ? Qt::Key_Down : Qt::Key_Up);
    for (int keys = slider->GetMaxValue() - slider->GetMinValue();
         keys > 0 && slider->GetValue() != value; --keys) {
        QTest::keyClick(slider, back);
        QCoreApplication::processEvents();
    }
    if (slider->GetValue() != value)
        return ::testing::AssertionFailure()
               << name << " stopped at " << slider->GetValue() << ", not " << value;
    return ::testing::AssertionSuccess();
}

// Focuses the control with a click, then types into it (an empty text clears it).
inline ::testing::AssertionResult TypeLikeAUser(QWidget* control, const QString& text,
                                                bool enter = true) {
    if (::testing::AssertionResult clicked = ClickLikeAUser(control); !clicked)
        return clicked;
    QWidget* target = QApplication::focusWidget() ? QApplication::focusWidget() : control;
    QTest::keyClick(target, Qt::Key_A, Qt::ControlModifier);
    if (text.isEmpty())
        QTest::keyClick(target, Qt::Key_Backspace);
    QTest::keyClicks(target, text);
    if (enter)
        QTest::keyClick(target, Qt::Key_Return);
    return ::testing::AssertionSuccess();
}

} // namespace kx::test
