/*
 * Draws skin images, colours, borders and texts for the controls, keeping finished pictures so
 * that later paints only copy pixels. An image string is parsed, its file is looked up through the
 * window's resource context, and the result is rendered at its target size into a QImage kept in
 * the context's cache. Texts take the same path, with colour, font and flags added to the key.
 * Blit then copies the parts the painter's clip needs. Without a manager or context there is no
 * cache: images are not drawn, while text is painted directly.
 */
#include "ui/render_engine.h"

#include "ui/paint_manager.h"
#include "ui/ui_attr.h"

#include <QFontMetrics>
#include <QPainter>
#include <QPainterPath>
#include <QStaticText>
#include <QSvgRenderer>
#include <QTextOption>

namespace kx::ui {
namespace {

CImageCache* CacheOf(CPaintManagerUI* manager) {
    CResourceContext* ctx = manager ? manager->GetResourceContext() : nullptr;
    return ctx ? &ctx->Images() : nullptr;
}

const CImageCache::Entry* Lookup(CPaintManagerUI* manager, const QString& file) {
    CResourceContext* ctx = manager ? manager->GetResourceContext() : nullptr;
    if (!ctx || file.isEmpty())
        return nullptr;
    return ctx->Images().Get(ctx->ResolveImage(file));
}

// A text laid out in its rectangle.
struct LaidOutText {
    QStaticText text;
    QPointF offset; // from the rectangle's top left
};

LaidOutText LayOut(const QRect& rc, const QString& text, const QFont& font, int flags, bool elide) {
    QString shown = text;
    // Eliding works on a single line, so wrapped text is left whole.
    if (elide && !(flags & Qt::TextWordWrap))
        shown = QFontMetrics(font).elidedText(text, Qt::ElideRight, rc.width());
    LaidOutText out;
    out.text.setText(shown);
    out.text.setTextFormat(Qt::PlainText);
    out.text.setPerformanceHint(QStaticText::AggressiveCaching);
    QTextOption option(Qt::Alignment(flags & (Qt::AlignHorizontal_Mask)));
    option.setWrapMode((flags & Qt::TextWordWrap) ? QTextOption::WordWrap : QTextOption::NoWrap);
    out.text.setTextOption(option);
    // A wrapped text gets the full rectangle width and aligns its lines within it, which is why
    // its x offset is forced to 0 below.
    if (flags & Qt::TextWordWrap)
        out.text.setTextWidth(rc.width());
    // Has to precede size(), so that the text is measured in the font it will be drawn with.
    out.text.prepare(QTransform(), font);
    const QSizeF size = out.text.size();
    // A text 60 wide in a rectangle of 100 starts at 40 when right-aligned and at 20 when centred.
    // One wider than the rectangle gets a negative offset and, when centred, overhangs both sides
    // equally.
    const double x = (flags & Qt::AlignRight)     ? rc.width() - size.width()
                     : (flags & Qt::AlignHCenter) ? (rc.width() - size.width()) / 2
                                                  : 0;
    const double y = (flags & Qt::AlignBottom)    ? rc.height() - size.height()
                     : (flags & Qt::AlignVCenter) ? (rc.height() - size.height()) / 2
                                                  : 0;
    out.offset = QPointF((flags & Qt::TextWordWrap) ? 0 : x, y);
    return out;
}

// Width and height are rounded on their own, not derived from rounded edges, so a rectangle's
// scaled size does not depend on its position. At 1.5 a left of 1 becomes 2 and a width of 3
// becomes 5.
QRect ScaledRect(const QRect& r, double s) {
    return QRect(qRound(r.left() * s), qRound(r.top() * s), qRound(r.width() * s),
                 qRound(r.height() * s));
}

// Nine pieces: corners keep their size, edges stretch one way, the centre both.
void DrawNinePatch(QPainter& p, const QImage& img, QRect src, QMargins c, const QRect& dst,
                   double scale, double dpi) {
    // Source corners follow the raster's scale, target corners the DPI scale. A corner of 4 with a
    // raster scale of 2 and a DPI scale of 1.5 reads 8 pixels and fills 6.
    const QMargins sc(qRound(c.left() * scale), qRound(c.top() * scale), qRound(c.right() * scale),
                      qRound(c.bottom() * scale));
    const QMargins dc(qRound(c.left() * dpi), qRound(c.top() * dpi), qRound(c.right() * dpi),
                      qRound(c.bottom() * dpi));
    // Cut lines are half-open, while QRect's right() is the last pixel inside, hence the + 1. A
    // source from 0 to 29 with corners of 4 is cut at 0, 4, 26 and 30.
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
            // Pieces without area are skipped: those of a zero corner, and the middle ones when
            // the target is narrower or lower than its two corners together.
            if (s.isValid() && d.isValid())
                p.drawImage(d, img, s);
        }
    }
}

// A dest in the image string is in layout units relative to rc's top left; without one the image
// fills rc.
QRect DestRect(const attr::ImageSpec& desc, const QRect& rc, double dpi) {
    if (desc.dest.isEmpty())
        return rc;
    return ScaledRect(desc.dest, dpi).translated(rc.topLeft());
}

// The image as the description asks for it, drawn into `dst` (target pixels).
void Render(QPainter& p, const CImageCache::Entry& e, const attr::ImageSpec& desc, const QRect& dst,
            double dpi) {
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    const QRect src = desc.source.isEmpty() ? QRect(QPoint(0, 0), e.size) : desc.source;
    // A whole SVG is rendered as vectors and stays sharp at any size. With a source rectangle or
    // corners its raster is used, since those need pixels to cut.
    if (e.svg && desc.source.isEmpty() && !desc.hasCorner)
        e.svg->render(&p, QRectF(dst));
    else if (desc.hasCorner)
        DrawNinePatch(p, e.raster, ScaledRect(src, e.rasterScale), desc.corner, dst, e.rasterScale,
                      dpi);
    else
        p.drawImage(dst, e.raster, ScaledRect(src, e.rasterScale));
}

// Key flags telling texts and tints from plain images of the same string.
constexpr int kText = 1 << 29;
// Bits 29 and 30 lie clear of Qt's alignment and text flags, so adding them to a key cannot be
// mistaken for a caller's flag.
constexpr int kElided = 1 << 30;
constexpr int kMostPieces = 256; // beyond that one copy of the bounding box is cheaper

// Both scales are stored as whole hundredths, 1.25 as 125, so that keys compare exactly.
CImageCache::SizedKey KeyOf(const QString& what, QSize size, double dpi, double ratio,
                            quint32 colour = 0, int flags = 0) {
    return {what, {}, size, qRound(dpi * 100), qRound(ratio * 100), colour, flags};
}

// A prepared image without transparency is kept opaque, which copies faster.
QImage Settled(QImage image) {
    // Reads each pixel as 32 bits, so the image must be in a 32-bit format. The first pixel that
    // is not opaque ends the scan and returns the image unchanged.
    for (int y = 0; y < image.height(); ++y) {
        const QRgb* line = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        for (int x = 0; x < image.width(); ++x)
            if (qAlpha(line[x]) != 255)
                return image;
    }
    return image.convertToFormat(QImage::Format_RGB32);
}

// Scaling and SVG rendering are done once per size and scale, not on every paint.
const QImage* SizedImage(CImageCache& cache, const CImageCache::Entry& e,
                         const attr::ImageSpec& desc, const QString& image, QSize size, double dpi,
                         double ratio) {
    // The key takes the whole image string, not just the file, because source, dest and corners in
    // it change the pixels.
    const CImageCache::SizedKey key = KeyOf(image, size, dpi, ratio);
    if (const QImage* hit = cache.Sized(key))
        return hit;
    // The size is in logical units and the buffer in device pixels: 20x10 at ratio 1.5 needs
    // 30x15. Setting the ratio before painting lets Render keep to logical coordinates.
    QImage sized((QSizeF(size) * ratio).toSize(), QImage::Format_ARGB32_Premultiplied);
    sized.setDevicePixelRatio(ratio);
    // A new QImage holds undefined pixels, which would show through wherever nothing is drawn.
    sized.fill(Qt::transparent);
    {
        // The inner block ends the painter before the image is scanned and moved into the cache.
        QPainter painter(&sized);
        Render(painter, e, desc, QRect(QPoint(0, 0), size), dpi);
    }
    return cache.PutSized(key, Settled(std::move(sized)));
}

double RatioOf(const QPainter& p) {
    return p.device() ? p.device()->devicePixelRatioF() : 1.0;
}

// Copies the parts of a prepared image that the paint event needs, piece by
// piece: a key's repaint then touches the pixels around that key only.
void Blit(QPainter& p, const QPoint& at, const QImage& image) {
    const QRect target(at, image.deviceIndependentSize().toSize());
    const double ratio = image.devicePixelRatio();
    auto copy = [&](const QRect& visible) {
        if (visible.isEmpty())
            return;
        // The target is logical, the source in image pixels: at ratio 1.5 a piece 4,2 into the
        // image and 6x4 large is read from 6,3 at 9x6.
        const QRect source(((visible.topLeft() - at) * ratio), visible.size() * ratio);
        p.drawImage(visible, image, source);
    };
    if (!p.hasClipping()) {
        copy(target);
        return;
    }
    const QRegion clip = p.clipRegion();
    // The painter's own clip still trims the single large copy, so the result is the same.
    if (clip.rectCount() > kMostPieces) {
        copy(target & clip.boundingRect());
        return;
    }
    for (const QRect& piece : clip)
        copy(target & piece);
}

} // namespace

bool CRenderEngine::DrawImage(QPainter& p, CPaintManagerUI* manager, const QRect& rc,
                              const QString& image, int alpha) {
    CImageCache* cache = CacheOf(manager);
    if (!cache || rc.isEmpty())
        return false;
    const attr::ImageSpec& desc = cache->Parsed(image);
    const CImageCache::Entry* e = Lookup(manager, desc.file);
    if (!e)
        return false;
    const double dpi = manager->GetDPIScale();
    const QRect dst = DestRect(desc, rc, dpi);
    if (dst.isEmpty())
        return false;
    p.save();
    // Alpha and fade multiply the painter's opacity instead of entering the key, so an image that
    // fades in or out reuses one prepared copy.
    p.setOpacity(p.opacity() * (alpha / 255.0) * (desc.fade / 255.0));
    if (const QImage* sized = SizedImage(*cache, *e, desc, image, dst.size(), dpi, RatioOf(p)))
        Blit(p, dst.topLeft(), *sized);
    else
        Render(p, *e, desc, dst, dpi);
    p.restore();
    return true;
}

const QImage* CRenderEngine::PreparedImage(double ratio, CPaintManagerUI* manager, const QRect& rc,
                                           const QString& image, QRect* where) {
    CImageCache* cache = CacheOf(manager);
    if (!cache || rc.isEmpty())
        return nullptr;
    const attr::ImageSpec& desc = cache->Parsed(image);
    const CImageCache::Entry* e = Lookup(manager, desc.file);
    if (!e)
        return nullptr;
    const double dpi = manager->GetDPIScale();
    const QRect dst = DestRect(desc, rc, dpi);
    if (dst.isEmpty())
        return nullptr;
    // Left untouched by the null returns above, so callers should read it only after a non-null
    // result.
    if (where)
        *where = dst;
    return SizedImage(*cache, *e, desc, image, dst.size(), dpi, ratio);
}

bool CRenderEngine::DrawTintedImage(QPainter& p, CPaintManagerUI* manager, const QRect& rc,
                                    const QString& image, QColor colour, int alpha) {
    QRect dst;
    const QImage* shape = PreparedImage(RatioOf(p), manager, rc, image, &dst);
    if (!shape)
        return false;
    // A prepared shape proves that the cache exists, so CacheOf needs no check here. rgb() drops
    // the colour's own alpha; only the alpha argument counts.
    Blit(p, dst.topLeft(), CacheOf(manager)->Tinted(*shape, colour.rgb(), alpha));
    return true;
}

const QImage* CRenderEngine::TintedImage(CPaintManagerUI* manager, const QImage& shape, QRgb colour,
                                         int alpha) {
    CImageCache* cache = CacheOf(manager);
    // The cache owns the image; the caller gets a pointer into it and must not delete it.
    return cache ? &cache->Tinted(shape, colour, alpha) : nullptr;
}

void CRenderEngine::DrawColor(QPainter& p, const QRect& rc, quint32 argb, int radius) {
    // A value of 0 means no colour; opaque black is 0xFF000000 and is drawn.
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
    // A pen is centred on its path, so moving the path in by half the width keeps the whole border
    // inside rc: 1.5 for a size of 3.
    const double half = size / 2.0;
    const QRectF r = QRectF(rc).adjusted(half, half, -half, -half);
    if (radius > 0)
        p.drawRoundedRect(r, radius, radius);
    else
        p.drawRect(r);
    p.restore();
}

void CRenderEngine::DrawText(QPainter& p, CPaintManagerUI* manager, const QRect& rc,
                             const QString& text, quint32 argb, const QFont& font, int flags,
                             bool elide) {
    if (text.isEmpty() || rc.isEmpty())
        return;
    CImageCache* cache = CacheOf(manager);
    if (!cache) {
        const LaidOutText laid = LayOut(rc, text, font, flags, elide);
        p.save();
        p.setFont(font);
        p.setPen(attr::ToQColor(argb));
        p.drawStaticText(QPointF(rc.topLeft()) + laid.offset, laid.text);
        p.restore();
        return;
    }
    // A text is laid out and drawn once per look; painting copies its pixels.
    const double ratio = RatioOf(p);
    // The position is not in the key, so a text that moves reuses its pixels. The size is, because
    // alignment, wrapping and eliding depend on it. The DPI scale is a fixed 1.0, as the font
    // already carries the real size.
    CImageCache::SizedKey key =
        KeyOf(text, rc.size(), 1.0, ratio, argb, flags | (elide ? kElided : 0) | kText);
    key.font = font.key();
    const QImage* drawn = cache->Sized(key);
    if (!drawn) {
        const LaidOutText laid = LayOut(rc, text, font, flags, elide);
        QImage image((QSizeF(rc.size()) * ratio).toSize(), QImage::Format_ARGB32_Premultiplied);
        image.setDevicePixelRatio(ratio);
        image.fill(Qt::transparent);
        {
            QPainter tp(&image);
            tp.setFont(font);
            tp.setPen(attr::ToQColor(argb));
            // Drawn relative to the image's own corner; Blit adds the rectangle's position.
            tp.drawStaticText(laid.offset, laid.text);
        }
        drawn = cache->PutSized(key, std::move(image));
        if (!drawn)
            return;
    }
    Blit(p, rc.topLeft(), *drawn);
}

// Measures the file itself: source and dest in the string are ignored and no DPI scale is applied.
QSize CRenderEngine::ImageSize(CPaintManagerUI* manager, const QString& image) {
    CImageCache* cache = CacheOf(manager);
    const CImageCache::Entry* e = cache ? Lookup(manager, cache->Parsed(image).file) : nullptr;
    return e ? e->size : QSize();
}

} // namespace kx::ui
