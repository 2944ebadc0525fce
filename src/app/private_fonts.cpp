/*
 * Loads the listed font files from the program folder into Qt's application font database and
 * keeps the ids it gets back, which later serve to look up the family names and to remove the
 * fonts again.
 */
#include "app/private_fonts.h"

#include <QFile>
#include <QFontDatabase>

namespace kx {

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
    for (const QString& name : FileNames()) {
        QFile file(programFolder + "/" + name);
        if (!file.open(QIODevice::ReadOnly))
            continue;
        // Qt answers -1 when it cannot use the data; such a file leaves no id behind, so it counts
        // neither as loaded nor among the families.
        const int id = QFontDatabase::addApplicationFontFromData(file.readAll());
        if (id >= 0)
            m_ids.push_back(id);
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

} // namespace kx
