// An image the user pans by dragging: a picture larger than the control shows
// the part under a source rectangle that follows the pointer.
#pragma once

#include "ui/label_button_ui.h"

namespace kx::panels {

class CHandImgSelectButtonUI : public ui::CButtonUI {
public:
    CHandImgSelectButtonUI();
    QString GetClass() const override { return QStringLiteral("HandImgSelectButtonUI"); }
    void* GetInterface(const QString& name) override;
    void SetAttribute(const QString& name, const QString& value) override;
    void PaintStatusImage(QPainter& p) override;

    // The visible part of the picture, in picture pixels.
    QRect SourceRect() const { return m_source; }
    QString DrawingString() const;

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void Measure();
    bool Pannable() const;
    QString m_handImage;
    QSize m_picture;
    QRect m_source;
    QPoint m_last;
    bool m_dragging = false;
};

} // namespace kx::panels
