// CEqCurveUI: the equaliser's ten bands drawn as a curve over their
// frequencies. Dragging a point moves the band's slider beside it and, on
// release, tells the slider's listeners as if the slider itself had moved.
#pragma once

#include "ui/control_ui.h"

#include <array>

namespace kx::panels {

class CEqCurveUI : public ui::CControlUI {
public:
    static constexpr int kBands = 10;
    static constexpr int kMin = -20;
    static constexpr int kMax = 20;

    QString GetClass() const override;
    void* GetInterface(const QString& name) override;

    void SetValues(const std::array<int, kBands>& values);
    const std::array<int, kBands>& Values() const { return m_values; }
    // The band a point at x belongs to, and the value a point at y stands for.
    int BandAt(int x) const;
    int ValueAt(int y) const;

    void PaintStatusImage(QPainter& p) override;

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    QPointF PointOf(int band) const;
    QRectF Plot() const;
    void Drag(QPoint pos);

    std::array<int, kBands> m_values{};
    int m_dragged = -1;
};

} // namespace kx::panels
