/*
 * Shows a picture at full size and lets the user drag it when it is larger than the control.
 * Measure reads the picture's size and resets the visible part, m_source; mouseMoveEvent shifts
 * that rectangle, and DrawingString turns it into the text that PaintStatusImage draws. m_last
 * holds the previous pointer position, so each move applies just the step since the last one.
 */
#include "panels/hand_img_select_button_ui.h"

#include "ui/render_engine.h"

#include <QMouseEvent>
#include <algorithm>

namespace kx::panels {

CHandImgSelectButtonUI::CHandImgSelectButtonUI() {
    SetHoverNotify(true);
}

void* CHandImgSelectButtonUI::GetInterface(const QString& name) {
    if (name == QLatin1String("HandImgSelectButton"))
        return this;
    return CButtonUI::GetInterface(name);
}

void CHandImgSelectButtonUI::SetAttribute(const QString& name, const QString& value) {
    if (name != QLatin1String("handimage"))
        return CButtonUI::SetAttribute(name, value);
    m_handImage = value;
    Measure();
}

// Runs for a new image and after each resize, and puts the view back at the top-left corner.
// m_picture must be set before m_source, because Pannable compares it with the control's size.
void CHandImgSelectButtonUI::Measure() {
    m_picture =
        m_handImage.isEmpty() ? QSize() : ui::CRenderEngine::ImageSize(GetManager(), m_handImage);
    m_source = QRect(QPoint(0, 0), Pannable() ? size() : m_picture);
    update();
}

void CHandImgSelectButtonUI::resizeEvent(QResizeEvent* event) {
    CButtonUI::resizeEvent(event);
    Measure();
}

bool CHandImgSelectButtonUI::Pannable() const {
    return m_picture.width() > width() || m_picture.height() > height();
}

QString CHandImgSelectButtonUI::DrawingString() const {
    if (!Pannable())
        return m_handImage;
    // QRect's right and bottom are inclusive while the string takes the edges one past them: a 100
    // × 100 view moved 30 to the right reads '30,0,130,100'.
    return QStringLiteral("file='%1' source='%2,%3,%4,%5'")
        .arg(m_handImage)
        .arg(m_source.left())
        .arg(m_source.top())
        .arg(m_source.right() + 1)
        .arg(m_source.bottom() + 1);
}

void CHandImgSelectButtonUI::PaintStatusImage(QPainter& p) {
    CButtonUI::PaintStatusImage(p);
    if (!m_handImage.isEmpty())
        DrawImage(p, DrawingString());
}

void CHandImgSelectButtonUI::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton || !IsEnabled())
        return CControlUI::mousePressEvent(event);
    m_pushed = m_captured = m_dragging = true;
    m_last = event->position().toPoint();
}

void CHandImgSelectButtonUI::mouseDoubleClickEvent(QMouseEvent* event) {
    mousePressEvent(event);
}

void CHandImgSelectButtonUI::mouseMoveEvent(QMouseEvent* event) {
    if (!m_dragging)
        return;
    const QPoint at = event->position().toPoint();
    // For a picture 300 wide in a control 100 wide, right() starts at 99, so the view can move at
    // most 300 - 1 - 99 = 200. The max with 0 keeps the upper bound from falling below the lower
    // one, which std::clamp requires, when only the other direction overflows.
    if (Pannable()) {
        // Dragging left shows more of the right, never past the picture's edges.
        const int dx = std::clamp(m_last.x() - at.x(), -m_source.left(),
                                  std::max(0, m_picture.width() - 1 - m_source.right()));
        const int dy = std::clamp(m_last.y() - at.y(), -m_source.top(),
                                  std::max(0, m_picture.height() - 1 - m_source.bottom()));
        m_source.translate(dx, dy);
    }
    // Updated even when the view is stopped at an edge, so dragging back moves the picture at
    // once.
    m_last = at;
    update();
}

void CHandImgSelectButtonUI::mouseReleaseEvent(QMouseEvent* event) {
    if (!m_captured)
        return CControlUI::mouseReleaseEvent(event);
    m_dragging = m_pushed = m_captured = false;
    update();
}

} // namespace kx::panels
