// Reaching a control as a user does: it must be shown, lie inside its window,
// and be what the window has under its centre (not covered by another
// control); the click or the keys then go there as real input events.
#pragma once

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

// Focuses the control with a click, then types into it.
inline ::testing::AssertionResult TypeLikeAUser(QWidget* control, const QString& text,
                                                bool enter = true) {
    if (::testing::AssertionResult clicked = ClickLikeAUser(control); !clicked)
        return clicked;
    QWidget* target = QApplication::focusWidget() ? QApplication::focusWidget() : control;
    QTest::keyClick(target, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(target, text);
    if (enter)
        QTest::keyClick(target, Qt::Key_Return);
    return ::testing::AssertionSuccess();
}

} // namespace kx::test
