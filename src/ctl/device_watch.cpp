/*
 * Follows the device signals on the bus and prints a line for each event. Start fills m_devices
 * from a list already read and then subscribes; from there the Qt event loop calls the slots, so
 * nothing is printed unless it runs. m_devices holds index, type and name by object path, which
 * lets a change on a known device be labelled without another bus call; OnAdded renews an entry
 * and OnRemoved drops it.
 */
#include "ctl/device_watch.h"

#include "app/bus_names.h"

#include <QDBusArgument>
#include <QDBusMetaType>
#include <cstdio>

namespace kx::ctl {
namespace {

WatchDevice FromProperties(int index, const QVariantMap& p) {
    return {index, p.value(QStringLiteral("Type")).toString(),
            p.value(QStringLiteral("Name")).toString()};
}

} // namespace

DeviceWatch::DeviceWatch(DeviceBus& bus, bool json) : m_bus(bus), m_json(json) {}

QString DeviceWatch::Start(const DeviceList& known) {
    for (const DeviceEntry& d : known)
        m_devices.insert(d.path, FromProperties(d.index, d.properties));
    qRegisterMetaType<QDBusObjectPath>(); // the list's signals carry it to the slots
    QDBusConnection& c = m_bus.Connection();
    const QString service = QString::fromLatin1(kBusService);
    const QString devices = QString::fromLatin1(kDevicesPath);
    const QString list = QString::fromLatin1(kDevicesInterface);
    // An empty path takes the signal from every object; OnPropertiesChanged
    // keeps those of the device objects.
    const bool subscribed = c.connect(service, QString(), QString::fromLatin1(kPropertiesInterface),
                                      QStringLiteral("PropertiesChanged"), this,
                                      SLOT(OnPropertiesChanged(QDBusMessage))) &&
                            c.connect(service, devices, list, QStringLiteral("Added"), this,
                                      SLOT(OnAdded(QDBusObjectPath))) &&
                            c.connect(service, devices, list, QStringLiteral("Removed"), this,
                                      SLOT(OnRemoved(QDBusObjectPath)));
    // The && chain stops at the first refused connect, so lastError is read right after the one
    // that failed.
    if (!subscribed)
        return QStringLiteral("cannot follow the device signals: ") + c.lastError().message();
    return {};
}

WatchDevice DeviceWatch::Describe(const QString& path, bool reread) {
    if (!reread && m_devices.contains(path))
        return m_devices.value(path);
    // The index comes from the path alone, so it survives a failed read; type and name then stay
    // empty, and the entry is stored like that.
    WatchDevice device{IndexOfPath(path), {}, {}};
    const auto props = m_bus.Properties(path);
    if (props.Ok())
        device = FromProperties(device.index, props.value);
    m_devices.insert(path, device);
    return device;
}

void DeviceWatch::Print(const QString& line) {
    std::fputs(line.toUtf8().constData(), stdout);
    std::fputc('\n', stdout);
    // Into a pipe or file stdout is block-buffered, and lines would be held back without the
    // flush.
    std::fflush(stdout);
}

void DeviceWatch::OnPropertiesChanged(const QDBusMessage& message) {
    const QVariantList args = message.arguments();
    // The added slash keeps out the list object itself, the second test other interfaces on a
    // device object.
    if (!message.path().startsWith(QString::fromLatin1(kDevicesPath) + QLatin1Char('/')) ||
        args.value(0).toString() != QLatin1String(kDeviceInterface))
        return;
    const WatchDevice device = Describe(message.path(), false);
    // The arguments are the interface, a map of new values, and the names announced without one.
    const auto changed = qdbus_cast<QVariantMap>(args.value(1));
    for (auto it = changed.cbegin(); it != changed.cend(); ++it)
        Print(PropertyChangeLine(device, it.key(), it.value(), m_json));
    // A property announced without its value is read.
    for (const QString& name : qdbus_cast<QStringList>(args.value(2))) {
        const auto value = m_bus.Property(message.path(), name);
        if (value.Ok())
            Print(PropertyChangeLine(device, name, value.value, m_json));
    }
}

void DeviceWatch::OnAdded(const QDBusObjectPath& path) {
    Print(PresenceLine(Describe(path.path(), true), true, m_json));
}

void DeviceWatch::OnRemoved(const QDBusObjectPath& path) {
    // Looked up before the removal below, as the cache is the source for the type and name of a
    // departed device. An unknown path still gets its index.
    const WatchDevice device =
        m_devices.value(path.path(), WatchDevice{IndexOfPath(path.path()), {}, {}});
    m_devices.remove(path.path());
    Print(PresenceLine(device, false, m_json));
}

} // namespace kx::ctl
