// What the device methods answer, as kestrelixctl holds it.
#pragma once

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

struct LightModeList {
    QStringList names;
    QStringList labels;
    QList<bool> offered;
};

struct DpiStages {
    QList<int> dpi;
    QList<bool> enabled;
    int active = -1;
    int min = 0;
    int max = 0;
};

struct DeviceSettings {
    QVariantMap values;
    QMap<QString, QString> accepts; // "125Hz|250Hz", "on|off", "0-100"
};

} // namespace kx::ctl
