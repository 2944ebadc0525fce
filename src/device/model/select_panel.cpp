#include "device/model/select_panel.h"

#include "device/model/device_key_button.h"

#include <QMouseEvent>
#include <QPainter>

namespace kx::model {

QString CSelectPanelUI::GetClass() const {
    return QStringLiteral("SelectPanel");
}

void* CSelectPanelUI::GetInterface(const QString& name) {
    if (name == QLatin1String("SelectPanel"))
        return this;
    return CVerticalLayoutUI::GetInterface(name);
}

void CSelectPanelUI::mousePressEvent(QMouseEvent* event) {
    if (!isEnabled() || event->button() != Qt::LeftButton)
        return CVerticalLayoutUI::mousePressEvent(event);
    m_pressed = true;
    m_start = m_current = event->position().toPoint();
}

void CSelectPanelUI::mouseMoveEvent(QMouseEvent* event) {
    if (!m_pressed)
        return CVerticalLayoutUI::mouseMoveEvent(event);
    // The first move after the press makes it a drag; there is no minimum distance.
    m_dragging = true;
    m_current = event->position().toPoint();
    // A drag up or to the left gives a negative size, which normalising turns round.
    m_selection = QRect(m_start, m_current).normalized();
    update();
}

void CSelectPanelUI::mouseReleaseEvent(QMouseEvent* event) {
    if (!m_pressed)
        return CVerticalLayoutUI::mouseReleaseEvent(event);
    // Kept before the flags are cleared. A click without a move leaves the keys' selection as it
    // was.
    const bool dragged = m_dragging;
    m_pressed = m_dragging = false;
    m_current = m_start;
    if (!dragged)
        return;
    // Keys and rectangle are both in panel coordinates, and a partial overlap is enough. Keys
    // outside are passed false, so each drag replaces the last selection.
    for (int i = 0; i < GetCount(); ++i)
        if (auto* key = dynamic_cast<CDeviceKeyButtonUI*>(GetItemAt(i)))
            key->SetRubberBandSelected(key->geometry().intersects(m_selection));
    m_selection = QRect();
    update();
    // Sent after the keys are updated, so a listener finds the new selection.
    SendNotify(QStringLiteral("click_select_end"));
}

void CSelectPanelUI::DoPaint(QPainter& p) {
    CVerticalLayoutUI::DoPaint(p);
    const QRect dirty = p.hasClipping() ? p.clipBoundingRect().toAlignedRect() : rect();
    for (int i = 0; i < GetCount(); ++i) {
        auto* key = dynamic_cast<CDeviceKeyButtonUI*>(GetItemAt(i));
        if (!key || !key->isVisible() || !key->geometry().intersects(dirty))
            continue;
        key->SetPaintedByParent(true);
        p.save();
        p.translate(key->pos());
        p.setClipRect(key->rect(), Qt::IntersectClip);
        key->DoPaint(p);
        p.restore();
    }
    if (!m_dragging || m_selection.isEmpty())
        return;
    p.save();
    p.setPen(QColor(0x3D, 0xA5, 0xFF, 220));
    p.setBrush(QColor(0x3D, 0xA5, 0xFF, 40));
    p.drawRect(m_selection.adjusted(0, 0, -1, -1));
    p.restore();
}

} // namespace kx::model
