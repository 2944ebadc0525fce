// The device API on the session bus: /org/kestrelix/Kestrelix/devices lists
// the connected devices and each one is an object devices/<n> with its
// properties and methods (interface description in data/dbus). Calls reach the
// program through IDeviceHost on the UI thread; a refusal is a D-Bus error
// and changes nothing. Property changes go out as PropertiesChanged.
#pragma once

#include "app/bus_names.h"
#include "app/device_api_host.h"

#include <QDBusConnection>
#include <QDBusContext>
#include <QDBusObjectPath>
#include <QDBusVariant>
#include <QObject>
#include <QTimer>

#include <map>
#include <memory>

namespace kx::api {

QString DevicePath(int index);

class DeviceObject : public QObject, protected QDBusContext {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.kestrelix.Kestrelix.Device")
    Q_PROPERTY(int Index READ Index)
    Q_PROPERTY(QString Type READ Type)
    Q_PROPERTY(QString Name READ Name)
    Q_PROPERTY(quint16 VendorId READ VendorId)
    Q_PROPERTY(quint16 ProductId READ ProductId)
    Q_PROPERTY(QString Link READ Link)
    Q_PROPERTY(bool Connected READ Connected)
    Q_PROPERTY(int Battery READ Battery)
    Q_PROPERTY(bool Charging READ Charging)
    Q_PROPERTY(QString Profile READ Profile)
    Q_PROPERTY(int ProfileIndex READ ProfileIndex)
    Q_PROPERTY(int OnboardProfile READ OnboardProfile)
    Q_PROPERTY(int LightMode READ LightMode)
    Q_PROPERTY(QString LightModeName READ LightModeName)
    Q_PROPERTY(int Brightness READ Brightness)
    Q_PROPERTY(int Speed READ Speed)
    Q_PROPERTY(int Direction READ Direction)
    Q_PROPERTY(bool Multicolor READ Multicolor)
    Q_PROPERTY(QString Color READ Color)
    Q_PROPERTY(int ActiveRule READ ActiveRule)

public:
    DeviceObject(IDeviceHost& host, int index, std::function<void()> changed);

    int Index() const { return m_index; }
    QString Type() const { return View().type; }
    QString Name() const { return View().name; }
    quint16 VendorId() const { return View().vendorId; }
    quint16 ProductId() const { return View().productId; }
    QString Link() const { return View().link; }
    bool Connected() const { return View().connected; }
    int Battery() const { return View().battery; }
    bool Charging() const { return View().charging; }
    QString Profile() const { return View().profile; }
    int ProfileIndex() const { return View().profileIndex; }
    int OnboardProfile() const { return View().onboardProfile; }
    int LightMode() const { return View().lightMode; }
    QString LightModeName() const { return View().lightModeName; }
    int Brightness() const { return View().brightness; }
    int Speed() const { return View().speed; }
    int Direction() const { return View().direction; }
    bool Multicolor() const { return View().multicolor; }
    QString Color() const { return View().color; }
    int ActiveRule() const { return View().activeRule; }

public slots:
    Q_SCRIPTABLE QStringList ListProfiles();
    Q_SCRIPTABLE void SelectProfile(int index);
    Q_SCRIPTABLE QStringList ListLightModes(QStringList& labels, QList<bool>& offered);
    Q_SCRIPTABLE void SetLight(const QVariantMap& changes);
    Q_SCRIPTABLE QList<int> GetDpi(QList<bool>& enabled, int& active, int& min, int& max);
    Q_SCRIPTABLE void SetDpiStage(int stage, int dpi, bool enabled);
    Q_SCRIPTABLE void SetActiveDpiStage(int stage);
    Q_SCRIPTABLE QVariantMap GetSettings();
    Q_SCRIPTABLE QMap<QString, QString> DescribeSettings();
    Q_SCRIPTABLE void SetSetting(const QString& name, const QDBusVariant& value);

private:
    DeviceView View() const;
    // False (and the error sent) when the device has gone.
    bool Present();
    void Answer(const Outcome& outcome);
    // A change the host accepted is answered once the device has answered.
    void AnswerAfterWrites(const Outcome& accepted);

    IDeviceHost& m_host;
    const int m_index;
    std::function<void()> m_changed;
};

class DeviceList : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.kestrelix.Kestrelix.Devices")

public:
    explicit DeviceList(IDeviceHost& host) : m_host(host) {}

public slots:
    Q_SCRIPTABLE QList<QDBusObjectPath> List();

signals:
    Q_SCRIPTABLE void Added(const QDBusObjectPath& device);
    Q_SCRIPTABLE void Removed(const QDBusObjectPath& device);

private:
    IDeviceHost& m_host;
};

// Keeps one object per connected device on the connection and tells the bus
// what changed: at once after a call, and on a slow watch for what the
// devices do themselves (profile buttons, battery, plugging).
class DeviceBus : public QObject {
    Q_OBJECT

public:
    static constexpr int kWatchMs = 1000;

    DeviceBus(IDeviceHost& host, QDBusConnection bus);
    ~DeviceBus() override;

    bool IsPublished() const { return m_published; }
    // Compares what the devices show with what the bus was last told.
    void Sync();
    // A Sync soon, once the change asked for has settled.
    void SyncSoon();

private:
    void Add(int index);
    void Remove(int index);

    IDeviceHost& m_host;
    QDBusConnection m_bus;
    DeviceList m_list;
    bool m_published = false;
    struct Entry {
        std::unique_ptr<DeviceObject> object;
        QVariantMap told;
    };
    std::map<int, Entry> m_devices;
    QTimer m_watch;
    bool m_syncQueued = false;
};

} // namespace kx::api
