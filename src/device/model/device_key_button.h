// CDeviceKeyButtonUI: one key cap (or lamp) of a device picture. On top of the
// button's own images it shows the key's light (a skin image tinted with the
// light colour at the light alpha), a mark on a key whose function differs from
// its default and a mark on the key being edited. It holds no key data.
//
// This is the part the device pages need now; the key map view builds on it.
#pragma once

#include "ui/label_button_ui.h"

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

    void PaintStatusImage(QPainter& p) override;

protected:
    void mouseDoubleClickEvent(QMouseEvent* event) override;

private:
    void PaintLight(QPainter& p);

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
};

} // namespace kx::model
