// Aligned columns for the human output: each column as wide as its longest
// cell, two spaces between columns, no trailing blanks.
#pragma once

#include <QList>
#include <QString>
#include <QStringList>

namespace kx::ctl {

// Terminal columns a text takes: East Asian wide characters count two, so
// names in the program's Chinese interface still line up.
int DisplayWidth(const QString& text);

class TextTable {
public:
    void AddRow(const QStringList& cells) { m_rows << cells; }
    bool IsEmpty() const { return m_rows.isEmpty(); }
    // One line per row, each ending in a newline.
    QString Render() const;

private:
    QList<QStringList> m_rows;
};

} // namespace kx::ctl
