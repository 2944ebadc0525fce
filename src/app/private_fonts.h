// The program's own fonts from Font/ beside it, registered for this process
// only and removed again when the object goes. Missing files are skipped.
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

private:
    std::vector<int> m_ids;
};

} // namespace kx
