/*
 * Turns attribute strings into numbers, Qt geometry, colours and flags, using nothing but the
 * arguments. The rectangle, margin and size readers share one splitter for comma lists, and
 * ParseImage combines the attribute list reader with the simpler parsers. Apart from the optional
 * flag of ParseColor, callers are not told that a part was unreadable; they get the default for
 * it.
 */
#include "ui/ui_attr.h"

#include <QRegularExpression>
#include <QStringList>
#include <algorithm>

namespace kx::ui::attr {

quint32 ParseColor(const QString& value, bool* ok) {
    QString v = value.trimmed();
    int base = 10;
    if (v.startsWith(u'#')) {
        v = v.mid(1);
        base = 16;
    } else if (v.startsWith(QStringLiteral("0x"), Qt::CaseInsensitive)) {
        v = v.mid(2);
        base = 16;
    }
    bool good = false;
    quint32 word = v.toUInt(&good, base);
    // The digit count decides: "#FF8000" becomes 0xFFFF8000, while "#00FF8000" has eight digits
    // and keeps its alpha of 0. Decimal words are taken as they are.
    if (good && base == 16 && v.size() == 6)
        word |= 0xFF000000u; // #RRGGBB is opaque
    // The flag is the only way to tell an unreadable value from a real 0 such as "#00000000".
    if (ok)
        *ok = good;
    return good ? word : 0;
}

namespace {

// The result has exactly count entries, so callers index it without checks. Surplus parts are
// ignored and unreadable ones become 0: "10,,x" with count 4 gives 10, 0, 0, 0.
QVector<int> ParseInts(const QString& value, int count) {
    QVector<int> out(count, 0);
    const QStringList parts = value.split(u',');
    for (int i = 0; i < count && i < parts.size(); ++i)
        out[i] = parts[i].trimmed().toInt();
    return out;
}

} // namespace

QRect ParseRect(const QString& value) {
    const QVector<int> v = ParseInts(value, 4);
    // The text gives right and bottom as exclusive edges, but this QRect constructor takes the
    // last pixel inside. "10,20,110,50" becomes the corners (10,20) and (109,49), a size of 100 by
    // 30; an empty text gives an empty rectangle.
    return QRect(QPoint(v[0], v[1]), QPoint(v[2] - 1, v[3] - 1));
}

QMargins ParseMargins(const QString& value) {
    const QVector<int> v = ParseInts(value, 4);
    return QMargins(v[0], v[1], v[2], v[3]);
}

QSize ParseSize(const QString& value) {
    const QVector<int> v = ParseInts(value, 2);
    return QSize(v[0], v[1]);
}

bool ParseBool(const QString& value) {
    const QString v = value.trimmed().toLower();
    // Every other word, including "on", reads as false.
    return v == QStringLiteral("true") || v == QStringLiteral("1") || v == QStringLiteral("yes");
}

int ParseInt(const QString& value, int fallback) {
    bool ok = false;
    const int v = value.trimmed().toInt(&ok);
    // The whole text must be a number: "12px" gives the fallback, while "0" is a valid 0.
    return ok ? v : fallback;
}

// Walks the text once with a single index and stops at the first malformed pair, returning the
// pairs read before it.
AttributeList ParseAttributeList(const QString& text) {
    AttributeList out;
    int i = 0;
    const int n = text.size();
    while (i < n) {
        while (i < n && text[i].isSpace())
            ++i;
        const int nameStart = i;
        while (i < n && text[i] != u'=' && !text[i].isSpace())
            ++i;
        const QString name = text.mid(nameStart, i - nameStart);
        while (i < n && text[i].isSpace())
            ++i;
        if (i >= n || text[i] != u'=' || name.isEmpty())
            break;
        ++i;
        while (i < n && text[i].isSpace())
            ++i;
        if (i >= n || (text[i] != u'"' && text[i] != u'\''))
            break;
        const QChar quote = text[i++];
        const int valueStart = i;
        // Only the quote that opened the value ends it, so the other kind may appear inside; there
        // are no escapes. If the closing quote is absent, the value runs to the end of the text,
        // and the step after it ends the loop.
        while (i < n && text[i] != quote)
            ++i;
        out.append({name, text.mid(valueStart, i - valueStart)});
        ++i;
    }
    return out;
}

ImageSpec ParseImage(const QString& value) {
    ImageSpec desc;
    const QString v = value.trimmed();
    if (v.isEmpty())
        return desc;
    // An equals sign decides between the two forms; without one the whole text is the file name.
    if (!v.contains(u'=')) {
        desc.file = v;
        return desc;
    }
    // Unknown names are skipped, and a repeated name overrides the earlier one. A fade outside 0
    // to 255 is clamped, so '300' gives 255.
    for (const auto& [name, val] : ParseAttributeList(v)) {
        if (name == QStringLiteral("file") || name == QStringLiteral("res"))
            desc.file = val;
        else if (name == QStringLiteral("source"))
            desc.source = ParseRect(val);
        else if (name == QStringLiteral("dest"))
            desc.dest = ParseRect(val);
        else if (name == QStringLiteral("corner")) {
            desc.corner = ParseMargins(val);
            // Four zeros count as no corner at all, because isNull is true only when every margin
            // is 0.
            desc.hasCorner = !desc.corner.isNull();
        } else if (name == QStringLiteral("fade"))
            desc.fade = std::clamp(ParseInt(val, 255), 0, 255);
    }
    return desc;
}

Qt::Alignment ParseAlign(const QString& value, Qt::Alignment base) {
    Qt::Alignment a = base;
    // Anything but letters separates words, so "left,top" and "LEFT | top" read alike.
    const QStringList words =
        value.toLower().split(QRegularExpression(QStringLiteral("[^a-z]+")), Qt::SkipEmptyParts);
    for (const QString& w : words) {
        if (w == QStringLiteral("left") || w == QStringLiteral("right") ||
            w == QStringLiteral("center")) {
            const Qt::Alignment h = w == QStringLiteral("left")    ? Qt::AlignLeft
                                    : w == QStringLiteral("right") ? Qt::AlignRight
                                                                   : Qt::AlignHCenter;
            // Replaces only the horizontal bits, so the base's vertical part stays: "right" on a
            // left and top base gives right and top. Of two horizontal words the later wins.
            a = (a & ~Qt::AlignHorizontal_Mask) | h;
        } else if (w == QStringLiteral("top") || w == QStringLiteral("bottom") ||
                   w == QStringLiteral("vcenter")) {
            const Qt::Alignment v = w == QStringLiteral("top")      ? Qt::AlignTop
                                    : w == QStringLiteral("bottom") ? Qt::AlignBottom
                                                                    : Qt::AlignVCenter;
            a = (a & ~Qt::AlignVertical_Mask) | v;
        }
    }
    return a;
}

} // namespace kx::ui::attr
