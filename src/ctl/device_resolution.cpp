/*
 * Matches a typed word against the device list or a list of profile names. ResolveDevice tries its
 * readings in a fixed order, and a word that reads as a number or a type never falls through to
 * the names. A match is a pointer into the caller's list, so that list must outlive the Resolution
 * and stay unchanged; a failure goes through Unknown, which adds the devices present to the
 * reason.
 */
#include "ctl/device_resolution.h"

#include "ctl/command_line.h"

#include <array>

namespace kx::ctl {
namespace {

constexpr std::array<const char*, 4> kTypes = {"keyboard", "mouse", "mousepad", "headset"};

QString NameOf(const DeviceEntry& d) {
    return d.properties.value(QStringLiteral("Name")).toString();
}
QString TypeOf(const DeviceEntry& d) {
    return d.properties.value(QStringLiteral("Type")).toString();
}

QString DeviceNames(const DeviceList& devices) {
    if (devices.isEmpty())
        return QStringLiteral("no devices are connected");
    QStringList names;
    for (const DeviceEntry& d : devices)
        names << QStringLiteral("%1 %2 \"%3\"").arg(d.index).arg(TypeOf(d), NameOf(d));
    return QStringLiteral("devices: ") + names.join(QStringLiteral(", "));
}

Resolution Unknown(const DeviceList& devices, const QString& why) {
    return {nullptr, why + QStringLiteral("; ") + DeviceNames(devices)};
}

bool IsType(const QString& word) {
    for (const char* type : kTypes) {
        if (word == QLatin1String(type))
            return true;
    }
    return false;
}

} // namespace

int IndexOfPath(const QString& path) {
    const qsizetype slash = path.lastIndexOf(QLatin1Char('/'));
    // ".../devices/3" gives 3. Without a slash lastIndexOf returns -1, and the whole text is tried
    // as the number.
    const auto n = IntFromWord(path.mid(slash + 1));
    return n && *n >= 0 ? *n : -1;
}

Resolution ResolveDevice(const DeviceList& devices, const QString& word) {
    if (const auto n = IntFromWord(word)) {
        for (const DeviceEntry& d : devices) {
            if (d.index == *n)
                return {&d, {}};
        }
        return Unknown(devices, QStringLiteral("no device %1").arg(*n));
    }
    const QString lower = word.toLower();
    if (IsType(lower)) {
        for (const DeviceEntry& d : devices) {
            if (TypeOf(d) == lower)
                return {&d, {}};
        }
        return Unknown(devices, QStringLiteral("no %1 is connected").arg(lower));
    }
    // Full names go before beginnings, so "Alpha" can still be chosen when "Alpha Two" is
    // connected too.
    for (const DeviceEntry& d : devices) {
        if (NameOf(d).compare(word, Qt::CaseInsensitive) == 0)
            return {&d, {}};
    }
    const DeviceEntry* found = nullptr;
    for (const DeviceEntry& d : devices) {
        // An empty word begins every name and would otherwise match the only device.
        if (word.isEmpty() || !NameOf(d).startsWith(word, Qt::CaseInsensitive))
            continue;
        // With "Alpha One" and "Alpha Two", "alpha" is refused here, while "alpha o" finds the
        // first.
        if (found)
            return Unknown(devices, QStringLiteral("\"%1\" names more than one device").arg(word));
        found = &d;
    }
    if (found)
        return {found, {}};
    return Unknown(devices, QStringLiteral("no device \"%1\"").arg(word));
}

int ResolveProfile(const QStringList& names, const QString& word) {
    // A number counts only as an index: among three names "2" is the last, and "3" gives -1 even
    // if a profile is called "3".
    if (const auto n = IntFromWord(word))
        return *n >= 0 && *n < names.size() ? *n : -1;
    for (qsizetype i = 0; i < names.size(); ++i) {
        if (names[i].compare(word, Qt::CaseInsensitive) == 0)
            return int(i);
    }
    return -1;
}

} // namespace kx::ctl
