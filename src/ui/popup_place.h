// Where a popup (a drop list, a menu) goes to show at a point of a control.
// Popups are placed by the window system relative to their parent window:
// Qt takes the popup's position minus the parent's geometry. On Wayland a
// window has no known place on the desktop and mapToGlobal() leaves the
// window's own position out, so the point is built from the parent window's
// geometry and the control's place in it; on X11 this equals mapToGlobal().
#pragma once

#include <QPoint>

class QWidget;

namespace kx::ui {

QPoint PopupPoint(const QWidget* control, QPoint local);

} // namespace kx::ui
