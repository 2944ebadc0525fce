#include "ui/popup_place.h"

#include <QWidget>

namespace kx::ui {

QPoint PopupPoint(const QWidget* control, QPoint local) {
    const QWidget* window = control->window();
    return window->geometry().topLeft() + control->mapTo(window, local);
}

} // namespace kx::ui
