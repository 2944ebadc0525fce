// Finds what a user would see cut off or could not reach: visible controls
// that stick out of the control holding them or out of the window, controls
// without a size, texts whose glyphs leave the rectangle they are drawn in,
// and interactive controls lying on one another or under something else.
// Rows of a scrolling container may lie outside it: scrolling brings them.
#pragma once

#include "support/user_input.h"
#include "ui/combo_ui.h"
#include "ui/container_ui.h"
#include "ui/control_ui.h"
#include "ui/edit_ui.h"
#include "ui/label_button_ui.h"
#include "ui/ui_attr.h"

#include <QFontMetricsF>
#include <QLineEdit>
#include <QRegion>
#include <QTextLayout>
#include <QWidget>
#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

namespace kx::test {

inline std::string NameOf(const ui::CControlUI* c) {
    return (c->GetName().isEmpty() ? c->GetClass() : c->GetName()).toStdString();
}

inline std::string Describe(const QRect& r) {
    return std::to_string(r.x()) + "," + std::to_string(r.y()) + " " + std::to_string(r.width()) +
           "x" + std::to_string(r.height());
}

inline std::vector<std::string> ClippedControls(QWidget* top) {
    std::vector<std::string> clipped;
    for (auto* c : top->findChildren<ui::CControlUI*>()) {
        auto* parent = dynamic_cast<ui::CControlUI*>(c->parentWidget());
        if (!parent || !c->isVisibleTo(top) || c->width() <= 0 || c->height() <= 0)
            continue;
        if (auto* box = dynamic_cast<ui::CContainerUI*>(parent); box && box->IsScrollEnabled())
            continue;
        if (!parent->rect().contains(c->geometry()))
            clipped.push_back(NameOf(c) + " in " + NameOf(parent) + " at " +
                              Describe(c->geometry()) + " of " + std::to_string(parent->width()) +
                              "x" + std::to_string(parent->height()));
    }
    return clipped;
}

// Controls a user clicks, types into or drags.
inline bool IsInteractive(ui::CControlUI* c) {
    if (!c->IsMouseEnabled())
        return false;
    for (const char* kind : {"Button", "Edit", "RichEdit", "Combo", "Slider", "List",
                             "ListContainerElement", "ListLabelElement", "ColorPalette"})
        if (c->GetInterface(QString::fromLatin1(kind)))
            return true;
    return false;
}

// A control that shows something of its own (a spacer shows nothing).
inline bool ShowsSomething(ui::CControlUI* c) {
    return IsInteractive(c) || !c->GetText().isEmpty() || c->GetBkColor() != 0 ||
           !c->GetBkImage().isEmpty() || c->GetBorderSize() > 0;
}

// Inside a scrolling container: its place depends on the scroll position.
inline bool Scrolled(const ui::CControlUI* c, const QWidget* top) {
    for (const QWidget* w = c->parentWidget(); w && w != top; w = w->parentWidget())
        if (auto* box = dynamic_cast<const ui::CContainerUI*>(w); box && box->IsScrollEnabled())
            return true;
    return false;
}

// The part of the control a user sees: its rectangle in window coordinates
// cut by every control it lies in.
inline QRect ShownRect(const QWidget* c, const QWidget* top) {
    QRect r(c->mapTo(top, QPoint(0, 0)), c->size());
    for (const QWidget* w = c->parentWidget(); w && w != top; w = w->parentWidget())
        r &= QRect(w->mapTo(top, QPoint(0, 0)), w->size());
    return r & top->rect();
}

// What of the control answers the pointer: its shape where it has one.
inline QRegion ShownRegion(const QWidget* c, const QWidget* top) {
    const QPoint at = c->mapTo(top, QPoint(0, 0));
    const QRegion own =
        c->mask().isEmpty() ? QRegion(QRect(at, c->size())) : c->mask().translated(at);
    return own & ShownRect(c, top);
}

// Where the glyphs of `text` land when drawn as the controls draw text into
// `box` (aligned, wrapped at its width with `wrap`), relative to the box:
// the lines are laid out as the painter lays them out, each line's ink is
// its glyphs' tight bounds (fallback fonts included) on its baseline.
inline QRectF InkOf(const QString& text, const QFont& font, const QSize& box, Qt::Alignment align,
                    bool wrap) {
    QTextLayout layout(text, font);
    QTextOption option(Qt::AlignLeft);
    option.setWrapMode(wrap ? QTextOption::WordWrap : QTextOption::NoWrap);
    layout.setTextOption(option);
    struct Line {
        QString text;
        double top, ascent, width;
    };
    std::vector<Line> lines;
    double height = 0, widest = 0;
    layout.beginLayout();
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        constexpr double kUnbounded = 1e6;
        line.setLineWidth(wrap ? box.width() : kUnbounded);
        line.setPosition(QPointF(0, height));
        lines.push_back({text.mid(line.textStart(), line.textLength()), height, line.ascent(),
                         line.naturalTextWidth()});
        height += line.height();
        widest = std::max(widest, line.naturalTextWidth());
    }
    layout.endLayout();
    const double dy = (align & Qt::AlignBottom)    ? box.height() - height
                      : (align & Qt::AlignVCenter) ? (box.height() - height) / 2
                                                   : 0;
    // Unwrapped text is placed by its width; wrapped lines each within the box.
    auto dx = [&](double width) {
        const double room = wrap ? box.width() : box.width() - (widest - width);
        return (align & Qt::AlignRight)     ? room - width
               : (align & Qt::AlignHCenter) ? (room - width) / 2
                                            : 0.0;
    };
    const QFontMetricsF metrics(font);
    QRectF ink;
    for (const Line& l : lines)
        ink |= metrics.tightBoundingRect(l.text).translated(dx(l.width), dy + l.top + l.ascent);
    return ink;
}

// Why the shown text of a control is cut, or empty when it is whole.
inline std::string CutText(ui::CControlUI* c) {
    QString text;
    QFont font;
    QRect box;
    Qt::Alignment align = Qt::AlignLeft | Qt::AlignVCenter;
    bool wrap = false;
    if (auto* edit = dynamic_cast<ui::CEditUI*>(c)) {
        const QLineEdit* line = edit->GetNativeEdit();
        text = line->text().isEmpty() ? line->placeholderText() : line->displayText();
        font = line->font();
        constexpr int kLineMargin = 2; // QLineEdit's own, each side
        box = line->geometry().adjusted(kLineMargin, 0, -kLineMargin, 0);
        align = line->alignment();
    } else if (dynamic_cast<ui::CRichEditUI*>(c)) {
        return {}; // wraps and scrolls its text
    } else if (auto* combo = dynamic_cast<ui::CComboUI*>(c)) {
        text = combo->GetText();
        font = combo->ResolveFont(combo->GetFont());
        const QMargins pad =
            ui::attr::ParseMargins(combo->GetAttribute(QStringLiteral("textpadding")));
        box = combo->rect().adjusted(combo->Scale(pad.left()), combo->Scale(pad.top()),
                                     -combo->Scale(pad.right()), -combo->Scale(pad.bottom()));
    } else if (auto* label = dynamic_cast<ui::CLabelUI*>(c)) {
        if (c->GetInterface(QStringLiteral("Progress")))
            return {};
        text = label->GetText();
        font = label->ResolveFont(label->GetFont());
        box = label->TextRect();
        align = label->GetTextAlign();
        wrap = label->IsWordBreak();
    } else {
        return {};
    }
    if (text.isEmpty())
        return {};
    constexpr double kSlack = 1.0; // glyph bearings and sub-pixel placement
    const QRectF ink = InkOf(text, font, box.size(), align, wrap);
    if (ink.left() < -kSlack || ink.top() < -kSlack || ink.right() > box.width() + kSlack ||
        ink.bottom() > box.height() + kSlack)
        return "\"" + text.toStdString() + "\" needs " +
               std::to_string(int(std::ceil(ink.width()))) + "x" +
               std::to_string(int(std::ceil(ink.height()))) + " at " +
               std::to_string(int(std::floor(ink.left()))) + "," +
               std::to_string(int(std::floor(ink.top()))) + ", has " + std::to_string(box.width()) +
               "x" + std::to_string(box.height());
    return {};
}

// Everything a user would find wrong with the window as it is now.
inline std::vector<std::string> LayoutProblems(QWidget* top) {
    std::vector<std::string> problems;
    struct Shown {
        ui::CControlUI* control;
        QRegion region;
    };
    std::vector<Shown> interactive;
    const QRect window = top->rect();
    for (auto* c : top->findChildren<ui::CControlUI*>()) {
        if (!c->isVisibleTo(top))
            continue;
        const std::string name = NameOf(c);
        const bool scrolled = Scrolled(c, top);
        const QRect inWindow(c->mapTo(top, QPoint(0, 0)), c->size());
        if ((c->width() <= 0 || c->height() <= 0) && ShowsSomething(c)) {
            problems.push_back(name + " has no size (" + Describe(c->geometry()) + ")");
            continue;
        }
        if (c->width() <= 0 || c->height() <= 0)
            continue;
        auto* parent = dynamic_cast<ui::CControlUI*>(c->parentWidget());
        auto* box = dynamic_cast<ui::CContainerUI*>(parent);
        if (parent && !(box && box->IsScrollEnabled()) && !parent->rect().contains(c->geometry()))
            problems.push_back(name + " sticks out of " + NameOf(parent) + " (" +
                               Describe(c->geometry()) + " in " + std::to_string(parent->width()) +
                               "x" + std::to_string(parent->height()) + ")");
        else if (!scrolled && !window.contains(inWindow))
            problems.push_back(name + " sticks out of the window (" + Describe(inWindow) + ")");
        if (const std::string cut = CutText(c); !cut.empty())
            problems.push_back(name + " cuts its text: " + cut);
        if (IsInteractive(c)) {
            const QRect shown = ShownRect(c, top);
            if (!shown.isEmpty())
                interactive.push_back({c, ShownRegion(c, top)});
            // Under its centre a click must find the control itself.
            if (!scrolled && shown == inWindow && c->isEnabled())
                if (const std::string why = WhyUnreachable(c); !why.empty())
                    problems.push_back(why);
        }
    }
    for (std::size_t i = 0; i < interactive.size(); ++i)
        for (std::size_t j = i + 1; j < interactive.size(); ++j) {
            const Shown& a = interactive[i];
            const Shown& b = interactive[j];
            if (a.control->isAncestorOf(b.control) || b.control->isAncestorOf(a.control))
                continue;
            if (!a.region.boundingRect().intersects(b.region.boundingRect()))
                continue;
            if (const QRegion both = a.region & b.region; !both.isEmpty())
                problems.push_back(NameOf(a.control) + " and " + NameOf(b.control) + " overlap (" +
                                   Describe(both.boundingRect()) + ")");
        }
    return problems;
}

} // namespace kx::test
