/*
 * Carries D-Bus calls to the host and device state back to the bus. A DeviceObject checks that its
 * device is still there, passes the call on and turns the outcome into a reply; an accepted change
 * is answered only after the device's writes. DeviceBus keeps one object per connected index
 * together with the properties last announced. Sync compares both with the host, on a timer and
 * after calls, and sends out just the differences.
 */
#include "app/device_bus.h"

#include <QDBusMessage>
#include <QDBusMetaType>

namespace kx::api {

QString DevicePath(int index) {
    return QStringLiteral("%1/%2").arg(QLatin1String(kDevicesPath)).arg(index);
}

QVariantMap DeviceView::Properties() const {
    // The keys must match the property names DeviceObject declares, since PropertiesChanged
    // announces them under these. The two ids go through fromValue to stay 16-bit unsigned; a
    // plain quint16 would become an int in the variant and change its D-Bus type.
    return {
        {QStringLiteral("Index"), index},
        {QStringLiteral("Type"), type},
        {QStringLiteral("Name"), name},
        {QStringLiteral("VendorId"), QVariant::fromValue(vendorId)},
        {QStringLiteral("ProductId"), QVariant::fromValue(productId)},
        {QStringLiteral("Link"), link},
        {QStringLiteral("Connected"), connected},
        {QStringLiteral("Battery"), battery},
        {QStringLiteral("ActiveRule"), activeRule},
        {QStringLiteral("Charging"), charging},
        {QStringLiteral("Profile"), profile},
        {QStringLiteral("ProfileIndex"), profileIndex},
        {QStringLiteral("OnboardProfile"), onboardProfile},
        {QStringLiteral("LightMode"), lightMode},
        {QStringLiteral("LightModeName"), lightModeName},
        {QStringLiteral("Brightness"), brightness},
        {QStringLiteral("Speed"), speed},
        {QStringLiteral("Direction"), direction},
        {QStringLiteral("Multicolor"), multicolor},
        {QStringLiteral("Color"), color},
    };
}

// --- One device ----------------------------------------------------------------------------

DeviceObject::DeviceObject(IDeviceHost& host, int index, std::function<void()> changed)
    : m_host(host), m_index(index), m_changed(std::move(changed)) {}

// Once the device has gone, property reads give the defaults of DeviceView, such as battery -1 and
// empty strings, not an error.
DeviceView DeviceObject::View() const {
    return m_host.View(m_index).value_or(DeviceView{});
}

// Asks the host anew on each call, because the device can go between two Syncs. After the error
// reply Qt ignores what the slot returns, so callers can simply return an empty value.
bool DeviceObject::Present() {
    if (m_host.View(m_index))
        return true;
    if (calledFromDBus())
        sendErrorReply(QLatin1String(kErrorPrefix) + QStringLiteral("UnknownDevice"),
                       QStringLiteral("device %1 is no longer connected").arg(m_index));
    return false;
}

void DeviceObject::Answer(const Outcome& outcome) {
    // An empty outcome is success: Qt itself sends the normal reply when the slot returns.
    if (!outcome) {
        if (m_changed)
            m_changed();
        return;
    }
    if (calledFromDBus())
        sendErrorReply(QLatin1String(kErrorPrefix) + outcome->error, outcome->message);
}

void DeviceObject::AnswerAfterWrites(const Outcome& accepted) {
    // Refusals are answered at once, as no write is pending for them; a direct call from within
    // the program has no reply to delay.
    if (accepted || !calledFromDBus())
        return Answer(accepted);
    // Without this Qt would reply as soon as the slot returns, before the device has answered.
    setDelayedReply(true);
    // The request, connection and callback are captured as copies and not through this object,
    // which Remove may destroy before the writes are answered.
    m_host.AfterDeviceWrites(m_index, [request = message(), bus = connection(),
                                       changed = m_changed](const Outcome& outcome) {
        // A change the device did not take is still the profile's.
        if (changed)
            changed();
        bus.send(outcome ? request.createErrorReply(QLatin1String(kErrorPrefix) + outcome->error,
                                                    outcome->message)
                         : request.createReply());
    });
}

QStringList DeviceObject::ListProfiles() {
    return Present() ? m_host.Profiles(m_index) : QStringList();
}

void DeviceObject::SelectProfile(int index) {
    if (Present())
        AnswerAfterWrites(m_host.SelectProfile(m_index, index));
}

QStringList DeviceObject::ListLightModes(QStringList& labels, QList<bool>& offered) {
    if (!Present())
        return {};
    ModeList modes = m_host.LightModes(m_index);
    labels = modes.labels;
    offered = modes.offered;
    return modes.names;
}

void DeviceObject::SetLight(const QVariantMap& changes) {
    if (Present())
        AnswerAfterWrites(m_host.SetLight(m_index, changes));
}

QList<int> DeviceObject::GetDpi(QList<bool>& enabled, int& active, int& min, int& max) {
    if (!Present())
        return {};
    const std::optional<DpiView> dpi = m_host.Dpi(m_index);
    if (!dpi) {
        Answer(NotSupported(QStringLiteral("this device has no DPI stages")));
        return {};
    }
    enabled = dpi->enabled;
    active = dpi->active;
    min = dpi->min;
    max = dpi->max;
    return dpi->dpi;
}

void DeviceObject::SetDpiStage(int stage, int dpi, bool enabled) {
    if (Present())
        AnswerAfterWrites(m_host.SetDpiStage(m_index, stage, dpi, enabled));
}

void DeviceObject::SetActiveDpiStage(int stage) {
    if (Present())
        AnswerAfterWrites(m_host.SetActiveDpiStage(m_index, stage));
}

QVariantMap DeviceObject::GetSettings() {
    return Present() ? m_host.Settings(m_index) : QVariantMap();
}

QMap<QString, QString> DeviceObject::DescribeSettings() {
    return Present() ? m_host.DescribeSettings(m_index) : QMap<QString, QString>();
}

void DeviceObject::SetSetting(const QString& name, const QDBusVariant& value) {
    if (Present())
        AnswerAfterWrites(m_host.SetSetting(m_index, name, value.variant()));
}

// --- The list ------------------------------------------------------------------------------

QList<QDBusObjectPath> DeviceList::List() {
    QList<QDBusObjectPath> out;
    for (int index : m_host.ConnectedDevices())
        out << QDBusObjectPath(DevicePath(index));
    return out;
}

// --- Publishing ----------------------------------------------------------------------------

DeviceBus::DeviceBus(IDeviceHost& host, QDBusConnection bus)
    : m_host(host), m_bus(std::move(bus)), m_list(host) {
    // Needed before DescribeSettings can return its string map over the bus.
    qDBusRegisterMetaType<QMap<QString, QString>>();
    qRegisterMetaType<QDBusObjectPath>(); // the list's signals carry it
    m_published =
        m_bus.isConnected() && m_bus.registerObject(QLatin1String(kDevicesPath), &m_list,
                                                    QDBusConnection::ExportScriptableSlots |
                                                        QDBusConnection::ExportScriptableSignals);
    m_watch.setInterval(kWatchMs);
    connect(&m_watch, &QTimer::timeout, this, &DeviceBus::Sync);
    if (m_published) {
        // The first Sync publishes the devices already connected without waiting a full timer
        // period.
        Sync();
        m_watch.start();
    }
}

DeviceBus::~DeviceBus() {
    if (!m_published)
        return;
    for (const auto& [index, entry] : m_devices)
        m_bus.unregisterObject(DevicePath(index));
    m_bus.unregisterObject(QLatin1String(kDevicesPath));
}

// Calls made before the queued Sync runs share it: three quick changes cost one comparison. The
// zero timer fires only once control is back in the event loop.
void DeviceBus::SyncSoon() {
    if (m_syncQueued)
        return;
    m_syncQueued = true;
    QTimer::singleShot(0, this, [this] { Sync(); });
}

void DeviceBus::Add(int index) {
    Entry entry;
    entry.object = std::make_unique<DeviceObject>(m_host, index, [this] { SyncSoon(); });
    // If registration fails, the index stays out of m_devices and the next Sync tries it again.
    if (!m_bus.registerObject(DevicePath(index), entry.object.get(),
                              QDBusConnection::ExportScriptableSlots |
                                  QDBusConnection::ExportAllProperties))
        return;
    // The baseline for later comparisons, so the first PropertiesChanged holds only what differs
    // from now.
    if (const std::optional<DeviceView> view = m_host.View(index))
        entry.told = view->Properties();
    m_devices.emplace(index, std::move(entry));
    // Emitted last, so a listener can call the new object straight away.
    emit m_list.Added(QDBusObjectPath(DevicePath(index)));
}

void DeviceBus::Remove(int index) {
    // Taken off the bus before erase destroys the object.
    m_bus.unregisterObject(DevicePath(index));
    m_devices.erase(index);
    emit m_list.Removed(QDBusObjectPath(DevicePath(index)));
}

void DeviceBus::Sync() {
    // Cleared first, so a change reported from here on queues another Sync.
    m_syncQueued = false;
    if (!m_published)
        return;
    const QList<int> connected = m_host.ConnectedDevices();
    // Collected first because Remove erases from the map this loop walks.
    std::vector<int> gone;
    for (const auto& [index, entry] : m_devices)
        if (!connected.contains(index))
            gone.push_back(index);
    for (int index : gone)
        Remove(index);
    for (int index : connected) {
        if (!m_devices.contains(index)) {
            Add(index);
            continue;
        }
        const std::optional<DeviceView> view = m_host.View(index);
        // What was last told stays as it is, and a later Sync compares against it.
        if (!view)
            continue;
        Entry& entry = m_devices.at(index);
        const QVariantMap now = view->Properties();
        QVariantMap changed;
        // If the battery goes from 80 to 79 and nothing else moves, changed holds just Battery =
        // 79.
        for (auto it = now.begin(); it != now.end(); ++it)
            if (entry.told.value(it.key()) != it.value())
                changed.insert(it.key(), it.value());
        if (changed.isEmpty())
            continue;
        entry.told = now;
        QDBusMessage signal =
            QDBusMessage::createSignal(DevicePath(index), QLatin1String(kPropertiesInterface),
                                       QStringLiteral("PropertiesChanged"));
        // The arguments PropertiesChanged calls for: the interface, the new values, and the names
        // of properties invalidated without a value, of which there are none here.
        signal << QLatin1String(kDeviceInterface) << changed << QStringList();
        m_bus.send(signal);
    }
}

} // namespace kx::api
