// CProgressUI shows a value between min and max as a filled part of its
// rectangle (foreimage clipped to the filled part, or forecolor). CSliderUI
// adds a thumb the user drags: "movevaluechanged" while the value moves under
// the pointer, "valuechanged" when the button is released (if the gesture
// changed the value), and "valuechanged" for each wheel or arrow-key step.
// SetValue from code notifies nothing.
#pragma once

#include "ui/label_button_ui.h"

namespace kx::ui {

class CProgressUI : public CLabelUI {
public:
    explicit CProgressUI(QWidget* parent = nullptr);
    QString GetClass() const override;
    void* GetInterface(const QString& name) override;
    void SetAttribute(const QString& name, const QString& value) override;

    int GetMinValue() const { return m_min; }
    void SetMinValue(int v);
    int GetMaxValue() const { return m_max; }
    void SetMaxValue(int v);
    int GetValue() const { return m_value; }
    // Clamped to [min, max].
    virtual void SetValue(int v);
    bool IsHorizontal() const { return m_horizontal; }
    void SetHorizontal(bool h);
    QString GetForeImage() const { return m_foreImage; }
    void SetForeImage(const QString& image);
    quint32 GetForeColor() const { return m_foreColor; }
    void SetForeColor(quint32 argb);

    void PaintStatusImage(QPainter& p) override;

protected:
    // The filled part of the track for the current value.
    QRect FillRect() const;
    // Where the value range maps to (the slider leaves room for its thumb).
    virtual QRect TrackRect() const { return rect(); }

    int m_min = 0;
    int m_max = 100;
    int m_value = 0;
    bool m_horizontal = true;
    QString m_foreImage;
    quint32 m_foreColor = 0;
};

class CSliderUI : public CProgressUI {
public:
    explicit CSliderUI(QWidget* parent = nullptr);
    QString GetClass() const override;
    void* GetInterface(const QString& name) override;
    void SetAttribute(const QString& name, const QString& value) override;

    int GetChangeStep() const { return m_step; }
    void SetChangeStep(int step) { m_step = step > 0 ? step : 1; }
    QSize GetThumbSize() const { return m_thumbSize; }
    void SetThumbSize(QSize size);
    QString GetThumbImage() const { return m_thumbImage; }
    void SetThumbImage(const QString& image);
    QRect GetThumbRect() const;
    bool IsDragging() const { return m_dragging; }

    void PaintStatusImage(QPainter& p) override;

protected:
    QRect TrackRect() const override;
    int ValueAt(QPoint pos) const;
    void Step(int steps);
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    int m_step = 1;
    QSize m_thumbSize{10, 10};
    QString m_thumbImage;
    QString m_thumbHotImage;
    QString m_thumbPushedImage;
    quint32 m_thumbColor = 0xFFFFFFFF;
    bool m_dragging = false;
    int m_valueAtPress = 0;
};

} // namespace kx::ui
