// Finds what a user would see cut off: visible controls that stick out of
// the control holding them (a scrolling container's children excepted).
#pragma once

#include "ui/container_ui.h"
#include "ui/control_ui.h"

#include <QWidget>
#include <string>
#include <vector>

namespace kx::test {

inline std::vector<std::string> ClippedControls(QWidget* top) {
    std::vector<std::string> clipped;
    for (auto* c : top->findChildren<ui::CControlUI*>()) {
        auto* parent = dynamic_cast<ui::CControlUI*>(c->parentWidget());
        if (!parent || !c->isVisibleTo(top) || c->width() <= 0 || c->height() <= 0)
            continue;
        if (parent->GetAttribute("vscrollbar") == "true")
            continue;
        if (!parent->rect().contains(c->geometry())) {
            const QRect g = c->geometry();
            clipped.push_back(
                (c->GetName().isEmpty() ? c->GetClass() : c->GetName()).toStdString() + " in " +
                (parent->GetName().isEmpty() ? parent->GetClass() : parent->GetName())
                    .toStdString() +
                " at " + std::to_string(g.x()) + "," + std::to_string(g.y()) + " " +
                std::to_string(g.width()) + "x" + std::to_string(g.height()) + " of " +
                std::to_string(parent->width()) + "x" + std::to_string(parent->height()));
        }
    }
    return clipped;
}

} // namespace kx::test
