#include "panels/shoot_path_ui.h"

#include "ui/ui_attr.h"

#include <QPainter>
#include <QPainterPath>
#include <algorithm>

namespace kx::panels {
namespace {

constexpr double kMargin = 12; // keeps the end dots inside the picture
constexpr int kMinSpan = 24;   // a tiny pattern is not blown up past this many pixels
constexpr double kDotRadius = 2.5;
constexpr double kMarkRadius = 5.5;
constexpr int kGridStep = 8; // grid lines, in cells across the shorter side

struct Bounds {
    int left = 0, top = 0, right = 0, bottom = 0;
};

Bounds BoundsOf(const std::vector<shoot::PathPoint>& points) {
    Bounds b;
    for (const shoot::PathPoint& p : points) {
        b.left = std::min(b.left, p.x);
        b.right = std::max(b.right, p.x);
        b.top = std::min(b.top, p.y);
        b.bottom = std::max(b.bottom, p.y);
    }
    return b;
}

QColor ColorOf(const QString& value, const QColor& fallback) {
    bool ok = false;
    const quint32 argb = ui::attr::ParseColor(value, &ok);
    return ok ? QColor::fromRgba(argb) : fallback;
}

} // namespace

void* CShootPathUI::GetInterface(const QString& name) {
    if (name == QLatin1String("ShootPath"))
        return this;
    return CControlUI::GetInterface(name);
}

void CShootPathUI::SetAttribute(const QString& name, const QString& value) {
    if (name == QLatin1String("linecolor"))
        m_line = ColorOf(value, m_line);
    else if (name == QLatin1String("pointcolor"))
        m_point = ColorOf(value, m_point);
    else if (name == QLatin1String("selectedcolor"))
        m_selectedColor = ColorOf(value, m_selectedColor);
    else if (name == QLatin1String("gridcolor"))
        m_grid = ColorOf(value, m_grid);
    else
        CControlUI::SetAttribute(name, value);
}

void CShootPathUI::SetPath(std::vector<shoot::PathPoint> points, int selected) {
    if (points == m_points && selected == m_selected)
        return;
    m_points = std::move(points);
    m_selected = selected;
    Invalidate();
}

QPointF CShootPathUI::Place(const shoot::PathPoint& point, const QRectF& area) const {
    const Bounds b = BoundsOf(m_points);
    const double spanX = std::max(b.right - b.left, kMinSpan);
    const double spanY = std::max(b.bottom - b.top, kMinSpan);
    const QRectF inner = area.adjusted(kMargin, kMargin, -kMargin, -kMargin);
    const double scale = std::max(0.0, std::min(inner.width() / spanX, inner.height() / spanY));
    // The drawing is centred; a span widened to kMinSpan stays centred on the pattern.
    const double midX = (b.left + b.right) / 2.0;
    const double midY = (b.top + b.bottom) / 2.0;
    return {inner.center().x() + (point.x - midX) * scale,
            inner.center().y() + (point.y - midY) * scale};
}

void CShootPathUI::PaintStatusImage(QPainter& p) {
    const QRectF area = rect();
    p.save();
    p.setRenderHint(QPainter::Antialiasing, true);
    const double cell = std::min(area.width(), area.height()) / kGridStep;
    p.setPen(QPen(m_grid, 1));
    for (double x = area.left() + cell; cell > 1 && x < area.right(); x += cell)
        p.drawLine(QPointF(x, area.top()), QPointF(x, area.bottom()));
    for (double y = area.top() + cell; cell > 1 && y < area.bottom(); y += cell)
        p.drawLine(QPointF(area.left(), y), QPointF(area.right(), y));
    if (m_points.empty()) {
        p.restore();
        return;
    }
    QPainterPath line(Place(m_points.front(), area));
    for (std::size_t i = 1; i < m_points.size(); ++i)
        line.lineTo(Place(m_points[i], area));
    p.setPen(QPen(m_line, 2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.setBrush(Qt::NoBrush);
    p.drawPath(line);
    p.setPen(Qt::NoPen);
    p.setBrush(m_point);
    for (const shoot::PathPoint& point : m_points)
        p.drawEllipse(Place(point, area), kDotRadius, kDotRadius);
    // Bullet b ends at point b + 1; the start is point 0.
    const std::size_t mark = static_cast<std::size_t>(m_selected) + 1;
    if (m_selected >= 0 && mark < m_points.size()) {
        p.setBrush(m_selectedColor);
        p.drawEllipse(Place(m_points[mark], area), kMarkRadius, kMarkRadius);
    }
    p.restore();
}

} // namespace kx::panels
