// CDeviceKeyButtonUI: one key cap (or lamp) of a device picture. On top of the
// button's own images it shows the key's light (a skin image tinted with the
// light colour at the light alpha), a mark on a key whose function differs from
// its default and a mark on the key being edited. It holds no key data.
//
// This is the part the device pages need now; the key map view builds on it.
#pragma once

#include "ui/label_button_ui.h"

#include <QImage>

#include <cstdint>

namespace kx::model {

class CDeviceKeyButtonUI : public ui::CButtonUI {
public:
    explicit CDeviceKeyButtonUI(QWidget* parent = nullptr);
    QString GetClass() const override;
    void* GetInterface(const QString& name) override;
    void SetAttribute(const QString& name, const QString& value) override;

    // Colour word: red in bits 0-7, blue in bits 8-15, green in bits 16-23.
    // True when the light changed. Without repaint the caller repaints (one
    // repaint of the whole picture costs less than many of single keys).
    bool SetLight(std::uint32_t colorWord, int alpha, bool on, bool repaint = true);
    std::uint32_t GetLightColor() const { return m_lightColor; }
    int GetLightAlpha() const { return m_lightAlpha; }
    bool IsLightOn() const { return m_lightOn; }

    void SetKeySetHidden(bool hidden);
    bool IsKeySetHidden() const { return m_keySetHidden; }
    void SetKeyUnsetHidden(bool hidden);
    bool IsKeyUnsetHidden() const { return m_keyUnsetHidden; }
    void SetBeingEdited(bool edited);
    bool IsBeingEdited() const { return m_beingEdited; }
    void SetRubberBandSelected(bool selected) { m_bandSelected = selected; }
    bool IsRubberBandSelected() const { return m_bandSelected; }

    void DoPaint(QPainter& p) override;
    void OnLanguageChanged() override;
    // The layers under and over the light, rendered again when the look
    // changed; true when they were. A panel that paints its keys composes
    // them once and paints only the lights on every frame.
    bool PrepareLayers(qreal ratio);
    const QImage& UnderLayer() const { return m_under; }
    const QImage& OverLayer() const { return m_over; }
    QPointF OverLayerAt() const { return m_overAt; }
    // The light alone, in the key's own coordinates.
    void PaintLight(QPainter& p);
    // What PaintLight tints: the light's alpha mask as prepared, where it goes
    // in the key, and the colour it takes.
    const QImage& LightShape() const { return m_lightShape; }
    QPoint LightAt() const { return m_lightAt; }
    QRgb LightRgb() const;
    // The key is drawn by the panel it sits in, not by its own paint events.
    void SetPaintedByParent(bool byParent) { m_paintedByParent = byParent; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    // With "hitshape" the key answers the pointer only where its image is
    // drawn: a shaped key's box may reach over its neighbours.
    void resizeEvent(QResizeEvent* event) override;

private:
    // Everything a key shows apart from its light, as far as painting depends on it.
    struct Look {
        QSize size;
        qreal ratio = 0;
        double dpi = 0;
        int state = 0;
        QString text;
        quint32 textColor = 0, bkColor = 0, borderColor = 0;
        int font = 0;
        QString images[8];
        bool operator==(const Look&) const = default;
    };
    Look CurrentLook(qreal ratio) const;
    bool SameLook(qreal ratio) const;
    int StateBits() const;
    void RenderLayers(const Look& look);

    void ShapeToImage();

    // A picture repaints every key many times a second while its light
    // animates; what lies under and over the light only changes with the look.
    Look m_look;
    QImage m_under;
    QImage m_over; // only its content; null when nothing lies over the light
    QPointF m_overAt;
    QImage m_lightShape; // the light image as drawn at this size
    QPoint m_lightAt;
    QImage m_tint; // the shape in the light's colour
    QRgb m_tintColour = 0;
    int m_tintAlpha = -1;

    QString m_lightImage;
    QString m_keySetImage;
    QString m_keyUnsetImage;
    bool m_keySetHidden = true;
    bool m_keyUnsetHidden = true;
    bool m_beingEdited = false;
    bool m_lightOn = false;
    std::uint32_t m_lightColor = 255;
    int m_lightAlpha = 200;
    bool m_bandSelected = false;
    bool m_paintedByParent = false;
};

} // namespace kx::model
