// "ShootPath": the path a recoil pattern pulls the cursor along, drawn as a
// line through the point after each bullet, from the start at the top, with
// the selected bullet marked. Both axes share one scale, so the picture keeps
// the pattern's true shape. Layout attributes: linecolor, pointcolor,
// selectedcolor, gridcolor.
#pragma once

#include "profile/shoot_data.h"
#include "ui/control_ui.h"

#include <QColor>
#include <vector>

namespace kx::panels {

class CShootPathUI : public ui::CControlUI {
public:
    explicit CShootPathUI(QWidget* parent = nullptr) : CControlUI(parent) {}
    QString GetClass() const override { return QStringLiteral("ShootPathUI"); }
    void* GetInterface(const QString& name) override;
    void SetAttribute(const QString& name, const QString& value) override;

    // The path's points (the start first) and the bullet marked (-1 none);
    // repaints only when something changed.
    void SetPath(std::vector<shoot::PathPoint> points, int selected);
    const std::vector<shoot::PathPoint>& Path() const { return m_points; }
    int SelectedBullet() const { return m_selected; }
    // Where a point of the path is drawn inside `area`.
    QPointF Place(const shoot::PathPoint& point, const QRectF& area) const;

    void PaintStatusImage(QPainter& p) override;

private:
    std::vector<shoot::PathPoint> m_points;
    int m_selected = -1;
    QColor m_line{0x3D, 0x8B, 0xFF};
    QColor m_point{0xC9, 0xCF, 0xDA};
    QColor m_selectedColor{0xFF, 0xB5, 0x47};
    QColor m_grid{0x26, 0x2A, 0x35};
};

} // namespace kx::panels
