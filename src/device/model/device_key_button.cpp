#include "device/model/device_key_button.h"

#include "ui/render_engine.h"

#include <QMouseEvent>
#include <QPainter>

namespace kx::model {
namespace {

// The word 0x112233 gives red 0x33, green 0x11 and blue 0x22; the default light colour 255 is pure
// red.
QColor FromColorWord(std::uint32_t word) {
    return QColor(word & 0xFF, (word >> 16) & 0xFF, (word >> 8) & 0xFF);
}

} // namespace

CDeviceKeyButtonUI::CDeviceKeyButtonUI(QWidget* parent) : CButtonUI(parent) {}

QString CDeviceKeyButtonUI::GetClass() const {
    return QStringLiteral("DeviceKeyButton");
}

void* CDeviceKeyButtonUI::GetInterface(const QString& name) {
    if (name == QLatin1String("DeviceKeyButton"))
        return this;
    return CButtonUI::GetInterface(name);
}

void CDeviceKeyButtonUI::SetAttribute(const QString& name, const QString& value) {
    if (name == QLatin1String("lightimage"))
        m_lightImage = value;
    else if (name == QLatin1String("keysetimage"))
        m_keySetImage = value;
    else if (name == QLatin1String("keyunsetimage"))
        m_keyUnsetImage = value;
    else if (name != QLatin1String("gmnametextcolor"))
        return CButtonUI::SetAttribute(name, value);
    // The names handled above go past CButtonUI straight to the base control.
    CControlUI::SetAttribute(name, value); // kept, so GetAttribute answers it
}

bool CDeviceKeyButtonUI::SetLight(std::uint32_t colorWord, int alpha, bool on, bool repaint) {
    // An unchanged light returns false, so a caller that passes repaint as false can tell whether
    // the picture needs repainting at all.
    if (m_lightColor == colorWord && m_lightAlpha == alpha && m_lightOn == on)
        return false;
    m_lightColor = colorWord;
    m_lightAlpha = alpha;
    m_lightOn = on;
    if (repaint)
        update();
    return true;
}

void CDeviceKeyButtonUI::SetKeySetHidden(bool hidden) {
    if (m_keySetHidden != hidden) {
        m_keySetHidden = hidden;
        update();
    }
}

void CDeviceKeyButtonUI::SetKeyUnsetHidden(bool hidden) {
    if (m_keyUnsetHidden != hidden) {
        m_keyUnsetHidden = hidden;
        update();
    }
}

void CDeviceKeyButtonUI::SetBeingEdited(bool edited) {
    if (m_beingEdited != edited) {
        m_beingEdited = edited;
        update();
    }
}

void CDeviceKeyButtonUI::PaintStatusImage(QPainter& p) {
    CButtonUI::PaintStatusImage(p);
    if (m_lightOn)
        PaintLight(p);
    if (!m_keyUnsetHidden)
        DrawImage(p, m_keyUnsetImage);
    if (!m_keySetHidden)
        DrawImage(p, m_keySetImage);
}

// The light image is a white mask; the light colour takes its shape.
void CDeviceKeyButtonUI::PaintLight(QPainter& p) {
    if (!m_lightImage.isEmpty())
        ui::CRenderEngine::DrawTintedImage(p, GetManager(), rect(), m_lightImage,
                                           FromColorWord(m_lightColor), m_lightAlpha);
}

void CDeviceKeyButtonUI::mouseDoubleClickEvent(QMouseEvent* event) {
    if (!isEnabled() || event->button() != Qt::LeftButton ||
        !rect().contains(event->position().toPoint())) {
        CButtonUI::mouseDoubleClickEvent(event);
        return;
    }
    // Qt delivers a double click in place of the second press, so the key is marked pushed and
    // captured here.
    m_pushed = true;
    m_captured = true;
    SendNotify(QStringLiteral("dbclick"));
    update();
}

} // namespace kx::model
