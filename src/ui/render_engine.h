// CRenderEngine: the drawing calls controls share. Images are skin image
// strings (see README.md): resolved against the window's skin folder, decoded
// through the context's cache, drawn plain, from a source rectangle, or as a
// nine-patch when corners are given.
#pragma once

#include <QColor>
#include <QFont>
#include <QRect>
#include <QString>

class QPainter;

namespace kx::ui {

class CPaintManagerUI;

class CRenderEngine {
public:
    // False when there is nothing to draw (empty string, no manager, unreadable file).
    static bool DrawImage(QPainter& p, CPaintManagerUI* manager, const QRect& rc,
                          const QString& image, int alpha = 255);
    // The image's shape filled with colour (its own alpha kept), then drawn with alpha.
    static bool DrawTintedImage(QPainter& p, CPaintManagerUI* manager, const QRect& rc,
                                const QString& image, QColor colour, int alpha);
    // The image as a paint into rc would draw it at this device pixel ratio
    // (prepared once per size and scale), and where; null when there is nothing to draw.
    static const QImage* PreparedImage(double ratio, CPaintManagerUI* manager, const QRect& rc,
                                       const QString& image, QRect* where);
    // A prepared shape filled with colour at alpha, kept in the window's cache;
    // null without a cache.
    static const QImage* TintedImage(CPaintManagerUI* manager, const QImage& shape, QRgb colour,
                                     int alpha);
    static void DrawColor(QPainter& p, const QRect& rc, quint32 argb, int radius = 0);
    static void DrawBorder(QPainter& p, const QRect& rc, int size, quint32 argb, int radius = 0);
    // flags: Qt alignment and text flags (Qt::TextWordWrap, ...); elide = end with "...".
    // With a manager the drawn text is kept in its window's cache for the next paint.
    static void DrawText(QPainter& p, CPaintManagerUI* manager, const QRect& rc,
                         const QString& text, quint32 argb, const QFont& font, int flags,
                         bool elide = false);
    // Natural size of an image string's file in image pixels; empty when unreadable.
    static QSize ImageSize(CPaintManagerUI* manager, const QString& image);
};

} // namespace kx::ui
