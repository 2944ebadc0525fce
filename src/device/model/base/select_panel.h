// CSelectPanelUI: the panel a device picture's key buttons sit in. Dragging
// over it spans a selection rectangle; on release every key button it touches
// is marked rubber-band selected and "click_select_end" is sent. The page that
// owns the panel decides what a selection means.
#pragma once

#include "device/model/base/light_cells.h"
#include "ui/layouts.h"

#include <QImage>

#include <vector>

namespace kx::model {

class CDeviceKeyButtonUI;

class CSelectPanelUI : public ui::CVerticalLayoutUI {
public:
    using CVerticalLayoutUI::CVerticalLayoutUI;
    QString GetClass() const override;
    void* GetInterface(const QString& name) override;
    QRect GetSelection() const { return m_selection; }
    // What the picture was last composed of: under the lights and over them.
    const QImage& UnderComposition() const { return m_under; }
    const QImage& OverComposition() const { return m_over; }

    // The panel paints its keys itself, in one pass with its own background:
    // an animated picture repaints every key many times a second, and a
    // painter per key would cost more than the drawing. What lies under and
    // over the lights is composed once per look, and so is a frame of the
    // whole picture: a paint blends the lights that changed into the frame
    // and copies it. Where the frame cannot stand for the layers (a
    // fractional pixel ratio, lights over each other, something showing
    // through the picture) a paint draws the two compositions and the lights
    // between them. The under composition starts
    // from what the window shows beneath the panel, so the panel paints
    // opaquely and nothing beneath it is painted again on a frame.
    void DoPaint(QPainter& p) override;

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    struct Scene {
        qreal ratio = 0;
        QSize size;
        QSize windowSize;
        QPoint inWindow;
        QString bkImage;
        quint32 bkColor = 0;
        std::vector<QPoint> places; // of the keys shown, in order
        bool operator==(const Scene&) const = default;
    };
    std::vector<CDeviceKeyButtonUI*> ShownKeys() const;
    void Compose(const Scene& scene, const std::vector<CDeviceKeyButtonUI*>& keys);
    // One dirty rectangle: the composed picture, the lights over it, the layer above.
    void PaintPiece(QPainter& p, const QRect& piece, const std::vector<CDeviceKeyButtonUI*>& keys);
    // The frame, when it can stand for the layers; else none.
    void BuildFrame(const Scene& scene, const std::vector<CDeviceKeyButtonUI*>& keys);
    void RefreshFrame();
    static constexpr int kMostDirtyPieces = 64;
    // Where a backdrop was taken: it stands while none of these changed.
    struct BackdropKey {
        qreal ratio = 0;
        QSize size, windowSize;
        QPoint inWindow;
        bool operator==(const BackdropKey&) const = default;
    };
    static BackdropKey BackdropPlace(const Scene& scene);
    // What the window draws beneath the panel, the panel itself left out.
    void CaptureBackdrop();

    Scene m_scene;
    QImage m_under; // the panel's background with every key's under layer
    QImage m_over;  // every key's over layer; null when no key has one
    QImage m_frame; // both compositions and the lights as last painted
    struct Lit {
        CDeviceKeyButtonUI* key;
        LightCells cells;
        QRgb colour = 0;
        int alpha = 0;
        bool on = false;
    };
    std::vector<Lit> m_lit; // the keys with a light, while there is a frame
    QImage m_backdrop;
    BackdropKey m_backdropAt;
    bool m_captureQueued = false;
    bool m_capturing = false;
    bool m_pressed = false;
    bool m_dragging = false;
    QPoint m_start;
    QPoint m_current;
    QRect m_selection;
};

} // namespace kx::model
