// `watch`: prints each property change of the device objects and each device
// added or removed, one flushed line at a time, until the process is ended.
#pragma once

#include "ctl/device_bus.h"
#include "ctl/watch_lines.h"

#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QHash>
#include <QObject>

namespace kx::ctl {

class DeviceWatch : public QObject {
    Q_OBJECT

public:
    DeviceWatch(DeviceBus& bus, bool json);
    // Empty once subscribed, else why the bus refused.
    QString Start(const DeviceList& known);

private slots:
    void OnPropertiesChanged(const QDBusMessage& message);
    void OnAdded(const QDBusObjectPath& path);
    void OnRemoved(const QDBusObjectPath& path);

private:
    WatchDevice Describe(const QString& path, bool reread);
    static void Print(const QString& line);

    DeviceBus& m_bus;
    bool m_json;
    QHash<QString, WatchDevice> m_devices; // by object path
};

} // namespace kx::ctl
