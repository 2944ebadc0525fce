/*
 * Paints a picture and a small delete badge over an ordinary button and tells a release on the
 * badge from one on the rest. SetAttribute supplies the images, mouseMoveEvent picks the badge
 * image for the pointer's position, and PaintStatusImage draws the result. Press and release share
 * m_captured and m_pushed, so a release counts only after a left press on the enabled button.
 */
#include "panels/hand_img_button_ui.h"

#include <QMouseEvent>

namespace kx::panels {

CHandImgButtonUI::CHandImgButtonUI() {
    SetHoverNotify(true);
}

void* CHandImgButtonUI::GetInterface(const QString& name) {
    if (name == QLatin1String("HandImgButton"))
        return this;
    return CButtonUI::GetInterface(name);
}

void CHandImgButtonUI::SetAttribute(const QString& name, const QString& value) {
    if (name == QLatin1String("handimage"))
        m_handImage = value;
    else if (name == QLatin1String("deletenormalimage"))
        m_deleteNormal = m_badgeShown = value;
    else if (name == QLatin1String("deletehotimage"))
        m_deleteHot = value;
    else
        return CButtonUI::SetAttribute(name, value);
    update();
}

void CHandImgButtonUI::SetBadgeHidden(bool hidden) {
    m_badgeHidden = hidden;
    update();
}

QRect CHandImgButtonUI::BadgeRect() const {
    const QRect r = rect();
    // QRect::right() is one less than the true edge, hence the + 1: a 100 × 100 button at scale 1
    // has its badge at 70, 71.
    return {r.right() + 1 - Scale(30), r.bottom() + 1 - Scale(29), Scale(20), Scale(20)};
}

void CHandImgButtonUI::PaintStatusImage(QPainter& p) {
    CButtonUI::PaintStatusImage(p);
    if (!m_handImage.isEmpty())
        DrawImage(p, m_handImage);
    if (IsHot() && !m_badgeHidden && !m_badgeShown.isEmpty())
        DrawImage(p, m_badgeShown, BadgeRect());
}

void CHandImgButtonUI::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton || !IsEnabled())
        return CControlUI::mousePressEvent(event);
    m_pushed = m_captured = true;
    update();
}

// Qt sends this in place of the second press; without it the second release of a quick pair would
// find m_captured unset.
void CHandImgButtonUI::mouseDoubleClickEvent(QMouseEvent* event) {
    mousePressEvent(event);
}

void CHandImgButtonUI::mouseMoveEvent(QMouseEvent* event) {
    const QPoint at = event->position().toPoint();
    const QString badge = BadgeRect().contains(at) ? m_deleteHot : m_deleteNormal;
    if (badge != m_badgeShown) {
        m_badgeShown = badge;
        update();
    }
    // While captured, the button looks pushed only with the pointer inside it.
    if (m_captured && rect().contains(at) != m_pushed) {
        m_pushed = !m_pushed;
        update();
    }
}

void CHandImgButtonUI::mouseReleaseEvent(QMouseEvent* event) {
    if (!m_captured || event->button() != Qt::LeftButton)
        return CControlUI::mouseReleaseEvent(event);
    const QPoint at = event->position().toPoint();
    m_pushed = m_captured = false;
    update();
    // The badge is tested first because it overlaps the button's own area. A release outside both
    // sends nothing.
    if (!m_badgeHidden && BadgeRect().contains(at))
        SendNotify(QStringLiteral("click_handdelete"));
    else if (rect().contains(at))
        Activate();
}

} // namespace kx::panels
