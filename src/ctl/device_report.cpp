/*
 * Each report function builds two forms of the same input, a TextTable for people and a JSON value
 * for scripts, and makes no bus call and keeps no state of its own. Text cells mostly go through
 * ValueText and the small helpers, JSON values through JsonValue, so the two forms can word a
 * value differently. Where the input holds parallel lists, one list sets the number of rows and
 * the others are read with value(i), so a shorter one yields a default instead of a read past its
 * end.
 */
#include "ctl/device_report.h"

#include "ctl/text_table.h"

#include <QJsonArray>
#include <QJsonObject>
#include <array>

namespace kx::ctl {
namespace {

// A property the device did not report comes back as an invalid QVariant, which turns into an
// empty string, 0 or false further on, so a missing name never stops a report.
QVariant Prop(const QVariantMap& p, const char* name) {
    return p.value(QString::fromLatin1(name));
}

QString SwitchText(bool on) {
    return on ? QStringLiteral("on") : QStringLiteral("off");
}

// Lower-case hex, padded to at least four digits: 0x1A2 gives "01a2".
QString HexId(const QVariant& id) {
    return QStringLiteral("%1").arg(id.toUInt(), 4, 16, QLatin1Char('0'));
}

// 0 gives "right (0)" and 1 "left (1)"; a number without a word, such as 2, is printed alone.
QString DirectionText(const QVariant& direction) {
    const int d = direction.toInt();
    const QString word = d == 0   ? QStringLiteral("right")
                         : d == 1 ? QStringLiteral("left")
                                  : QString();
    return word.isEmpty() ? QString::number(d) : QStringLiteral("%1 (%2)").arg(word).arg(d);
}

// A name "Wave" with number 3 gives "Wave (3)", an empty name just "3". The two-argument arg()
// fills both markers in one pass, so a name that itself holds "%2" is left as it is.
QString NumberAndName(const QVariantMap& p, const char* number, const char* name) {
    const QString text = Prop(p, name).toString();
    return text.isEmpty() ? ValueText(Prop(p, number))
                          : QStringLiteral("%1 (%2)").arg(text, ValueText(Prop(p, number)));
}

// Negative means none and shows as "-". A missing property converts to 0, passes this test and
// ends as an empty cell through ValueText.
QString OnboardText(const QVariant& onboard) {
    return onboard.toInt() < 0 ? QStringLiteral("-") : ValueText(onboard);
}

// Carries all the properties, including those no text row shows. Insertion order does not matter,
// as QJsonObject keeps its keys sorted.
QJsonObject PropertiesJson(const DeviceEntry& d) {
    QJsonObject o;
    o.insert(QStringLiteral("path"), d.path);
    for (auto it = d.properties.cbegin(); it != d.properties.cend(); ++it)
        o.insert(JsonKey(it.key()), JsonValue(it.value()));
    return o;
}

// One line of `info`: its label and how the device's properties show it.
struct InfoRow {
    const char* label;
    // A plain function pointer, so a row takes BatteryText or a lambda without captures; a lambda
    // that captures would not convert.
    QString (*text)(const QVariantMap& p);
};

// Rows print in this order. The size has to follow the rows: one row too many does not compile,
// while a size too large leaves an entry with a null `text` that InfoReport would call.
const std::array<InfoRow, 14> kInfoRows = {{
    {"index", [](const QVariantMap& p) { return ValueText(Prop(p, "Index")); }},
    {"type", [](const QVariantMap& p) { return ValueText(Prop(p, "Type")); }},
    {"name", [](const QVariantMap& p) { return ValueText(Prop(p, "Name")); }},
    {"id",
     [](const QVariantMap& p) {
         return HexId(Prop(p, "VendorId")) + QLatin1Char(':') + HexId(Prop(p, "ProductId"));
     }},
    {"link", [](const QVariantMap& p) { return ValueText(Prop(p, "Link")); }},
    {"connected", [](const QVariantMap& p) { return ValueText(Prop(p, "Connected")); }},
    {"battery", BatteryText},
    {"profile", [](const QVariantMap& p) { return NumberAndName(p, "ProfileIndex", "Profile"); }},
    {"onboard profile",
     [](const QVariantMap& p) { return OnboardText(Prop(p, "OnboardProfile")); }},
    {"light mode",
     [](const QVariantMap& p) { return NumberAndName(p, "LightMode", "LightModeName"); }},
    {"brightness", [](const QVariantMap& p) { return ValueText(Prop(p, "Brightness")); }},
    {"speed", [](const QVariantMap& p) { return ValueText(Prop(p, "Speed")); }},
    {"direction", [](const QVariantMap& p) { return DirectionText(Prop(p, "Direction")); }},
    {"colour",
     [](const QVariantMap& p) {
         // The word takes the place of the Color value in the text only; the JSON form still has
         // both properties.
         return Prop(p, "Multicolor").toBool() ? QStringLiteral("multicolour")
                                               : ValueText(Prop(p, "Color"));
     }},
}};

} // namespace

QString ValueText(const QVariant& value) {
    // Tested before the general case, because QVariant::toString would give "true" or "false".
    if (value.typeId() == QMetaType::Bool)
        return value.toBool() ? QStringLiteral("yes") : QStringLiteral("no");
    // QVariant::toString gives nothing useful for a list of several strings, hence the join: "a"
    // and "b" become "a,b", and an empty list an empty text.
    if (value.typeId() == QMetaType::QStringList)
        return value.toStringList().join(QLatin1Char(','));
    return value.toString();
}

// Chooses by the type the variant holds, not by what it could convert to, so a string "80" stays a
// string.
QJsonValue JsonValue(const QVariant& value) {
    switch (value.typeId()) {
    case QMetaType::Bool:
        return value.toBool();
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::UChar:
        // All integer widths meet in one 64-bit JSON number; a D-Bus byte (UChar) is a number here
        // too, not a character.
        return value.toLongLong();
    case QMetaType::Double:
        return value.toDouble();
    case QMetaType::QStringList:
        return QJsonArray::fromStringList(value.toStringList());
    default:
        // Also takes the invalid variant of a missing property, which becomes "" and not null.
        return value.toString();
    }
}

QString JsonKey(const QString& propertyName) {
    // at(0) must not be called on an empty string.
    if (propertyName.isEmpty())
        return propertyName;
    return propertyName.at(0).toLower() + propertyName.mid(1);
}

QString BatteryText(const QVariantMap& p) {
    const int battery = Prop(p, "Battery").toInt();
    if (battery < 0)
        return QStringLiteral("-");
    // The last percent sign has no digit after it, so arg() leaves it alone: 80 gives "80%".
    QString text = QStringLiteral("%1%").arg(battery);
    if (Prop(p, "Charging").toBool())
        text += QStringLiteral(" charging");
    return text;
}

Report ListReport(const DeviceList& devices) {
    TextTable table;
    table.AddRow({QStringLiteral("#"), QStringLiteral("TYPE"), QStringLiteral("NAME"),
                  QStringLiteral("LINK"), QStringLiteral("BATTERY"), QStringLiteral("PROFILE")});
    QJsonArray json;
    for (const DeviceEntry& d : devices) {
        const QVariantMap& p = d.properties;
        // The number shown is the one from the object path, which ResolveDevice matches, and not
        // the Index property that InfoReport prints.
        table.AddRow({QString::number(d.index), ValueText(Prop(p, "Type")),
                      ValueText(Prop(p, "Name")), ValueText(Prop(p, "Link")), BatteryText(p),
                      ValueText(Prop(p, "Profile"))});
        json.append(PropertiesJson(d));
    }
    // The header row is there even without devices, so the sentence replaces the whole table; the
    // JSON is then an empty array.
    return {devices.isEmpty() ? QStringLiteral("no devices connected\n") : table.Render(),
            QJsonDocument(json)};
}

// The text is the choice made by kInfoRows, the JSON the full set of properties.
Report InfoReport(const DeviceEntry& device) {
    TextTable table;
    for (const InfoRow& row : kInfoRows)
        table.AddRow({QString::fromLatin1(row.label), row.text(device.properties)});
    return {table.Render(), QJsonDocument(PropertiesJson(device))};
}

Report LightReport(const DeviceEntry& device) {
    const QVariantMap& p = device.properties;
    TextTable table;
    table.AddRow({QStringLiteral("mode"), NumberAndName(p, "LightMode", "LightModeName")});
    table.AddRow({QStringLiteral("brightness"), ValueText(Prop(p, "Brightness"))});
    table.AddRow({QStringLiteral("speed"), ValueText(Prop(p, "Speed"))});
    table.AddRow({QStringLiteral("direction"), DirectionText(Prop(p, "Direction"))});
    table.AddRow({QStringLiteral("multicolor"), SwitchText(Prop(p, "Multicolor").toBool())});
    table.AddRow({QStringLiteral("color"), ValueText(Prop(p, "Color"))});
    QJsonObject json;
    // The two mode keys are written out because JsonKey would give "lightMode" and
    // "lightModeName"; the names in the loop below need just the lower-case first letter.
    json.insert(QStringLiteral("mode"), JsonValue(Prop(p, "LightMode")));
    json.insert(QStringLiteral("modeName"), JsonValue(Prop(p, "LightModeName")));
    for (const char* name : {"Brightness", "Speed", "Direction", "Multicolor", "Color"})
        json.insert(JsonKey(QString::fromLatin1(name)), JsonValue(Prop(p, name)));
    return {table.Render(), QJsonDocument(json)};
}

Report ProfilesReport(const ProfileList& profiles) {
    TextTable table;
    for (qsizetype i = 0; i < profiles.names.size(); ++i) {
        // A current of -1 equals no index, so no row gets the star, while the JSON still says -1.
        // Without profiles there is no row at all and the text is empty.
        table.AddRow({i == profiles.current ? QStringLiteral("*") : QString(), QString::number(i),
                      profiles.names[i]});
    }
    QJsonObject json;
    json.insert(QStringLiteral("current"), profiles.current);
    json.insert(QStringLiteral("profiles"), QJsonArray::fromStringList(profiles.names));
    return {table.Render(), QJsonDocument(json)};
}

Report LightModesReport(const LightModeList& modes) {
    TextTable table;
    table.AddRow({QStringLiteral("#"), QStringLiteral("NAME"), QStringLiteral("LABEL"),
                  QStringLiteral("OFFERED")});
    QJsonArray json;
    for (qsizetype i = 0; i < modes.names.size(); ++i) {
        const bool offered = modes.offered.value(i);
        const QString label = modes.labels.value(i);
        // Passed as a bool, so the cell reads yes or no, and a mode without an entry in `offered`
        // reads no.
        table.AddRow({QString::number(i), modes.names[i], label, ValueText(offered)});
        QJsonObject mode;
        mode.insert(QStringLiteral("index"), int(i));
        mode.insert(QStringLiteral("name"), modes.names[i]);
        mode.insert(QStringLiteral("label"), label);
        mode.insert(QStringLiteral("offered"), offered);
        json.append(mode);
    }
    return {table.Render(), QJsonDocument(json)};
}

Report DpiReport(const DpiStages& dpi) {
    TextTable table;
    table.AddRow({QStringLiteral("STAGE"), QStringLiteral("DPI"), QStringLiteral("ON"),
                  QStringLiteral("ACTIVE")});
    QJsonArray stages;
    for (qsizetype i = 0; i < dpi.dpi.size(); ++i) {
        const bool on = dpi.enabled.value(i);
        // Stages count from 0, and `active` is compared with that same number; when it matches
        // none, the column stays blank.
        table.AddRow({QString::number(i), QString::number(dpi.dpi[i]), SwitchText(on),
                      i == dpi.active ? QStringLiteral("*") : QString()});
        QJsonObject stage;
        stage.insert(QStringLiteral("stage"), int(i));
        stage.insert(QStringLiteral("dpi"), dpi.dpi[i]);
        stage.insert(QStringLiteral("enabled"), on);
        stages.append(stage);
    }
    QJsonObject json;
    json.insert(QStringLiteral("stages"), stages);
    json.insert(QStringLiteral("active"), dpi.active);
    json.insert(QStringLiteral("min"), dpi.min);
    json.insert(QStringLiteral("max"), dpi.max);
    // Added after the rendered table and not as a row, where its length would widen the STAGE
    // column.
    const QString range = QStringLiteral("range %1-%2\n").arg(dpi.min).arg(dpi.max);
    return {table.Render() + range, QJsonDocument(json)};
}

Report SettingsReport(const DeviceSettings& settings) {
    TextTable table;
    table.AddRow({QStringLiteral("NAME"), QStringLiteral("VALUE"), QStringLiteral("ACCEPTS")});
    QJsonObject json;
    // QVariantMap iterates in key order, so the rows come out sorted by setting name.
    for (auto it = settings.values.cbegin(); it != settings.values.cend(); ++it) {
        const QVariant& v = it.value();
        const QString accepts = settings.accepts.value(it.key());
        // A switch reads on or off here, the same words the ACCEPTS column uses for it ("on|off");
        // ValueText would print yes or no.
        table.AddRow({it.key(),
                      v.typeId() == QMetaType::Bool ? SwitchText(v.toBool()) : ValueText(v),
                      accepts});
        QJsonObject setting;
        setting.insert(QStringLiteral("value"), JsonValue(v));
        setting.insert(QStringLiteral("accepts"), accepts);
        // The setting's name is the key unchanged, not passed through JsonKey.
        json.insert(it.key(), setting);
    }
    return {table.Render(), QJsonDocument(json)};
}

Report RulesReport(const RuleList& rules) {
    TextTable table;
    table.AddRow({QStringLiteral("#"), QStringLiteral("PROGRAM"), QStringLiteral("MATCH"),
                  QStringLiteral("DEVICE"), QStringLiteral("PROFILE")});
    QJsonArray json;
    for (qsizetype i = 0; i < rules.programs.size(); ++i) {
        QString device = rules.devices.value(i);
        // Product 0 adds nothing. Any other is appended in hex, so device "mouse" with 0x1A2 shows
        // as "mouse 01a2"; the JSON keeps the two apart, with productId as the plain number 418.
        if (const int product = rules.productIds.value(i))
            device += QStringLiteral(" %1").arg(product, 4, 16, QLatin1Char('0'));
        table.AddRow({QString::number(i), rules.programs[i], rules.matches.value(i), device,
                      rules.profiles.value(i)});
        QJsonObject rule;
        rule.insert(QStringLiteral("index"), int(i));
        rule.insert(QStringLiteral("program"), rules.programs[i]);
        rule.insert(QStringLiteral("match"), rules.matches.value(i));
        rule.insert(QStringLiteral("device"), rules.devices.value(i));
        rule.insert(QStringLiteral("productId"), rules.productIds.value(i));
        rule.insert(QStringLiteral("profile"), rules.profiles.value(i));
        json.append(rule);
    }
    // Unlike the device list, no rules print nothing, not even the header; the JSON is an empty
    // array.
    return {rules.programs.isEmpty() ? QString() : table.Render(), QJsonDocument(json)};
}

} // namespace kx::ctl
