// Decoded skin images by absolute path. PNG (and every format Qt reads) is
// decoded once; SVG keeps its renderer so plain draws stay sharp at any size.
#pragma once

#include <QHash>
#include <QImage>
#include <QString>
#include <memory>

class QSvgRenderer;

namespace kx::ui {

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
    void Clear() { m_entries.clear(); }
    int Size() const { return static_cast<int>(m_entries.size()); }

private:
    QHash<QString, std::shared_ptr<Entry>> m_entries; // null = unreadable
};

} // namespace kx::ui
