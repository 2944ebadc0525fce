// The program's own fonts from Font/ beside it, registered for this process
// only and removed again when the object goes. Missing files are skipped; a
// file two names lead to (one face collection serving both Chinese slots) is
// registered once.
#pragma once

#include <QString>
#include <QStringList>
#include <vector>

namespace kx {

class PrivateFonts {
public:
    static const QStringList& FileNames();

    explicit PrivateFonts(const QString& programFolder);
    ~PrivateFonts();
    PrivateFonts(const PrivateFonts&) = delete;
    PrivateFonts& operator=(const PrivateFonts&) = delete;

    int LoadedCount() const { return static_cast<int>(m_ids.size()); }
    // Family names of the loaded fonts, in file order.
    QStringList Families() const;
    // The face the interface is drawn in: the Latin slot's face when loaded,
    // else the first loaded one, else `fallback`. The other loaded faces
    // (Simplified Chinese first) are made its substitutes, so a text in any
    // of their scripts finds its glyphs.
    QString InterfaceFace(const QString& fallback = QStringLiteral("DejaVu Sans")) const;

private:
    std::vector<int> m_ids;
    int m_latinId = -1;
};

} // namespace kx
