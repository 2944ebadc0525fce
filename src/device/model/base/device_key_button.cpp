/*
 * Draws a key as three cached parts: the layer under the light, the tinted light, and the cropped
 * layer over it. Painting first compares the button's present look with the one the layers were
 * rendered from and renders again only on a difference. Light colour, alpha and on/off are not
 * part of that look, so an animated light costs at most a new tint and leaves the layers alone.
 * The button can also take the shape of its normal image as its mask.
 */
#include "device/model/base/device_key_button.h"

#include "ui/render_engine.h"

#include <QBitmap>
#include <QMouseEvent>
#include <QPainter>

#include <algorithm>

namespace kx::model {
namespace {

// Red is the low byte, blue the second and green the third: 0x00112233 gives red 0x33, green 0x11,
// blue 0x22. The top byte is ignored.
QColor FromColorWord(std::uint32_t word) {
    return QColor(word & 0xFF, (word >> 16) & 0xFF, (word >> 8) & 0xFF);
}

// Most of what lies over the light is transparent; only its content is kept.
void CropToContent(QImage& image, QPointF& at) {
    // The bounds start inside out, so an image without a visible pixel leaves an empty box and
    // becomes a null image.
    int left = image.width(), top = image.height(), right = -1, bottom = -1;
    for (int y = 0; y < image.height(); ++y) {
        const QRgb* line = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            if (qAlpha(line[x]) == 0)
                continue;
            left = std::min(left, x);
            right = std::max(right, x);
            top = std::min(top, y);
            bottom = std::max(bottom, y);
        }
    }
    const QRect box(QPoint(left, top), QPoint(right, bottom));
    const qreal ratio = image.devicePixelRatio();
    // The box is in image pixels but the painter places it in logical units: a left edge at pixel
    // 30 with ratio 1.5 is drawn at 20.
    at = QPointF(box.topLeft()) / ratio;
    image = box.isEmpty() ? QImage() : image.copy(box);
    image.setDevicePixelRatio(ratio);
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
    else if (name == QLatin1String("hitshape")) {
        // Stored before shaping, because ShapeToImage reads the value back through GetAttribute.
        CControlUI::SetAttribute(name, value);
        return ShapeToImage();
    } else if (name != QLatin1String("gmnametextcolor"))
        return CButtonUI::SetAttribute(name, value);
    CControlUI::SetAttribute(name, value); // kept, so GetAttribute answers it
}

void CDeviceKeyButtonUI::resizeEvent(QResizeEvent* event) {
    CButtonUI::resizeEvent(event);
    ShapeToImage();
}

// Needs hitshape "true", a size and a normal image; lacking one of them, it removes an earlier
// mask. Qt limits both drawing and mouse input to the mask, so clicks on the image's transparent
// parts miss the button.
void CDeviceKeyButtonUI::ShapeToImage() {
    if (GetAttribute(QStringLiteral("hitshape")) != QLatin1String("true") || size().isEmpty() ||
        GetNormalImage().isEmpty()) {
        if (!mask().isEmpty())
            clearMask();
        return;
    }
    QImage shape(size(), QImage::Format_ARGB32_Premultiplied);
    shape.fill(Qt::transparent);
    {
        QPainter p(&shape);
        DrawImage(p, GetNormalImage());
    }
    setMask(QBitmap::fromImage(shape.createAlphaMask()));
}

// Returns whether the light changed. With repaint false the new values are only stored, and the
// caller has to see to the repaint.
bool CDeviceKeyButtonUI::SetLight(std::uint32_t colorWord, int alpha, bool on, bool repaint) {
    if (m_lightColor == colorWord && m_lightAlpha == alpha && m_lightOn == on)
        return false;
    m_lightColor = colorWord;
    m_lightAlpha = alpha;
    m_lightOn = on;
    if (repaint)
        update();
    return true;
}

// The flag is one of the StateBits, so the repaint asked for here finds a different look and
// renders the layers again. The two setters below work the same way.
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

int CDeviceKeyButtonUI::StateBits() const {
    // The flags fill the bits below 256 and the border width starts at bit 8, so they cannot mix:
    // enabled, hot and a border of 2 give 1 + 4 + 512 = 517.
    return (isEnabled() ? 1 : 0) | (m_pushed ? 2 : 0) | (IsHot() ? 4 : 0) | (hasFocus() ? 8 : 0) |
           (m_keySetHidden ? 16 : 0) | (m_keyUnsetHidden ? 32 : 0) | (m_beingEdited ? 64 : 0) |
           (GetBorderSize() << 8);
}

// The text as set: a language change renders the layers again by itself.
CDeviceKeyButtonUI::Look CDeviceKeyButtonUI::CurrentLook(qreal ratio) const {
    // SameLook compares the same fields one by one; a field added here has to be added there too,
    // or its change will not render the layers again.
    Look look;
    look.size = size();
    look.ratio = ratio;
    look.dpi = DpiScale();
    look.state = StateBits();
    look.text = GetTextRaw();
    look.textColor = CurrentTextColor();
    look.bkColor = GetBkColor();
    look.borderColor = GetBorderColor();
    look.font = GetFont();
    look.images[0] = GetBkImage();
    look.images[1] = m_normalImage;
    look.images[2] = m_hotImage;
    look.images[3] = m_pushedImage;
    look.images[4] = m_disabledImage;
    look.images[5] = m_foreImage;
    look.images[6] = m_hotForeImage;
    look.images[7] = m_lightImage;
    return look;
}

// The steps of a plain button paint, split where the light goes: the layers
// composite to what painting them one after another on the picture gives.
void CDeviceKeyButtonUI::RenderLayers(const Look& look) {
    auto layer = [&](QImage& image) {
        // The layers are sized in device pixels, so a 40 x 20 key at ratio 1.5 gets 60 x 30. A new
        // QImage holds undefined pixels, hence the fill.
        image =
            QImage((QSizeF(look.size) * look.ratio).toSize(), QImage::Format_ARGB32_Premultiplied);
        image.setDevicePixelRatio(look.ratio);
        image.fill(Qt::transparent);
    };
    layer(m_under);
    {
        QPainter p(&m_under);
        PaintBkColor(p);
        PaintBkImage(p);
        PaintStatusImage(p);
    }
    // Stays null when nothing lies over the light, and DoPaint then skips it.
    m_over = QImage();
    if (!m_keyUnsetHidden || !m_keySetHidden || !look.text.isEmpty() || GetBorderSize() > 0) {
        layer(m_over);
        QPainter p(&m_over);
        if (!m_keyUnsetHidden)
            DrawImage(p, m_keyUnsetImage);
        if (!m_keySetHidden)
            DrawImage(p, m_keySetImage);
        PaintText(p);
        PaintBorder(p);
        // The painter must let go of the image before CropToContent replaces it.
        p.end();
        CropToContent(m_over, m_overAt);
    }
    QRect where;
    const QImage* shape = m_lightImage.isEmpty()
                              ? nullptr
                              : ui::CRenderEngine::PreparedImage(look.ratio, GetManager(), rect(),
                                                                 m_lightImage, &where);
    m_lightShape = shape ? *shape : QImage();
    m_lightAt = where.topLeft();
    // The old tint was cut from the previous shape; PaintLight makes a new one when the light is
    // next drawn.
    m_tint = QImage();
    m_look = look;
}

// Compared in place: a picture asks every key on every frame.
bool CDeviceKeyButtonUI::SameLook(qreal ratio) const {
    const Look& l = m_look;
    return l.size == size() && l.ratio == ratio && l.dpi == DpiScale() && l.state == StateBits() &&
           l.textColor == CurrentTextColor() && l.bkColor == GetBkColor() &&
           l.borderColor == GetBorderColor() && l.font == GetFont() && l.text == GetTextRaw() &&
           l.images[0] == GetBkImage() && l.images[1] == m_normalImage &&
           l.images[2] == m_hotImage && l.images[3] == m_pushedImage &&
           l.images[4] == m_disabledImage && l.images[5] == m_foreImage &&
           l.images[6] == m_hotForeImage && l.images[7] == m_lightImage;
}

// Returns true when the layers were rendered again. A null m_under forces that whatever the look
// says.
bool CDeviceKeyButtonUI::PrepareLayers(qreal ratio) {
    if (!m_under.isNull() && SameLook(ratio))
        return false;
    RenderLayers(CurrentLook(ratio));
    return true;
}

void CDeviceKeyButtonUI::DoPaint(QPainter& p) {
    PrepareLayers(p.device() ? p.device()->devicePixelRatioF() : 1.0);
    p.drawImage(QPoint(0, 0), m_under);
    if (m_lightOn)
        PaintLight(p);
    if (!m_over.isNull())
        p.drawImage(m_overAt, m_over);
}

QRgb CDeviceKeyButtonUI::LightRgb() const {
    return FromColorWord(m_lightColor).rgb();
}

// The light image is a white mask; the light colour takes its shape.
void CDeviceKeyButtonUI::PaintLight(QPainter& p) {
    if (m_lightShape.isNull())
        return;
    const QRgb colour = LightRgb();
    // The tint is kept until colour, alpha or shape changes, so a steady light costs one image
    // draw per paint. If tinting fails, nothing is drawn and the next paint tries again.
    if (m_tint.isNull() || m_tintColour != colour || m_tintAlpha != m_lightAlpha) {
        const QImage* tinted =
            ui::CRenderEngine::TintedImage(GetManager(), m_lightShape, colour, m_lightAlpha);
        if (!tinted)
            return;
        m_tint = *tinted;
        m_tintColour = colour;
        m_tintAlpha = m_lightAlpha;
    }
    p.drawImage(m_lightAt, m_tint);
}

void CDeviceKeyButtonUI::paintEvent(QPaintEvent* event) {
    // While the flag is set the widget's own paint event draws nothing, so the key shows only
    // where other code paints it.
    if (!m_paintedByParent)
        CButtonUI::paintEvent(event);
}

void CDeviceKeyButtonUI::OnLanguageChanged() {
    // The look holds the raw text, which can be equal in both languages, so SameLook alone could
    // keep the old rendering.
    m_under = QImage(); // fonts and texts may have changed
    CButtonUI::OnLanguageChanged();
}

void CDeviceKeyButtonUI::mouseDoubleClickEvent(QMouseEvent* event) {
    if (!isEnabled() || event->button() != Qt::LeftButton ||
        !rect().contains(event->position().toPoint())) {
        CButtonUI::mouseDoubleClickEvent(event);
        return;
    }
    // Qt delivers the second press of a double click as this event instead of a press, so the
    // pressed state is set here. Disabled keys, other buttons and points outside go to the base
    // class.
    m_pushed = true;
    m_captured = true;
    SendNotify(QStringLiteral("dbclick"));
    update();
}

} // namespace kx::model
