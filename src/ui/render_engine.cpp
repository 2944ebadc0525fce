#include "ui/render_engine.h"

#include "ui/paint_manager.h"
#include "ui/ui_attr.h"

#include <QFontMetrics>
#include <QPainter>
#include <QPainterPath>
#include <QSvgRenderer>

namespace kx::ui {
namespace {

const CImageCache::Entry* Lookup(CPaintManagerUI* manager, const QString& file) {
    CResourceContext* ctx = manager ? manager->GetResourceContext() : nullptr;
    if (!ctx || file.isEmpty())
        return nullptr;
    return ctx->Images().Get(ctx->ResolveImage(file));
}

QRect ScaledRect(const QRect& r, double s) {
    return QRect(qRound(r.left() * s), qRound(r.top() * s), qRound(r.width() * s),
                 qRound(r.height() * s));
}

// Nine pieces: corners keep their size, edges stretch one way, the centre both.
void DrawNinePatch(QPainter& p, const QImage& img, QRect src, QMargins c, const QRect& dst,
                   double scale, double dpi) {
    const QMargins sc(qRound(c.left() * scale), qRound(c.top() * scale), qRound(c.right() * scale),
                      qRound(c.bottom() * scale));
    const QMargins dc(qRound(c.left() * dpi), qRound(c.top() * dpi), qRound(c.right() * dpi),
                      qRound(c.bottom() * dpi));
    const int sx[4] = {src.left(), src.left() + sc.left(), src.right() + 1 - sc.right(),
                       src.right() + 1};
    const int sy[4] = {src.top(), src.top() + sc.top(), src.bottom() + 1 - sc.bottom(),
                       src.bottom() + 1};
    const int dx[4] = {dst.left(), dst.left() + dc.left(), dst.right() + 1 - dc.right(),
                       dst.right() + 1};
    const int dy[4] = {dst.top(), dst.top() + dc.top(), dst.bottom() + 1 - dc.bottom(),
                       dst.bottom() + 1};
    for (int row = 0; row < 3; ++row) {
        for (int col = 0; col < 3; ++col) {
            const QRect s(QPoint(sx[col], sy[row]), QPoint(sx[col + 1] - 1, sy[row + 1] - 1));
            const QRect d(QPoint(dx[col], dy[row]), QPoint(dx[col + 1] - 1, dy[row + 1] - 1));
            if (s.isValid() && d.isValid())
                p.drawImage(d, img, s);
        }
    }
}

QRect DestRect(const attr::ImageSpec& desc, const QRect& rc, double dpi) {
    if (desc.dest.isEmpty())
        return rc;
    return ScaledRect(desc.dest, dpi).translated(rc.topLeft());
}

} // namespace

bool CRenderEngine::DrawImage(QPainter& p, CPaintManagerUI* manager, const QRect& rc,
                              const QString& image, int alpha) {
    const attr::ImageSpec desc = attr::ParseImage(image);
    const CImageCache::Entry* e = Lookup(manager, desc.file);
    if (!e || rc.isEmpty())
        return false;
    const double dpi = manager->GetDPIScale();
    const QRect dst = DestRect(desc, rc, dpi);
    p.save();
    p.setOpacity(p.opacity() * (alpha / 255.0) * (desc.fade / 255.0));
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    const QRect src = desc.source.isEmpty() ? QRect(QPoint(0, 0), e->size) : desc.source;
    if (e->svg && desc.source.isEmpty() && !desc.hasCorner)
        e->svg->render(&p, QRectF(dst));
    else if (desc.hasCorner)
        DrawNinePatch(p, e->raster, ScaledRect(src, e->rasterScale), desc.corner, dst,
                      e->rasterScale, dpi);
    else
        p.drawImage(dst, e->raster, ScaledRect(src, e->rasterScale));
    p.restore();
    return true;
}

bool CRenderEngine::DrawTintedImage(QPainter& p, CPaintManagerUI* manager, const QRect& rc,
                                    const QString& image, QColor colour, int alpha) {
    if (rc.isEmpty())
        return false;
    QImage layer(rc.size(), QImage::Format_ARGB32_Premultiplied);
    layer.fill(Qt::transparent);
    {
        QPainter lp(&layer);
        if (!DrawImage(lp, manager, QRect(QPoint(0, 0), rc.size()), image))
            return false;
        lp.setCompositionMode(QPainter::CompositionMode_SourceIn);
        colour.setAlpha(255);
        lp.fillRect(layer.rect(), colour);
    }
    p.save();
    p.setOpacity(p.opacity() * std::clamp(alpha, 0, 255) / 255.0);
    p.drawImage(rc.topLeft(), layer);
    p.restore();
    return true;
}

void CRenderEngine::DrawColor(QPainter& p, const QRect& rc, quint32 argb, int radius) {
    if (argb == 0 || rc.isEmpty())
        return;
    if (radius <= 0) {
        p.fillRect(rc, attr::ToQColor(argb));
        return;
    }
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(attr::ToQColor(argb));
    p.drawRoundedRect(QRectF(rc), radius, radius);
    p.restore();
}

void CRenderEngine::DrawBorder(QPainter& p, const QRect& rc, int size, quint32 argb, int radius) {
    if (size <= 0 || argb == 0 || rc.isEmpty())
        return;
    p.save();
    p.setRenderHint(QPainter::Antialiasing, radius > 0);
    QPen pen(attr::ToQColor(argb));
    pen.setWidth(size);
    pen.setJoinStyle(Qt::MiterJoin);
    p.setPen(pen);
    p.setBrush(Qt::NoBrush);
    const double half = size / 2.0;
    const QRectF r = QRectF(rc).adjusted(half, half, -half, -half);
    if (radius > 0)
        p.drawRoundedRect(r, radius, radius);
    else
        p.drawRect(r);
    p.restore();
}

void CRenderEngine::DrawText(QPainter& p, const QRect& rc, const QString& text, quint32 argb,
                             const QFont& font, int flags, bool elide) {
    if (text.isEmpty() || rc.isEmpty())
        return;
    p.save();
    p.setFont(font);
    p.setPen(attr::ToQColor(argb));
    QString shown = text;
    if (elide && !(flags & Qt::TextWordWrap))
        shown = QFontMetrics(font).elidedText(text, Qt::ElideRight, rc.width());
    p.drawText(rc, flags, shown);
    p.restore();
}

QSize CRenderEngine::ImageSize(CPaintManagerUI* manager, const QString& image) {
    const CImageCache::Entry* e = Lookup(manager, attr::ParseImage(image).file);
    return e ? e->size : QSize();
}

} // namespace kx::ui
