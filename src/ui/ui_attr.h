// Reading attribute values of the layout dialect: colours, rectangles, sizes,
// flags, attribute lists and image strings. All parsers are lenient: a value
// that does not read gives the stated fallback.
#pragma once

#include <QColor>
#include <QMargins>
#include <QRect>
#include <QSize>
#include <QString>
#include <QVector>
#include <utility>

namespace kx::ui::attr {

// "#AARRGGBB", "0xAARRGGBB", "#RRGGBB" or a decimal word; 0 when unreadable.
quint32 ParseColor(const QString& value, bool* ok = nullptr);
inline QColor ToQColor(quint32 argb) {
    return QColor::fromRgba(argb);
}
// "l,t,r,b" (missing parts 0).
QRect ParseRect(const QString& value);
QMargins ParseMargins(const QString& value);
// "w,h".
QSize ParseSize(const QString& value);
bool ParseBool(const QString& value);
int ParseInt(const QString& value, int fallback = 0);

// name="value" name2='value' ... (the form of <Default> lists and image strings).
using AttributeList = QVector<std::pair<QString, QString>>;
AttributeList ParseAttributeList(const QString& text);

// One image reference: a plain skin-relative file, or file='x' with drawing options.
struct ImageSpec {
    QString file;
    QRect source;    // empty = whole image
    QMargins corner; // nine-patch borders in image pixels
    QRect dest;      // empty = whole control rectangle; else relative to it
    int fade = 255;
    bool hasCorner = false;
    bool valid() const { return !file.isEmpty(); }
};
ImageSpec ParseImage(const QString& value);

// Alignment words ("left", "center", "right", "top", "vcenter", "bottom") to Qt flags.
Qt::Alignment ParseAlign(const QString& value, Qt::Alignment base);

} // namespace kx::ui::attr
