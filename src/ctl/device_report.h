// The answers of each command, as aligned text and as one JSON document.
#pragma once

#include "ctl/device_data.h"
#include "ctl/device_entry.h"

#include <QJsonDocument>
#include <QJsonValue>
#include <QString>
#include <QVariant>

namespace kx::ctl {

struct Report {
    QString text; // ends in a newline when not empty
    QJsonDocument json;
};

Report ListReport(const DeviceList& devices);
Report InfoReport(const DeviceEntry& device);
Report ProfilesReport(const ProfileList& profiles);
Report LightReport(const DeviceEntry& device);
Report LightModesReport(const LightModeList& modes);
Report DpiReport(const DpiStages& dpi);
Report SettingsReport(const DeviceSettings& settings);
Report RulesReport(const RuleList& rules);

// A property as text: numbers and strings as they are, a switch yes / no.
QString ValueText(const QVariant& value);
// A D-Bus value as JSON (numbers of any width, strings, switches, lists).
QJsonValue JsonValue(const QVariant& value);
// "Battery" becomes "battery", "VendorId" "vendorId".
QString JsonKey(const QString& propertyName);
// "-" where none was reported (-1), else "80%", "80% charging".
QString BatteryText(const QVariantMap& properties);

} // namespace kx::ctl
