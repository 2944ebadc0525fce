/*
 * Draws text and turns mouse and key input into button clicks. Attribute strings are parsed into
 * members, changes ask for a repaint, and painting combines the members with the live state
 * (enabled, hot, pushed, focused). The text control is the label with other starting values; the
 * button overrides the colour hook that the label's PaintText calls, so it needs no text painting
 * of its own. Press, move and release share m_captured and m_pushed, and clicks from mouse and
 * keyboard both go through Activate.
 */
#include "ui/label_button_ui.h"

#include "ui/paint_manager.h"
#include "ui/render_engine.h"
#include "ui/ui_attr.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>

namespace kx::ui {

CLabelUI::CLabelUI(QWidget* parent) : CControlUI(parent) {}

QString CLabelUI::GetClass() const {
    return QStringLiteral("LabelUI");
}

// The result is a void pointer, so the caller must cast it to exactly the class that belongs to
// the name. Other names go up the chain, which is why a button also answers to "Label".
void* CLabelUI::GetInterface(const QString& name) {
    return name == QStringLiteral("Label") ? this : CControlUI::GetInterface(name);
}

// A name goes on to the base class even when it was handled here. Both align and valign write
// m_align, so the present value is handed to the parser along with the new string.
void CLabelUI::SetAttribute(const QString& name, const QString& value) {
    if (name == QStringLiteral("textcolor"))
        SetTextColor(attr::ParseColor(value));
    else if (name == QStringLiteral("disabledtextcolor"))
        SetDisabledTextColor(attr::ParseColor(value));
    else if (name == QStringLiteral("textpadding"))
        SetTextPadding(attr::ParseMargins(value));
    else if (name == QStringLiteral("align") || name == QStringLiteral("valign"))
        SetTextAlign(attr::ParseAlign(value, m_align));
    else if (name == QStringLiteral("wordbreak") || name == QStringLiteral("multiline"))
        SetWordBreak(attr::ParseBool(value));
    else if (name == QStringLiteral("endellipsis"))
        SetEndEllipsis(attr::ParseBool(value));
    CControlUI::SetAttribute(name, value);
}

void CLabelUI::SetTextColor(quint32 argb) {
    m_textColor = argb;
    // update() only queues a repaint and Qt merges queued ones, so several setters in a row cost
    // one paint.
    update();
}

void CLabelUI::SetDisabledTextColor(quint32 argb) {
    m_disabledTextColor = argb;
    update();
}

void CLabelUI::SetTextPadding(const QMargins& padding) {
    m_textPadding = padding;
    update();
}

void CLabelUI::SetTextAlign(Qt::Alignment align) {
    m_align = align;
    update();
}

void CLabelUI::SetWordBreak(bool wrap) {
    m_wordBreak = wrap;
    update();
}

void CLabelUI::SetEndEllipsis(bool elide) {
    m_endEllipsis = elide;
    update();
}

// Zero means "not set": the manager's default is used then, or grey and white when the control has
// no manager. A colour of 0 therefore cannot be chosen as such.
quint32 CLabelUI::CurrentTextColor() const {
    CPaintManagerUI* pm = GetManager();
    if (!isEnabled())
        return m_disabledTextColor ? m_disabledTextColor
                                   : (pm ? pm->GetDefaultDisabledColor() : 0xFF808080);
    return m_textColor ? m_textColor : (pm ? pm->GetDefaultTextColor() : 0xFFFFFFFF);
}

QRect CLabelUI::TextRect() const {
    // The right and bottom edges move by negative amounts to shrink the rectangle. At a scale of
    // 1, a width of 100 with paddings 4 and 6 leaves 90.
    return rect().adjusted(Scale(m_textPadding.left()), Scale(m_textPadding.top()),
                           -Scale(m_textPadding.right()), -Scale(m_textPadding.bottom()));
}

void CLabelUI::PaintText(QPainter& p) {
    // Qt's alignment bits and text flags do not overlap, so both travel in one int.
    int flags = static_cast<int>(m_align);
    if (m_wordBreak)
        flags |= Qt::TextWordWrap;
    CRenderEngine::DrawText(p, GetManager(), TextRect(), GetText(), CurrentTextColor(),
                            ResolveFont(GetFont()), flags, m_endEllipsis);
}

CTextUI::CTextUI(QWidget* parent) : CLabelUI(parent) {
    // These are starting values only; the wordbreak and align attributes can still change them.
    m_wordBreak = true;
    m_align = Qt::AlignLeft | Qt::AlignTop;
}

QString CTextUI::GetClass() const {
    return QStringLiteral("TextUI");
}

void* CTextUI::GetInterface(const QString& name) {
    return name == QStringLiteral("Text") ? this : CLabelUI::GetInterface(name);
}

CButtonUI::CButtonUI(QWidget* parent) : CLabelUI(parent) {
    m_align = Qt::AlignCenter;
    // A click gives the button the focus but Tab does not; with the focus, keyPressEvent can
    // trigger it.
    setFocusPolicy(Qt::ClickFocus);
}

QString CButtonUI::GetClass() const {
    return QStringLiteral("ButtonUI");
}

void* CButtonUI::GetInterface(const QString& name) {
    return name == QStringLiteral("Button") ? this : CLabelUI::GetInterface(name);
}

void CButtonUI::SetAttribute(const QString& name, const QString& value) {
    // The tables map a name to a pointer to member and are built once, on the first call. A new
    // image or colour attribute needs only a row here.
    static const QHash<QString, QString CButtonUI::*> images = {
        {"normalimage", &CButtonUI::m_normalImage},
        {"hotimage", &CButtonUI::m_hotImage},
        {"pushedimage", &CButtonUI::m_pushedImage},
        {"focusedimage", &CButtonUI::m_focusedImage},
        {"disabledimage", &CButtonUI::m_disabledImage},
        {"foreimage", &CButtonUI::m_foreImage},
        {"hotforeimage", &CButtonUI::m_hotForeImage},
    };
    static const QHash<QString, quint32 CButtonUI::*> colours = {
        {"hottextcolor", &CButtonUI::m_hotTextColor},
        {"pushedtextcolor", &CButtonUI::m_pushedTextColor},
        {"hotbkcolor", &CButtonUI::m_hotBkColor},
        {"pushedbkcolor", &CButtonUI::m_pushedBkColor},
    };
    if (const auto it = images.constFind(name); it != images.constEnd()) {
        // The inner star reads the member pointer from the iterator, the outer operator applies it
        // to this button.
        this->*(*it) = value;
        update();
    } else if (const auto ct = colours.constFind(name); ct != colours.constEnd()) {
        this->*(*ct) = attr::ParseColor(value);
        update();
    }
    CLabelUI::SetAttribute(name, value);
}

// The base class decides whether the control may act; when it refuses, no click is sent.
bool CButtonUI::Activate() {
    if (!CLabelUI::Activate())
        return false;
    SendNotify(notify::kClick);
    return true;
}

void CButtonUI::SetNormalImage(const QString& image) {
    m_normalImage = image;
    update();
}

void CButtonUI::SetHotImage(const QString& image) {
    m_hotImage = image;
    update();
}

void CButtonUI::SetPushedImage(const QString& image) {
    m_pushedImage = image;
    update();
}

void CButtonUI::SetDisabledImage(const QString& image) {
    m_disabledImage = image;
    update();
}

void CButtonUI::SetForeImage(const QString& image) {
    m_foreImage = image;
    update();
}

void CButtonUI::PaintBkColor(QPainter& p) {
    quint32 colour = GetBkColor();
    // Pushed goes before hot. A pushed button without a pushed colour can still take the hot one,
    // and without either it keeps the plain background.
    if (m_pushed && m_pushedBkColor)
        colour = m_pushedBkColor;
    else if (IsHot() && m_hotBkColor && isEnabled())
        colour = m_hotBkColor;
    CRenderEngine::DrawColor(p, rect(), colour, Scale(GetBorderRound()));
}

void CButtonUI::PaintStatusImage(QPainter& p) {
    // The first image that exists for the state, falling back towards normal.
    auto first = [&](std::initializer_list<const QString*> list) {
        // An image that fails to draw counts as missing, so the next one in the list gets its
        // chance.
        for (const QString* s : list) {
            if (!s->isEmpty() && DrawImage(p, *s))
                return;
        }
    };
    // The order of the tests is the priority: disabled, pushed, hot, focused. A focused button
    // under the pointer thus shows its hot image.
    if (!isEnabled())
        first({&m_disabledImage, &m_normalImage});
    else if (m_pushed)
        first({&m_pushedImage, &m_hotImage, &m_normalImage});
    else if (IsHot())
        first({&m_hotImage, &m_normalImage});
    else if (hasFocus())
        first({&m_focusedImage, &m_normalImage});
    else
        first({&m_normalImage});
    // The foreground goes on top of the state image, and the hot one replaces the plain one
    // instead of adding to it.
    if (IsHot() && !m_hotForeImage.isEmpty())
        DrawImage(p, m_hotForeImage);
    else if (!m_foreImage.isEmpty())
        DrawImage(p, m_foreImage);
}

// A state without its own colour falls through: pushed, then hot, then the label's choice, which
// also covers the disabled state.
quint32 CButtonUI::CurrentTextColor() const {
    if (isEnabled() && m_pushed && m_pushedTextColor)
        return m_pushedTextColor;
    if (isEnabled() && IsHot() && m_hotTextColor)
        return m_hotTextColor;
    return CLabelUI::CurrentTextColor();
}

void CButtonUI::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton || !isEnabled()) {
        event->ignore();
        return;
    }
    // m_captured lasts from press to release, while m_pushed follows the pointer and is false
    // whenever it is dragged outside.
    m_pushed = true;
    m_captured = true;
    update();
}

void CButtonUI::mouseMoveEvent(QMouseEvent* event) {
    if (!m_captured) {
        event->ignore();
        return;
    }
    const bool inside = rect().contains(event->position().toPoint());
    // Moves that do not cross the edge change nothing, so they cause no repaint.
    if (inside != m_pushed) {
        m_pushed = inside;
        update();
    }
}

void CButtonUI::mouseReleaseEvent(QMouseEvent* event) {
    if (!m_captured || event->button() != Qt::LeftButton) {
        event->ignore();
        return;
    }
    // Both flags are reset before Activate, so code that reacts to the click finds the button
    // released. The click is worked out first because it needs the old m_pushed.
    m_captured = false;
    const bool click = m_pushed && rect().contains(event->position().toPoint());
    m_pushed = false;
    update();
    if (click)
        Activate();
}

void CButtonUI::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Space || event->key() == Qt::Key_Return ||
        event->key() == Qt::Key_Enter) {
        // The key acts on press and leaves m_pushed alone, so the button does not take its pushed
        // look.
        Activate();
        return;
    }
    CLabelUI::keyPressEvent(event);
}

} // namespace kx::ui
