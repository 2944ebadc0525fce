#include "app/private_fonts.h"

#include "platform/file_io.h"

#include <QFile>
#include <QFileInfo>
#include <QFont>
#include <QFontDatabase>
#include <QSet>

#include <algorithm>

namespace kx {
namespace {

constexpr int kLatinSlot = 1;
} // namespace

const QStringList& PrivateFonts::FileNames() {
    static const QStringList names = {
        "Font/Simplified_Chinese.ttf",
        "Font/Halberon-Regular.otf",
        "Font/NotoSansThai-Regular.ttf",
        "Font/NotoSansCJKtc-Regular.otf",
    };
    return names;
}

PrivateFonts::PrivateFonts(const QString& programFolder) {
    QSet<QString> loaded;
    for (int slot = 0; slot < FileNames().size(); ++slot) {
        const QString file = QFileInfo(programFolder + "/" + FileNames()[slot]).canonicalFilePath();
        if (file.isEmpty() || loaded.contains(file))
            continue;
        // Only a regular file within the size limit: the font engine opens it
        // by path, and would block on a FIFO put in its place.
        if (fileio::CheckReadableFile(QFile::encodeName(file).toStdString()) !=
            fileio::ReadStatus::Ok)
            continue;
        // By path, so the face files (the CJK collection is near 20 MB) are
        // mapped by the font engine rather than copied into memory.
        const int id = QFontDatabase::addApplicationFont(file);
        if (id < 0)
            continue;
        loaded.insert(file);
        m_ids.push_back(id);
        if (slot == kLatinSlot)
            m_latinId = id;
    }
}

PrivateFonts::~PrivateFonts() {
    for (int id : m_ids)
        QFontDatabase::removeApplicationFont(id);
}

QStringList PrivateFonts::Families() const {
    QStringList families;
    for (int id : m_ids)
        families += QFontDatabase::applicationFontFamilies(id);
    return families;
}

QString PrivateFonts::InterfaceFace(const QString& fallback) const {
    QString face = m_latinId >= 0 ? QFontDatabase::applicationFontFamilies(m_latinId).value(0)
                                  : Families().value(0);
    if (face.isEmpty())
        return fallback;
    QStringList others;
    for (const QString& family : Families())
        if (family != face && !others.contains(family))
            others += family;
    // A collection lists its Japanese face first; the Chinese interface wants its own.
    std::stable_partition(others.begin(), others.end(),
                          [](const QString& f) { return f.endsWith(QLatin1String(" SC")); });
    if (!others.isEmpty())
        QFont::insertSubstitutions(face, others);
    return face;
}

} // namespace kx
