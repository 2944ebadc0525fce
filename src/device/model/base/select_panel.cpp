#include "device/model/base/select_panel.h"

#include "device/model/base/device_key_button.h"

#include <QMouseEvent>
#include <QPainter>

namespace kx::model {

QString CSelectPanelUI::GetClass() const {
    return QStringLiteral("SelectPanel");
}

void* CSelectPanelUI::GetInterface(const QString& name) {
    if (name == QLatin1String("SelectPanel"))
        return this;
    return CVerticalLayoutUI::GetInterface(name);
}

void CSelectPanelUI::mousePressEvent(QMouseEvent* event) {
    if (!isEnabled() || event->button() != Qt::LeftButton)
        return CVerticalLayoutUI::mousePressEvent(event);
    m_pressed = true;
    m_start = m_current = event->position().toPoint();
}

void CSelectPanelUI::mouseMoveEvent(QMouseEvent* event) {
    if (!m_pressed)
        return CVerticalLayoutUI::mouseMoveEvent(event);
    m_dragging = true;
    m_current = event->position().toPoint();
    m_selection = QRect(m_start, m_current).normalized();
    update();
}

void CSelectPanelUI::mouseReleaseEvent(QMouseEvent* event) {
    if (!m_pressed)
        return CVerticalLayoutUI::mouseReleaseEvent(event);
    const bool dragged = m_dragging;
    m_pressed = m_dragging = false;
    m_current = m_start;
    if (!dragged)
        return;
    for (int i = 0; i < GetCount(); ++i)
        if (auto* key = dynamic_cast<CDeviceKeyButtonUI*>(GetItemAt(i)))
            key->SetRubberBandSelected(key->geometry().intersects(m_selection));
    m_selection = QRect();
    update();
    SendNotify(QStringLiteral("click_select_end"));
}

namespace {

bool IsOpaque(const QImage& image) {
    for (int y = 0; y < image.height(); ++y) {
        const QRgb* row = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        for (int x = 0; x < image.width(); ++x)
            if (qAlpha(row[x]) != 255)
                return false;
    }
    return true;
}

} // namespace

std::vector<CDeviceKeyButtonUI*> CSelectPanelUI::ShownKeys() const {
    std::vector<CDeviceKeyButtonUI*> keys;
    for (int i = 0; i < GetCount(); ++i)
        if (auto* key = dynamic_cast<CDeviceKeyButtonUI*>(GetItemAt(i)); key && key->isVisible())
            keys.push_back(key);
    return keys;
}

void CSelectPanelUI::Compose(const Scene& scene, const std::vector<CDeviceKeyButtonUI*>& keys) {
    auto layer = [&](QImage& image) {
        image = QImage((QSizeF(scene.size) * scene.ratio).toSize(),
                       QImage::Format_ARGB32_Premultiplied);
        image.setDevicePixelRatio(scene.ratio);
        image.fill(Qt::transparent);
    };
    layer(m_under);
    QPainter under(&m_under);
    const bool backdrop = !m_backdrop.isNull() && m_backdropAt == BackdropPlace(scene);
    if (backdrop)
        under.drawImage(QPoint(0, 0), m_backdrop);
    CVerticalLayoutUI::DoPaint(under);
    bool anyOver = false;
    for (CDeviceKeyButtonUI* key : keys) {
        under.save();
        under.setClipRect(key->geometry());
        under.drawImage(key->pos(), key->UnderLayer());
        under.restore();
        anyOver = anyOver || !key->OverLayer().isNull();
    }
    under.end();
    m_over = QImage();
    if (anyOver) {
        layer(m_over);
        QPainter over(&m_over);
        for (CDeviceKeyButtonUI* key : keys)
            if (!key->OverLayer().isNull()) {
                over.setClipRect(key->geometry());
                over.drawImage(key->pos() + key->OverLayerAt(), key->OverLayer());
            }
    }
    m_scene = scene;
}

CSelectPanelUI::BackdropKey CSelectPanelUI::BackdropPlace(const Scene& scene) {
    return {scene.ratio, scene.size, scene.windowSize, scene.inWindow};
}

// Rendering the window from inside a paint would recurse, so the capture
// runs as a call of its own once the panel has been painted.
void CSelectPanelUI::CaptureBackdrop() {
    m_captureQueued = false;
    QWidget* top = window();
    if (top == this || !isVisible() || m_scene.size.isEmpty())
        return;
    const Scene& scene = m_scene;
    QImage backdrop =
        QImage((QSizeF(scene.size) * scene.ratio).toSize(), QImage::Format_ARGB32_Premultiplied);
    backdrop.setDevicePixelRatio(scene.ratio);
    backdrop.fill(Qt::transparent);
    m_capturing = true; // the panel's own paint stays out of it
    top->render(&backdrop, QPoint(), QRegion(QRect(scene.inWindow, scene.size)),
                QWidget::DrawWindowBackground | QWidget::DrawChildren);
    m_capturing = false;
    m_backdrop = backdrop;
    m_backdropAt = BackdropPlace(scene);
    m_under = QImage(); // composed again, now on the backdrop
    update();
}

void CSelectPanelUI::PaintPiece(QPainter& p, const QRect& piece,
                                const std::vector<CDeviceKeyButtonUI*>& keys) {
    const auto source = [&](const QImage& image) {
        const qreal r = image.devicePixelRatio();
        return QRectF(piece.x() * r, piece.y() * r, piece.width() * r, piece.height() * r);
    };
    p.drawImage(QRectF(piece), m_under, source(m_under));
    for (CDeviceKeyButtonUI* key : keys) {
        if (!key->IsLightOn() || !key->geometry().intersects(piece))
            continue;
        p.translate(key->pos());
        key->PaintLight(p);
        p.translate(-key->pos());
    }
    if (!m_over.isNull())
        p.drawImage(QRectF(piece), m_over, source(m_over));
}

namespace {

std::vector<QRect> LightRects(const std::vector<CDeviceKeyButtonUI*>& keys) {
    std::vector<QRect> rects;
    for (CDeviceKeyButtonUI* key : keys)
        if (!key->LightShape().isNull())
            rects.emplace_back(key->pos() + key->LightAt(), key->LightShape().size());
    return rects;
}

bool AnyOverlap(const std::vector<QRect>& rects) {
    for (std::size_t i = 0; i < rects.size(); ++i)
        for (std::size_t j = i + 1; j < rects.size(); ++j)
            if (rects[i].intersects(rects[j]))
                return true;
    return false;
}

} // namespace

// The frame's pixels are the layers' own only where every layer lies on
// whole pixels of it, and a light's cells hold what lies under it only while
// no other light does.
void CSelectPanelUI::BuildFrame(const Scene& scene, const std::vector<CDeviceKeyButtonUI*>& keys) {
    m_frame = QImage();
    m_lit.clear();
    if (scene.ratio != 1.0 || !testAttribute(Qt::WA_OpaquePaintEvent) ||
        AnyOverlap(LightRects(keys)))
        return;
    m_frame = m_under.convertToFormat(QImage::Format_RGB32);
    if (!m_over.isNull()) {
        QPainter over(&m_frame);
        over.drawImage(QPoint(0, 0), m_over);
    }
    for (CDeviceKeyButtonUI* key : keys) {
        if (key->LightShape().isNull())
            continue;
        m_lit.push_back({key, {}});
        if (!m_lit.back().cells.Build(key->LightShape(), key->pos() + key->LightAt(), m_under,
                                      m_over)) {
            m_frame = QImage();
            m_lit.clear();
            return;
        }
    }
}

namespace {

bool LightChanged(const CDeviceKeyButtonUI& key, bool on, QRgb colour, int alpha) {
    return key.IsLightOn() != on ||
           (on && (key.LightRgb() != colour || key.GetLightAlpha() != alpha));
}

} // namespace

// Each light's memory is asked for while the one before it is blended.
void CSelectPanelUI::RefreshFrame() {
    Lit* due = nullptr;
    auto paint = [this](Lit& lit) {
        lit.on = lit.key->IsLightOn();
        lit.colour = lit.key->LightRgb();
        lit.alpha = lit.key->GetLightAlpha();
        lit.cells.Paint(m_frame, lit.colour, lit.alpha, lit.on);
    };
    for (Lit& lit : m_lit) {
        if (!LightChanged(*lit.key, lit.on, lit.colour, lit.alpha))
            continue;
        lit.cells.Prefetch(m_frame);
        if (due)
            paint(*due);
        due = &lit;
    }
    if (due)
        paint(*due);
}

void CSelectPanelUI::DoPaint(QPainter& p) {
    if (m_capturing)
        return;
    const std::vector<CDeviceKeyButtonUI*> keys = ShownKeys();
    Scene scene{p.device() ? p.device()->devicePixelRatioF() : 1.0,
                size(),
                window()->size(),
                mapTo(window(), QPoint(0, 0)),
                GetBkImage(),
                GetBkColor(),
                {}};
    bool relook = false;
    for (CDeviceKeyButtonUI* key : keys) {
        key->SetPaintedByParent(true);
        relook = key->PrepareLayers(scene.ratio) || relook;
        scene.places.push_back(key->pos());
    }
    if (relook || !(scene == m_scene) || m_under.isNull()) {
        Compose(scene, keys);
        // Whole and opaque, the composition stands for everything beneath;
        // until it is, what lies beneath is painted as usual and captured.
        const bool opaque = m_backdropAt == BackdropPlace(scene) && IsOpaque(m_under);
        setAttribute(Qt::WA_OpaquePaintEvent, opaque);
        if (!opaque && !(m_backdropAt == BackdropPlace(scene)) && !m_captureQueued) {
            m_captureQueued = true;
            QMetaObject::invokeMethod(
                this, [this] { CaptureBackdrop(); }, Qt::QueuedConnection);
        }
        BuildFrame(scene, keys);
    }
    if (!m_frame.isNull())
        RefreshFrame();
    // A lit preview dirties many small keys at once: painting each dirty
    // rectangle under a plain rectangular clip costs far less than the whole
    // picture under a clip made of many rectangles.
    const QRegion dirty = p.hasClipping() ? p.clipRegion() : QRegion(rect());
    const bool pieces = dirty.rectCount() > 1 && dirty.rectCount() <= kMostDirtyPieces;
    for (const QRect& piece : pieces ? dirty : QRegion(dirty.boundingRect())) {
        if (!m_frame.isNull()) {
            p.drawImage(piece, m_frame, piece); // opaque: a plain copy
            continue;
        }
        if (pieces)
            p.setClipRect(piece);
        PaintPiece(p, piece, keys);
    }
    if (pieces && m_frame.isNull())
        p.setClipRegion(dirty);
    if (!m_dragging || m_selection.isEmpty())
        return;
    p.save();
    p.setPen(QColor(0x3D, 0xA5, 0xFF, 220));
    p.setBrush(QColor(0x3D, 0xA5, 0xFF, 40));
    p.drawRect(m_selection.adjusted(0, 0, -1, -1));
    p.restore();
}

} // namespace kx::model
