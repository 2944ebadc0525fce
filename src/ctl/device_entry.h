// One device object of the running program, as kestrelixctl reads it.
#pragma once

#include <QList>
#include <QString>
#include <QVariantMap>

namespace kx::ctl {

struct DeviceEntry {
    int index = -1; // the n of .../devices/<n>
    QString path;
    QVariantMap properties; // Properties.GetAll of the device interface
};

using DeviceList = QList<DeviceEntry>;

// The n of an object path ending in /<n>, -1 when it has none.
int IndexOfPath(const QString& path);

} // namespace kx::ctl
