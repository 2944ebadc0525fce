// An image button with a delete badge near its bottom-right corner, shown
// while the pointer is over the button. Releasing on the badge sends
// "click_handdelete"; elsewhere it is an ordinary click.
#pragma once

#include "ui/label_button_ui.h"

namespace kx::panels {

class CHandImgButtonUI : public ui::CButtonUI {
public:
    CHandImgButtonUI();
    QString GetClass() const override { return QStringLiteral("HandImgButtonUI"); }
    void* GetInterface(const QString& name) override;
    void SetAttribute(const QString& name, const QString& value) override;
    void PaintStatusImage(QPainter& p) override;

    // Hidden until a user of the button shows it.
    bool IsBadgeHidden() const { return m_badgeHidden; }
    void SetBadgeHidden(bool hidden);
    // 20 × 20, its top 29 above the bottom edge, its left 30 in from the right
    // edge (layout units, scaled).
    QRect BadgeRect() const;
    QString ShownBadgeImage() const { return m_badgeShown; }

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    QString m_handImage;
    QString m_deleteNormal;
    QString m_deleteHot;
    QString m_badgeShown;
    bool m_badgeHidden = true;
};

} // namespace kx::panels
