/*
 * Turns a map of named light changes into a new light setting or a refusal, and builds the texts
 * that describe modes and colours. ApplyLightChanges edits its own copy of the setting and gives
 * the values to small parsers, which return an empty optional for bad input. The first such result
 * ends the call with a message, so a half-changed copy never reaches the caller. ModeOf relies on
 * the parallel lists that DescribeModes fills, where a position is the mode number. Nothing is
 * kept between calls.
 */
#include "app/light_change.h"

#include "app/bus_values.h"

#include <array>
#include <optional>

namespace kx::api {
namespace {

constexpr char kModePrefix[] = "light_mode_";

// Each name carries its position in the full list, so modes not offered leave gaps: with the
// second of three left out, the numbers shown are 0 and 2.
QString OfferedNames(const ModeList& modes) {
    QStringList names;
    for (int i = 0; i < modes.names.size(); ++i)
        if (modes.offered.value(i))
            names << QStringLiteral("%1 (%2)").arg(modes.names[i]).arg(i);
    return names.join(QStringLiteral(", "));
}

// A value that WholeNumberOf accepts is judged as a position only; if that position is out of
// range or not offered, the names are not tried.
std::optional<int> ModeOf(const QVariant& v, const ModeList& modes) {
    if (const auto n = WholeNumberOf(v))
        return *n >= 0 && *n < modes.names.size() && modes.offered.value(static_cast<int>(*n))
                   ? std::optional<int>(static_cast<int>(*n))
                   : std::nullopt;
    if (v.typeId() != QMetaType::QString)
        return std::nullopt;
    const QString wanted = v.toString().trimmed();
    for (int i = 0; i < modes.names.size(); ++i) {
        if (!modes.offered.value(i))
            continue;
        // The short name, the full key and the translated label all match, whatever their case. If
        // two offered modes share a text, the earlier one is taken.
        if (modes.names[i].compare(wanted, Qt::CaseInsensitive) == 0 ||
            (kModePrefix + modes.names[i]).compare(wanted, Qt::CaseInsensitive) == 0 ||
            modes.labels.value(i).compare(wanted, Qt::CaseInsensitive) == 0)
            return i;
    }
    return std::nullopt;
}

std::optional<std::array<std::uint8_t, 3>> ColorOf(const QVariant& v) {
    if (v.typeId() != QMetaType::QString)
        return std::nullopt;
    QString t = v.toString().trimmed();
    if (t.startsWith(QLatin1Char('#')))
        t.remove(0, 1);
    bool ok = false;
    const uint rgb = t.toUInt(&ok, 16);
    // The length is tested as well because toUInt also reads shorter numbers: "fff" converts
    // without error but has three characters and is refused.
    if (!ok || t.size() != 6)
        return std::nullopt;
    // The casts keep the low eight bits: for "#FF8000" the shifts give FF, FF80 and FF8000, stored
    // as FF, 80 and 00.
    return std::array<std::uint8_t, 3>{static_cast<std::uint8_t>(rgb >> 16),
                                       static_cast<std::uint8_t>(rgb >> 8),
                                       static_cast<std::uint8_t>(rgb)};
}

// Zero is a valid level, so a refusal has to be an empty optional; 4 passes and 5 does not.
std::optional<std::uint8_t> Level(const QVariant& v) {
    const auto n = WholeNumberOf(v);
    return n && *n >= 0 && *n <= kLightLevelMax ? std::optional<std::uint8_t>(*n) : std::nullopt;
}

std::optional<std::uint8_t> DirectionOf(const QVariant& v) {
    const QString t = v.toString().trimmed().toLower();
    if (t == QLatin1String("right"))
        return 0;
    if (t == QLatin1String("left"))
        return 1;
    const auto n = WholeNumberOf(v);
    return n && (*n == 0 || *n == 1) ? std::optional<std::uint8_t>(*n) : std::nullopt;
}

} // namespace

QString ModeShortName(const std::string& key) {
    QString name = QString::fromStdString(key);
    // sizeof counts the terminating zero, so 12 - 1 = 11 characters are removed. A key without the
    // prefix is returned whole.
    if (name.startsWith(QLatin1String(kModePrefix)))
        name.remove(0, static_cast<int>(sizeof kModePrefix) - 1);
    return name;
}

// Modes that are not visible stay in the lists, marked as not offered. Leaving them out would
// shift the later positions, which are the numbers stored in LightSetting::mode.
ModeList DescribeModes(const std::vector<LightModeEntry>& modes,
                       const std::function<QString(const QString&)>& label) {
    ModeList out;
    for (const LightModeEntry& m : modes) {
        out.names << ModeShortName(m.name);
        out.labels << label(QString::fromStdString(m.name));
        out.offered << m.visible;
    }
    return out;
}

QString ColorText(std::uint8_t red, std::uint8_t green, std::uint8_t blue) {
    // Six digits with zero fill keep the leading zeros: 0, 128, 255 becomes "#0080FF".
    return QStringLiteral("#%1")
        .arg((red << 16) | (green << 8) | blue, 6, 16, QLatin1Char('0'))
        .toUpper();
}

std::variant<LightSetting, Refusal> ApplyLightChanges(LightSetting light, const ModeList& modes,
                                                      const QVariantMap& changes) {
    if (changes.isEmpty())
        return InvalidArgument(QStringLiteral("nothing to change"));
    // QVariantMap iterates in key order, so with several bad members the alphabetically first is
    // reported, except that a bad colour comes after all others.
    for (auto it = changes.begin(); it != changes.end(); ++it) {
        const QString& key = it.key();
        const QVariant& v = it.value();
        const auto bad = [&](const QString& wanted) {
            return InvalidArgument(QStringLiteral("%1 '%2': %3").arg(key, v.toString(), wanted));
        };
        if (key == QLatin1String("mode")) {
            const auto mode = ModeOf(v, modes);
            if (!mode)
                return bad(QStringLiteral("not one of this device's modes: ") +
                           OfferedNames(modes));
            light.mode = static_cast<std::uint8_t>(*mode);
        } else if (key == QLatin1String("brightness") || key == QLatin1String("speed")) {
            const auto level = Level(v);
            if (!level)
                return bad(QStringLiteral("a level from 0 to %1").arg(kLightLevelMax));
            (key == QLatin1String("speed") ? light.speed : light.brightness) = *level;
        } else if (key == QLatin1String("direction")) {
            const auto d = DirectionOf(v);
            if (!d)
                return bad(QStringLiteral("left, right, 0 or 1"));
            light.direction = *d;
        } else if (key == QLatin1String("multicolor")) {
            const auto on = SwitchOf(v);
            if (!on)
                return bad(QStringLiteral("on or off"));
            light.multicolor = *on ? 1 : 0;
        } else if (key != QLatin1String("color")) {
            // "color" passes through the chain untouched, because it is handled after the loop.
            return InvalidArgument(
                QStringLiteral("unknown light setting '%1' (mode, brightness, speed, direction, "
                               "multicolor, color)")
                    .arg(key));
        }
    }
    // A colour is a single colour: it ends multicolour unless the change says otherwise.
    if (changes.contains(QStringLiteral("color"))) {
        const auto rgb = ColorOf(changes.value(QStringLiteral("color")));
        if (!rgb)
            return InvalidArgument(QStringLiteral("color '%1': #RRGGBB")
                                       .arg(changes.value(QStringLiteral("color")).toString()));
        light.red = (*rgb)[0];
        light.green = (*rgb)[1];
        light.blue = (*rgb)[2];
        // A colour sent alone turns multicolor 1 into 0; sent together with multicolor on, the 1
        // set in the loop stays.
        if (!changes.contains(QStringLiteral("multicolor")))
            light.multicolor = 0;
    }
    return light;
}

} // namespace kx::api
