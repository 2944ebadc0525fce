// What the device methods answer, as kestrelixctl holds it.
#pragma once

#include "app/device_api_host.h"

#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>
#include <QVariantMap>

namespace kx::ctl {

struct ProfileList {
    QStringList names;
    int current = -1;
};

// The automatic profiles' rules, in order.
struct RuleList {
    QStringList programs;
    QStringList matches; // "program" or "class"
    QStringList devices;
    QList<int> productIds;
    QStringList profiles;
};

// The same shapes the program answers with.
using LightModeList = api::ModeList;
using DpiStages = api::DpiView;

struct DeviceSettings {
    QVariantMap values;
    QMap<QString, QString> accepts; // "125Hz|250Hz", "on|off", "0-100"
};

} // namespace kx::ctl
