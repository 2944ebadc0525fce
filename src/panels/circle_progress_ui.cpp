#include "panels/circle_progress_ui.h"

#include <QPainter>

namespace kx::panels {

void* CCircleProgressUI::GetInterface(const QString& name) {
    if (name == QLatin1String("CircleProgress"))
        return this;
    return CProgressUI::GetInterface(name);
}

int CCircleProgressUI::SweepDegrees(int minimum, int maximum, int value) {
    if (maximum <= minimum)
        return 0;
    const double share =
        (static_cast<double>(value) - minimum) / (static_cast<double>(maximum) - minimum);
    return static_cast<int>(share * 360.0);
}

void CCircleProgressUI::PaintStatusImage(QPainter& p) {
    const QRectF area = rect();
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor::fromRgba(GetBkColor()));
    p.drawEllipse(area);
    const int sweep = SweepDegrees(GetMinValue(), GetMaxValue(), GetValue());
    if (sweep != 0) {
        // Qt counts angles anticlockwise in sixteenths of a degree.
        p.setBrush(QColor::fromRgba(GetForeColor()));
        p.drawPie(area, -kStartDegrees * 16, -sweep * 16);
    }
    const qreal inset = Scale(kRingInset);
    p.setBrush(Qt::white);
    p.drawEllipse(area.adjusted(inset, inset, -inset, -inset));
    p.restore();
}

} // namespace kx::panels
