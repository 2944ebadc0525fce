#include "ui/image_cache.h"

#include "platform/debug_out.h"
#include "platform/file_io.h"

#include <QBuffer>
#include <QFile>
#include <QFileInfo>
#include <QIcon>
#include <QImageReader>
#include <QPainter>
#include <QSvgRenderer>

#include <algorithm>

namespace kx::ui {
namespace {

// The image file's bytes through the program's one reader (never blocking, regular
// files within the size limit); empty when it cannot be read.
QByteArray ReadImageFile(const QString& path) {
    fileio::FileBytes file = fileio::ReadFileBytes(
        std::filesystem::path(QFile::encodeName(path).toStdString()), fileio::kMaxDataFileSize);
    if (file.status != fileio::ReadStatus::Ok)
        return {};
    return QByteArray(file.bytes.data(), static_cast<qsizetype>(file.bytes.size()));
}

std::shared_ptr<CImageCache::Entry> LoadSvg(const QString& path) {
    const QByteArray bytes = ReadImageFile(path);
    if (bytes.isEmpty())
        return nullptr;
    auto svg = std::make_shared<QSvgRenderer>(bytes);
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
    QByteArray bytes = ReadImageFile(path);
    if (bytes.isEmpty())
        return nullptr;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    // The name's suffix is a hint, as it is when Qt reads by path; the content decides.
    QImageReader reader(&buffer, QFileInfo(path).suffix().toLatin1());
    reader.setDecideFormatFromContent(true);
    QImage image = reader.read();
    if (image.isNull())
        return nullptr;
    auto entry = std::make_shared<CImageCache::Entry>();
    entry->raster = image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    entry->size = image.size();
    return entry;
}

// x * y / 255, rounded, for bytes.
inline quint32 Mul255(quint32 x, quint32 y) {
    // Adding t / 256 back corrects the shift by 256 into a division by 255: 255 * 128 gives t =
    // 32768, then 32896 >> 8 = 128.
    const quint32 t = x * y + 128;
    return (t + (t >> 8)) >> 8;
}

// The shape's alpha (times alpha) filled with colour, premultiplied.
QImage Tint(const QImage& shape, QRgb colour, int alpha) {
    QImage out(shape.size(), QImage::Format_ARGB32_Premultiplied);
    out.setDevicePixelRatio(shape.devicePixelRatio());
    // A shape has few alpha levels and many pixels: each level is tinted once.
    const quint32 rb = colour & 0x00FF00FFu;
    const quint32 ga = ((colour >> 8) & 0xFFu) | 0x00FF0000u; // green and an opaque alpha
    QRgb levels[256];
    for (quint32 level = 0; level < 256; ++level) {
        const quint32 a = Mul255(level, static_cast<quint32>(alpha));
        // Each product has 16 bits to itself and 255 * 255 = 65025 fits, so no carry reaches its
        // neighbour. For opaque red, level 128 at alpha 255 gives a = 128 and the pixel
        // 0x80800000.
        quint32 lo = rb * a, hi = ga * a; // two bytes scaled at a time
        lo = ((lo + ((lo >> 8) & 0x00FF00FFu) + 0x00800080u) >> 8) & 0x00FF00FFu;
        hi = ((hi + ((hi >> 8) & 0x00FF00FFu) + 0x00800080u) >> 8) & 0x00FF00FFu;
        levels[level] = lo | (hi << 8);
    }
    const int width = shape.width();
    for (int y = 0; y < shape.height(); ++y) {
        // Pixels are read as four bytes with alpha on top, so shape must have a 32-bit ARGB
        // format.
        const QRgb* from = reinterpret_cast<const QRgb*>(shape.constScanLine(y));
        QRgb* to = reinterpret_cast<QRgb*>(out.scanLine(y));
        for (int x = 0; x < width; ++x)
            to[x] = levels[from[x] >> 24];
    }
    return out;
}

} // namespace

QIcon IconFromFile(const QString& path) {
    const fileio::ReadStatus status = fileio::CheckReadableFile(
        std::filesystem::path(QFile::encodeName(path).toStdString()), fileio::kMaxDataFileSize);
    return status == fileio::ReadStatus::Ok ? QIcon(path) : QIcon();
}

// The reference points into m_tints and holds only until a later call inserts or clears. The
// colour's own alpha is masked out of the key because Tint ignores it.
const QImage& CImageCache::Tinted(const QImage& shape, QRgb colour, int alpha) {
    alpha = std::clamp(alpha, 0, 255);
    const TintKey key{shape.cacheKey(), colour | 0xFF000000u, alpha};
    if (auto hit = m_tints.constFind(key); hit != m_tints.constEnd())
        return *hit;
    if (m_tints.size() >= kMostTints)
        m_tints.clear();
    return *m_tints.insert(key, Tint(shape, colour, alpha));
}

const attr::ImageSpec& CImageCache::Parsed(const QString& image) {
    if (auto it = m_parsed.constFind(image); it != m_parsed.constEnd())
        return *it;
    if (m_parsed.size() >= kMostDescriptions)
        m_parsed.clear();
    return *m_parsed.insert(image, attr::ParseImage(image));
}

const QImage* CImageCache::PutSized(const SizedKey& key, QImage image) {
    // The cost is in KB and at least 1, so tiny images count too; 200 x 100 pixels of four bytes
    // cost 78.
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
    // A null entry is stored as well. The returned pointer stays good until Clear, since the entry
    // lives on the heap and does not move when the hash grows.
    m_entries.insert(absolutePath, entry);
    return entry.get();
}

} // namespace kx::ui
