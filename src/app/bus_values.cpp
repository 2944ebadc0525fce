/*
 * Reads loosely typed values into strict ones; an empty optional means the value was not
 * understood, so callers can tell that from 0 or false.
 */
#include "app/bus_values.h"

namespace kx::api {

std::optional<long long> WholeNumberOf(const QVariant& v) {
    switch (v.typeId()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::UChar:
        return v.toLongLong();
    case QMetaType::QString: {
        bool ok = false;
        // Spaces around the digits are allowed: " 42 " gives 42, while "4x" gives nothing.
        const long long n = v.toString().trimmed().toLongLong(&ok);
        return ok ? std::optional<long long>(n) : std::nullopt;
    }
    default:
        return std::nullopt;
    }
}

std::optional<bool> SwitchOf(const QVariant& v) {
    if (v.typeId() == QMetaType::Bool)
        return v.toBool();
    // Integers pass here too, since QVariant turns 1 into "1": 1 is on, 0 is off and 2 gives
    // nothing.
    const QString t = v.toString().trimmed().toLower();
    if (t == QLatin1String("on") || t == QLatin1String("true") || t == QLatin1String("1"))
        return true;
    if (t == QLatin1String("off") || t == QLatin1String("false") || t == QLatin1String("0"))
        return false;
    return std::nullopt;
}

} // namespace kx::api
