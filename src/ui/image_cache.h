// Decoded skin images by absolute path. PNG (and every format Qt reads) is
// decoded once; SVG keeps its renderer so plain draws stay sharp at any size.
#pragma once

#include <QCache>
#include <QHash>
#include <QImage>
#include <QString>

#include "ui/ui_attr.h"
#include <memory>

class QIcon;
class QSvgRenderer;

namespace kx::ui {

// An icon from an image file (PNG, SVG ...), which Qt reads by path when it is
// drawn: null unless the file is a regular file within the size limit, so a
// FIFO or a device in its place is never opened.
QIcon IconFromFile(const QString& path);

class CImageCache {
public:
    struct Entry {
        QImage raster;                     // SVG: rendered at kSvgRasterScale × its size
        std::shared_ptr<QSvgRenderer> svg; // set for SVG files
        QSize size;                        // natural size in image pixels
        double rasterScale = 1.0;          // raster pixels per image pixel
    };
    static constexpr double kSvgRasterScale = 2.0;

    // Null when the file is missing or unreadable (the failure is remembered
    // until Clear, so a missing image costs one lookup).
    const Entry* Get(const QString& absolutePath);
    void Clear() {
        m_entries.clear();
        m_sized.clear();
        m_parsed.clear();
        m_tints.clear();
    }
    int Size() const { return static_cast<int>(m_entries.size()); }

    // Images already drawn at the size a control shows them (an image string,
    // a tint or a text with its colour and font): painting then only copies pixels.
    struct SizedKey {
        QString what;         // the image string, or the text
        QString font;         // the text's font key; empty for images
        QSize size;           // in device-independent pixels
        int dpiPercent = 0;   // layout scale × 100
        int ratioPercent = 0; // device pixel ratio × 100
        quint32 colour = 0;   // tint or text colour; 0 for a plain image
        int flags = 0;        // text flags
        bool operator==(const SizedKey&) const = default;
    };
    const QImage* Sized(const SizedKey& key) const { return m_sized.object(key); }
    const QImage* PutSized(const SizedKey& key, QImage image);
    int SizedCount() const { return static_cast<int>(m_sized.count()); }
    // A prepared shape filled with a colour (see CRenderEngine::Tint): the keys
    // of an animated picture share few colours at a time, each tinted once.
    const QImage& Tinted(const QImage& shape, QRgb colour, int alpha);

    // An image string parsed once: painting meets the same few strings again and again.
    const attr::ImageSpec& Parsed(const QString& image);

private:
    struct TintKey {
        qint64 shape = 0;
        QRgb colour = 0;
        int alpha = 0;
        bool operator==(const TintKey&) const = default;
        friend size_t qHash(const TintKey& k, size_t seed = 0) {
            return qHashMulti(seed, k.shape, k.colour, k.alpha);
        }
    };
    static constexpr int kMostTints = 512; // then they start again: colours move on
    QHash<TintKey, QImage> m_tints;
    static constexpr int kMostDescriptions = 4096;
    QHash<QString, attr::ImageSpec> m_parsed;
    static constexpr int kSizedBudgetKB = 96 * 1024;
    QHash<QString, std::shared_ptr<Entry>> m_entries; // null = unreadable
    QCache<SizedKey, QImage> m_sized{kSizedBudgetKB};
};

inline size_t qHash(const CImageCache::SizedKey& k, size_t seed = 0) {
    return qHashMulti(seed, k.what, k.font, k.size.width(), k.size.height(), k.dpiPercent,
                      k.ratioPercent, k.colour, k.flags);
}

} // namespace kx::ui
