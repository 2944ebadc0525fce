/*
 * Builds the text of one event without its newline, as words separated by blanks or as a JSON
 * object. Both functions share EventObject for the JSON fields and TypeWord for the text, so an
 * unknown type is "-" in text but an empty string in JSON.
 */
#include "ctl/watch_lines.h"

#include "ctl/device_report.h"

#include <QJsonDocument>
#include <QJsonObject>

namespace kx::ctl {
namespace {

QJsonObject EventObject(const char* event, const WatchDevice& device) {
    QJsonObject o;
    o.insert(QStringLiteral("event"), QString::fromLatin1(event));
    o.insert(QStringLiteral("device"), device.index);
    o.insert(QStringLiteral("type"), device.type);
    return o;
}

QString OneLine(const QJsonObject& o) {
    // Compact puts no line breaks between fields, and a newline inside a string is escaped, so an
    // event stays on one line.
    return QString::fromUtf8(QJsonDocument(o).toJson(QJsonDocument::Compact));
}

// A device whose type is not known yet (its properties could not be read)
// still gets a field, so the columns stay countable.
QString TypeWord(const WatchDevice& device) {
    return device.type.isEmpty() ? QStringLiteral("-") : device.type;
}

} // namespace

QString PropertyChangeLine(const WatchDevice& device, const QString& property,
                           const QVariant& value, bool json) {
    if (json) {
        QJsonObject o = EventObject("changed", device);
        o.insert(QStringLiteral("property"), property);
        o.insert(QStringLiteral("value"), JsonValue(value));
        return OneLine(o);
    }
    // The last three texts are filled in one pass, so a value holding "%3" is printed as it is.
    return QStringLiteral("%1 %2 %3 %4")
        .arg(device.index)
        .arg(TypeWord(device), property, ValueText(value));
}

QString PresenceLine(const WatchDevice& device, bool added, bool json) {
    if (json) {
        QJsonObject o = EventObject(added ? "added" : "removed", device);
        o.insert(QStringLiteral("name"), device.name);
        return OneLine(o);
    }
    QString line =
        QStringLiteral("%1 %2 %3")
            .arg(device.index)
            .arg(TypeWord(device), added ? QStringLiteral("Added") : QStringLiteral("Removed"));
    // The name may contain blanks, so it goes last: "1 mouse Added Alpha One". An empty one is
    // left out here but kept as a field in JSON.
    if (!device.name.isEmpty())
        line += QLatin1Char(' ') + device.name;
    return line;
}

} // namespace kx::ctl
