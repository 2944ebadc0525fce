/*
 * Maps a value between m_min and m_max to a painted fill and, in the slider, to a thumb, and maps
 * pointer positions back to values. FillRect, GetThumbRect and ValueAt all measure from the
 * virtual TrackRect, so a change to that geometry moves painting and hit testing together. Mouse,
 * wheel and key input goes through SetValue, which clamps and repaints, while the handlers compare
 * old and new values and send the notifications themselves.
 */
#include "ui/slider_ui.h"

#include "ui/render_engine.h"
#include "ui/ui_attr.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QWheelEvent>
#include <algorithm>

namespace kx::ui {

CProgressUI::CProgressUI(QWidget* parent) : CLabelUI(parent) {
    m_align = Qt::AlignCenter;
}

QString CProgressUI::GetClass() const {
    return QStringLiteral("ProgressUI");
}

void* CProgressUI::GetInterface(const QString& name) {
    return name == QStringLiteral("Progress") ? this : CLabelUI::GetInterface(name);
}

void CProgressUI::SetAttribute(const QString& name, const QString& value) {
    if (name == QStringLiteral("min"))
        SetMinValue(attr::ParseInt(value));
    else if (name == QStringLiteral("max"))
        SetMaxValue(attr::ParseInt(value, 100));
    else if (name == QStringLiteral("value"))
        SetValue(attr::ParseInt(value));
    // A value that arrives before its range has been clamped to the old range, so its text is read
    // again here. With the default range 0 to 100, value="150" first gives 100; a following
    // max="200" then brings it to 150.
    if ((name == QStringLiteral("min") || name == QStringLiteral("max")) &&
        HasAttribute(QStringLiteral("value")))
        SetValue(attr::ParseInt(GetAttribute(QStringLiteral("value")))); // in any attribute order
    if (name == QStringLiteral("hor"))
        SetHorizontal(attr::ParseBool(value));
    else if (name == QStringLiteral("foreimage"))
        SetForeImage(value);
    else if (name == QStringLiteral("forecolor"))
        SetForeColor(attr::ParseColor(value));
    CLabelUI::SetAttribute(name, value);
}

void CProgressUI::SetMinValue(int v) {
    m_min = v;
    // Keeps m_min <= m_max, which std::clamp requires. The limit set last wins: on a range of 0 to
    // 100, a minimum of 150 gives 150 to 150 and a value of 150.
    m_max = std::max(m_max, m_min);
    m_value = std::clamp(m_value, m_min, m_max);
    update();
}

void CProgressUI::SetMaxValue(int v) {
    m_max = v;
    // The mirror case: on a range of 10 to 100, a maximum of 5 pulls the minimum down to 5 as
    // well.
    m_min = std::min(m_min, m_max);
    m_value = std::clamp(m_value, m_min, m_max);
    update();
}

void CProgressUI::SetValue(int v) {
    v = std::clamp(v, m_min, m_max);
    if (v == m_value)
        return;
    m_value = v;
    update();
}

void CProgressUI::SetHorizontal(bool h) {
    m_horizontal = h;
    update();
}

void CProgressUI::SetForeImage(const QString& image) {
    m_foreImage = image;
    update();
}

void CProgressUI::SetForeColor(quint32 argb) {
    m_foreColor = argb;
    update();
}

QRect CProgressUI::FillRect() const {
    const QRect track = TrackRect();
    // A range with equal ends counts as empty, which also avoids dividing by zero.
    const double part = m_max > m_min ? double(m_value - m_min) / (m_max - m_min) : 0.0;
    // The fill starts at the control's edge, not the track's, so it reaches the middle of a
    // slider's thumb. With width 110 and a thumb of 10 at scale 1.0, the track is 5 to 104; value
    // 50 of 0 to 100 fills 5 + 50 = 55 pixels, and the thumb is centred at x = 55.
    if (m_horizontal)
        return QRect(rect().left(), rect().top(),
                     track.left() - rect().left() + qRound(track.width() * part), rect().height());
    // Vertical bars grow upwards. QRect::bottom() is the last row inside the rectangle, hence the
    // + 1 below: a plain bar 100 high at a quarter has h = 25 and top 99 + 1 - 25 = 75, covering
    // rows 75 to 99.
    const int h = rect().bottom() - track.bottom() + qRound(track.height() * part);
    return QRect(rect().left(), rect().bottom() + 1 - h, rect().width(), h);
}

void CProgressUI::PaintStatusImage(QPainter& p) {
    const QRect fill = FillRect();
    if (fill.isEmpty())
        return;
    CRenderEngine::DrawColor(p, fill, m_foreColor, Scale(GetBorderRound()));
    if (!m_foreImage.isEmpty()) {
        // The image is not fitted to the fill, so a growing value uncovers more of it instead of
        // stretching it. The restore matters to CSliderUI, which paints its thumb with the same
        // painter afterwards and would otherwise have it clipped.
        p.save();
        p.setClipRect(fill);
        DrawImage(p, m_foreImage);
        p.restore();
    }
}

CSliderUI::CSliderUI(QWidget* parent) : CProgressUI(parent) {
    // Arrow keys need the keyboard focus, which a click gives; the Tab key does not stop here.
    setFocusPolicy(Qt::ClickFocus);
}

QString CSliderUI::GetClass() const {
    return QStringLiteral("SliderUI");
}

void* CSliderUI::GetInterface(const QString& name) {
    return name == QStringLiteral("Slider") ? this : CProgressUI::GetInterface(name);
}

void CSliderUI::SetAttribute(const QString& name, const QString& value) {
    if (name == QStringLiteral("step"))
        SetChangeStep(attr::ParseInt(value, 1));
    else if (name == QStringLiteral("thumbsize"))
        SetThumbSize(attr::ParseSize(value));
    else if (name == QStringLiteral("thumbimage"))
        SetThumbImage(value);
    else if (name == QStringLiteral("thumbhotimage"))
        m_thumbHotImage = value;
    else if (name == QStringLiteral("thumbpushedimage"))
        m_thumbPushedImage = value;
    else if (name == QStringLiteral("thumbcolor"))
        m_thumbColor = attr::ParseColor(value);
    CProgressUI::SetAttribute(name, value);
}

void CSliderUI::SetThumbSize(QSize size) {
    m_thumbSize = size;
    update();
}

void CSliderUI::SetThumbImage(const QString& image) {
    m_thumbImage = image;
    update();
}

// Half a thumb is left free at each end so that the thumb stays inside the control at both limits.
// The length is at least 1 because ValueAt divides by it, even when the control is smaller than
// its thumb.
QRect CSliderUI::TrackRect() const {
    const int tw = Scale(m_thumbSize.width());
    const int th = Scale(m_thumbSize.height());
    if (m_horizontal)
        return QRect(tw / 2, 0, std::max(1, width() - tw), height());
    return QRect(0, th / 2, width(), std::max(1, height() - th));
}

QRect CSliderUI::GetThumbRect() const {
    const QSize ts(Scale(m_thumbSize.width()), Scale(m_thumbSize.height()));
    const QRect track = TrackRect();
    const double part = m_max > m_min ? double(m_value - m_min) / (m_max - m_min) : 0.0;
    QRect r(QPoint(0, 0), ts);
    if (m_horizontal)
        r.moveCenter(QPoint(track.left() + qRound(track.width() * part), height() / 2));
    else
        r.moveCenter(QPoint(width() / 2, track.bottom() - qRound(track.height() * part)));
    return r;
}

// The inverse of GetThumbRect: a pointer position becomes a share of the track, then a value.
// Positions beyond the ends count as the ends, so a drag may leave the control.
int CSliderUI::ValueAt(QPoint pos) const {
    const QRect track = TrackRect();
    const double part = m_horizontal ? double(pos.x() - track.left()) / track.width()
                                     : double(track.bottom() - pos.y()) / track.height();
    const int raw = m_min + qRound(std::clamp(part, 0.0, 1.0) * (m_max - m_min));
    // Rounds to the nearest step, counted from m_min and not from zero: with minimum 0 and step
    // 10, raw 44 gives 40 and raw 47 gives 50. SetChangeStep keeps m_step at 1 or more, so the
    // division is defined.
    const int stepped = m_min + (raw - m_min + m_step / 2) / m_step * m_step;
    // Rounding can pass the maximum: with a range of 0 to 95 and step 10, raw 95 becomes 100 and
    // is brought back to 95.
    return std::clamp(stepped, m_min, m_max);
}

void CSliderUI::PaintStatusImage(QPainter& p) {
    CProgressUI::PaintStatusImage(p);
    const QRect thumb = GetThumbRect();
    // While dragging, the pushed image comes first; if there is none, the hot image is used under
    // the pointer, else the normal one.
    const QString& image = m_dragging && !m_thumbPushedImage.isEmpty() ? m_thumbPushedImage
                           : IsHot() && !m_thumbHotImage.isEmpty()     ? m_thumbHotImage
                                                                       : m_thumbImage;
    // Without an image, or when DrawImage returns false, the thumb falls through to a plain
    // ellipse.
    if (!image.isEmpty() && DrawImage(p, image, thumb))
        return;
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(attr::ToQColor(isEnabled() ? m_thumbColor : 0xFF808080));
    p.drawEllipse(QRectF(thumb));
    p.restore();
}

// Moves from the current value without snapping to the step grid: value 7 with step 5 goes to 12.
// At a limit SetValue changes nothing, and so no notification goes out.
void CSliderUI::Step(int steps) {
    const int old = m_value;
    SetValue(m_value + steps * m_step);
    if (m_value != old)
        SendNotify(notify::kValueChanged);
}

void CSliderUI::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton || !isEnabled()) {
        event->ignore();
        return;
    }
    m_dragging = true;
    // Kept for the release, which compares against it to decide whether the whole gesture changed
    // the value.
    m_valueAtPress = m_value;
    const int v = ValueAt(event->position().toPoint());
    if (v != m_value) {
        SetValue(v);
        SendNotify(notify::kMoveValueChanged);
    }
    update();
}

void CSliderUI::mouseMoveEvent(QMouseEvent* event) {
    if (!m_dragging) {
        event->ignore();
        return;
    }
    const int v = ValueAt(event->position().toPoint());
    if (v != m_value) {
        SetValue(v);
        SendNotify(notify::kMoveValueChanged);
    }
}

void CSliderUI::mouseReleaseEvent(QMouseEvent* event) {
    if (!m_dragging || event->button() != Qt::LeftButton) {
        event->ignore();
        return;
    }
    // Cleared before the notification, so a receiver that asks IsDragging sees the gesture as
    // finished.
    m_dragging = false;
    SetValue(ValueAt(event->position().toPoint()));
    update();
    // Compares with the value at the press, not with the last move: dragging from 30 to 60 and
    // back to 30 sends move notifications but no final one.
    if (m_value != m_valueAtPress)
        SendNotify(notify::kValueChanged);
}

void CSliderUI::wheelEvent(QWheelEvent* event) {
    if (!isEnabled())
        return;
    // Qt reports 120 for one notch of a common wheel. A delta of 240 makes a single Step(2) call,
    // hence at most one notification.
    const int steps = event->angleDelta().y() / 120;
    if (steps != 0)
        Step(steps);
}

void CSliderUI::keyPressEvent(QKeyEvent* event) {
    switch (event->key()) {
    case Qt::Key_Left:
    case Qt::Key_Down:
        Step(-1);
        break;
    case Qt::Key_Right:
    case Qt::Key_Up:
        Step(1);
        break;
    default:
        CProgressUI::keyPressEvent(event);
    }
}

} // namespace kx::ui
