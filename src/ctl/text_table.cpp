/*
 * Lays out the rows in two passes: the first finds the width of each column, the second pads the
 * cells to it. Both measure with DisplayWidth and not with the string's length, or columns after
 * wide characters would shift.
 */
#include "ctl/text_table.h"

#include <algorithm>
#include <array>
#include <utility>

namespace kx::ctl {
namespace {

// The wide ranges of Unicode's East Asian Width that names may hold.
constexpr std::array<std::pair<char32_t, char32_t>, 9> kWideRanges = {{
    {0x1100, 0x115F},
    {0x2E80, 0x303E},
    {0x3041, 0x33FF},
    {0x3400, 0x4DBF},
    {0x4E00, 0x9FFF},
    {0xA000, 0xA4CF},
    {0xAC00, 0xD7A3},
    {0xF900, 0xFAFF},
    {0xFF00, 0xFF60},
}};

int CharWidth(char32_t c) {
    if (c >= 0x20000 && c <= 0x3FFFD)
        return 2;
    for (const auto& [low, high] : kWideRanges) {
        if (c >= low && c <= high)
            return 2;
    }
    return 1;
}

} // namespace

int DisplayWidth(const QString& text) {
    int width = 0;
    // toUcs4 joins surrogate pairs, so a character above U+FFFF is measured once.
    for (const char32_t c : text.toUcs4())
        width += CharWidth(c);
    return width;
}

QString TextTable::Render() const {
    QList<int> widths;
    for (const QStringList& row : m_rows) {
        for (qsizetype i = 0; i < row.size(); ++i) {
            // Rows may differ in their number of cells; the list grows with the longest.
            if (widths.size() <= i)
                widths << 0;
            widths[i] = std::max(widths[i], DisplayWidth(row[i]));
        }
    }
    QString out;
    for (const QStringList& row : m_rows) {
        QString line;
        for (qsizetype i = 0; i < row.size(); ++i) {
            if (i > 0)
                line += QStringLiteral("  ");
            line += row[i];
            // "ab" in a column of 5 gets three blanks. The last cell gets none.
            if (i + 1 < row.size())
                line += QString(widths[i] - DisplayWidth(row[i]), QLatin1Char(' '));
        }
        // Empty cells at the end still leave padding and separators behind.
        while (line.endsWith(QLatin1Char(' ')))
            line.chop(1);
        out += line + QLatin1Char('\n');
    }
    return out;
}

} // namespace kx::ctl
