// CColorPaletteUI: picks a colour from a hue/saturation square (hue across,
// saturation falling downwards) and a brightness strip under it. Pressing or
// dragging moves the pick; "colorchanged" is sent once when the button is
// released on a changed colour, and on each arrow-key step that changes it.
// SetSelectColor moves the pick silently.
#pragma once

#include "ui/control_ui.h"

#include <QImage>

namespace kx::ui {

class CColorPaletteUI : public CControlUI {
public:
    explicit CColorPaletteUI(QWidget* parent = nullptr);
    QString GetClass() const override;
    void* GetInterface(const QString& name) override;
    void SetAttribute(const QString& name, const QString& value) override;

    // 0xAARRGGBB, alpha always FF.
    quint32 GetSelectColor() const;
    void SetSelectColor(quint32 argb);
    // Heights in layout units: the square (0 = what the strip leaves) and the strip.
    void SetPalletHeight(int h);
    void SetBarHeight(int h);

    void PaintStatusImage(QPainter& p) override;

protected:
    QRect SquareRect() const;
    QRect BarRect() const;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    enum class Drag { None, Square, Bar };
    void PickAt(QPoint pos);
    const QImage& Square();

    double m_hue = 0.0;   // 0..1
    double m_sat = 1.0;   // 0..1
    double m_value = 1.0; // 0..1
    int m_palletHeight = 0;
    int m_barHeight = 10;
    Drag m_drag = Drag::None;
    quint32 m_colorAtPress = 0;
    QImage m_square;
};

} // namespace kx::ui
