#include "ui/image_cache.h"

#include "platform/debug_out.h"

#include <QImageReader>
#include <QPainter>
#include <QSvgRenderer>

namespace kx::ui {
namespace {

std::shared_ptr<CImageCache::Entry> LoadSvg(const QString& path) {
    auto svg = std::make_shared<QSvgRenderer>(path);
    if (!svg->isValid())
        return nullptr;
    auto entry = std::make_shared<CImageCache::Entry>();
    entry->svg = svg;
    entry->size = svg->defaultSize();
    entry->rasterScale = CImageCache::kSvgRasterScale;
    // The raster serves source rectangles and nine-patch corners.
    entry->raster = QImage(entry->size * entry->rasterScale, QImage::Format_ARGB32_Premultiplied);
    entry->raster.fill(Qt::transparent);
    QPainter p(&entry->raster);
    svg->render(&p);
    return entry;
}

std::shared_ptr<CImageCache::Entry> LoadRaster(const QString& path) {
    QImageReader reader(path);
    QImage image = reader.read();
    if (image.isNull())
        return nullptr;
    auto entry = std::make_shared<CImageCache::Entry>();
    entry->raster = image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    entry->size = image.size();
    return entry;
}

} // namespace

const attr::ImageSpec& CImageCache::Parsed(const QString& image) {
    if (auto it = m_parsed.constFind(image); it != m_parsed.constEnd())
        return *it;
    if (m_parsed.size() >= kMostDescriptions)
        m_parsed.clear();
    return *m_parsed.insert(image, attr::ParseImage(image));
}

const QImage* CImageCache::PutSized(const SizedKey& key, QImage image) {
    const int kb = std::max<qsizetype>(1, image.sizeInBytes() / 1024);
    auto* stored = new QImage(std::move(image));
    // Too large for the budget: QCache drops it at once; the caller draws its own copy.
    return m_sized.insert(key, stored, kb) ? m_sized.object(key) : nullptr;
}

const CImageCache::Entry* CImageCache::Get(const QString& absolutePath) {
    auto it = m_entries.constFind(absolutePath);
    if (it != m_entries.constEnd())
        return it->get();
    std::shared_ptr<Entry> entry =
        absolutePath.endsWith(QStringLiteral(".svg"), Qt::CaseInsensitive)
            ? LoadSvg(absolutePath)
            : LoadRaster(absolutePath);
    if (!entry)
        DebugOut::Line("image not readable: " + absolutePath.toStdString());
    m_entries.insert(absolutePath, entry);
    return entry.get();
}

} // namespace kx::ui
