/*
 * Draws ten equaliser values as a smooth curve with handles and frequency labels, and lets the
 * user drag a handle up or down. PointOf maps a band and its value into the area given by Plot,
 * while BandAt and ValueAt map a pointer position back, so the two directions must stay in step.
 * m_dragged carries the gesture: a press picks the band, moves change its value and the release
 * ends it. During the drag the band's slider, found by name, is kept at the same value.
 */
#include "panels/eq_curve_ui.h"

#include "ui/kx_ui.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <algorithm>

namespace kx::panels {
namespace {

// Indexed by band, from the lowest frequency up. A larger kBands needs more labels here, since an
// entry left out would be a null pointer.
constexpr const char* kBandLabels[CEqCurveUI::kBands] = {"31", "62", "125", "250", "500",
                                                         "1K", "2K", "4K",  "8K",  "16K"};
constexpr qreal kMargin = 14;
constexpr qreal kLabelHeight = 14;
constexpr qreal kPointRadius = 4.5;

} // namespace

QString CEqCurveUI::GetClass() const {
    return QStringLiteral("EqCurveUI");
}

void* CEqCurveUI::GetInterface(const QString& name) {
    if (name == QLatin1String("EqCurve"))
        return this;
    return CControlUI::GetInterface(name);
}

// Clamping comes first, so a 25 is kept as 20 and no point leaves the plot. The comparison uses
// the clamped copy, so an unchanged curve is not repainted.
void CEqCurveUI::SetValues(const std::array<int, kBands>& values) {
    std::array<int, kBands> clamped{};
    for (int i = 0; i < kBands; ++i)
        clamped[static_cast<std::size_t>(i)] =
            std::clamp(values[static_cast<std::size_t>(i)], kMin, kMax);
    if (clamped == m_values)
        return;
    m_values = clamped;
    update();
}

// Margins scale with the window, so the bands stay over their sliders below.
QRectF CEqCurveUI::Plot() const {
    const qreal m = kMargin * DpiScale();
    return QRectF(rect()).adjusted(m, m, -m, -m - kLabelHeight * DpiScale());
}

QPointF CEqCurveUI::PointOf(int band) const {
    const QRectF plot = Plot();
    const qreal x = plot.left() + plot.width() * band / (kBands - 1);
    // A value of 10 gives (10 + 20) / 40 = 0.75, three quarters up the plot.
    const qreal share = qreal(m_values[static_cast<std::size_t>(band)] - kMin) / (kMax - kMin);
    return {x, plot.bottom() - plot.height() * share};
}

int CEqCurveUI::BandAt(int x) const {
    const QRectF plot = Plot();
    // Without any plot width the division below has no meaning; -1 makes Drag ignore the press.
    if (plot.width() <= 0)
        return -1;
    // Rounds to the nearest band: in a plot 450 wide the bands are 50 apart, so 126 from the left
    // gives 2.52 and picks band 3.
    const int band = qRound((x - plot.left()) * (kBands - 1) / plot.width());
    return std::clamp(band, 0, kBands - 1);
}

int CEqCurveUI::ValueAt(int y) const {
    const QRectF plot = Plot();
    if (plot.height() <= 0)
        return 0;
    // In a plot 200 high, 50 above the bottom gives -20 + 10 = -10. The clamp lets the pointer
    // leave the plot during a drag.
    const int value = kMin + qRound((plot.bottom() - y) * (kMax - kMin) / plot.height());
    return std::clamp(value, kMin, kMax);
}

void CEqCurveUI::PaintStatusImage(QPainter& p) {
    const QRectF plot = Plot();
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QColor(0x2D, 0x33, 0x42), 1));
    const qreal zero = plot.bottom() - plot.height() * (0 - kMin) / (kMax - kMin);
    p.drawLine(QPointF(plot.left(), zero), QPointF(plot.right(), zero));
    QPainterPath curve(PointOf(0));
    for (int i = 1; i < kBands; ++i) {
        const QPointF a = PointOf(i - 1), b = PointOf(i);
        // Both control points sit halfway between the bands, each at the height of its own end, so
        // the curve is flat at each band and cannot overshoot between two neighbours.
        const qreal mid = (a.x() + b.x()) / 2;
        curve.cubicTo(QPointF(mid, a.y()), QPointF(mid, b.y()), b);
    }
    QPainterPath fill = curve;
    fill.lineTo(plot.right(), plot.bottom());
    fill.lineTo(plot.left(), plot.bottom());
    fill.closeSubpath();
    QLinearGradient shade(plot.topLeft(), plot.bottomLeft());
    shade.setColorAt(0, QColor(0x3D, 0x8B, 0xFF, 90));
    shade.setColorAt(1, QColor(0x3D, 0x8B, 0xFF, 0));
    p.fillPath(fill, shade);
    p.setPen(QPen(QColor(0x3D, 0x8B, 0xFF), 2));
    p.drawPath(curve);
    p.setFont(ResolveFont(GetFont()));
    const qreal radius = kPointRadius * DpiScale();
    const qreal labelHeight = kLabelHeight * DpiScale();
    for (int i = 0; i < kBands; ++i) {
        const QPointF pt = PointOf(i);
        p.setPen(Qt::NoPen);
        p.setBrush(i == m_dragged ? QColor(0xFF, 0xFF, 0xFF) : QColor(0x9C, 0xC4, 0xFF));
        p.drawEllipse(pt, radius, radius);
        p.setPen(QColor(0x8A, 0x93, 0xA6));
        p.drawText(QRectF(pt.x() - 2 * labelHeight, plot.bottom() + labelHeight / 3,
                          4 * labelHeight, labelHeight),
                   Qt::AlignCenter, QString::fromLatin1(kBandLabels[i]));
    }
}

// The band stays the one chosen at the press; only the height of the pointer counts, even when it
// strays over another band.
void CEqCurveUI::Drag(QPoint pos) {
    if (m_dragged < 0)
        return;
    std::array<int, kBands> values = m_values;
    values[static_cast<std::size_t>(m_dragged)] = ValueAt(pos.y());
    SetValues(values);
    if (ui::CPaintManagerUI* pm = GetManager())
        if (auto* slider = dynamic_cast<ui::CSliderUI*>(
                pm->FindControl(QStringLiteral("6533_eq_hz_slider_%1").arg(m_dragged))))
            slider->SetValue(m_values[static_cast<std::size_t>(m_dragged)]);
}

void CEqCurveUI::mousePressEvent(QMouseEvent* event) {
    if (!IsEnabled() || event->button() != Qt::LeftButton)
        return CControlUI::mousePressEvent(event);
    m_dragged = BandAt(event->position().toPoint().x());
    Drag(event->position().toPoint());
}

void CEqCurveUI::mouseMoveEvent(QMouseEvent* event) {
    Drag(event->position().toPoint());
}

void CEqCurveUI::mouseReleaseEvent(QMouseEvent* event) {
    if (m_dragged < 0)
        return CControlUI::mouseReleaseEvent(event);
    const int band = m_dragged;
    // Cleared before the notification, with the band kept in a local, so a listener finds no drag
    // in progress.
    m_dragged = -1;
    update();
    // The slider's listeners hear of the move as from the slider itself.
    if (ui::CPaintManagerUI* pm = GetManager())
        if (ui::CControlUI* slider =
                pm->FindControl(QStringLiteral("6533_eq_hz_slider_%1").arg(band)))
            slider->SendNotify(ui::notify::kValueChanged);
}

} // namespace kx::panels
