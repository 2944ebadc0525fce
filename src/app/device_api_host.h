// What the device API on the session bus asks of the program: a view of each
// connected device and the changes a script may make. The main window answers,
// through the same operations its page controls use.
#pragma once

#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>
#include <QVariantMap>

#include <functional>
#include <optional>

namespace kx::api {

// Why a call changed nothing: the error's last name part and a message.
struct Refusal {
    QString error; // "UnknownDevice", "InvalidArgument", "NotSupported"
    QString message;
};
using Outcome = std::optional<Refusal>; // nothing: done

inline Refusal InvalidArgument(const QString& message) {
    return {QStringLiteral("InvalidArgument"), message};
}
inline Refusal NotSupported(const QString& message) {
    return {QStringLiteral("NotSupported"), message};
}

// One device as scripts see it; the members are the objects' properties.
struct DeviceView {
    int index = -1;
    QString type;
    QString name;
    quint16 vendorId = 0;
    quint16 productId = 0;
    QString link;
    bool connected = false;
    int battery = -1;
    bool charging = false;
    QString profile;
    int profileIndex = -1;
    int onboardProfile = -1;
    int lightMode = 0;
    QString lightModeName;
    int brightness = 0;
    int speed = 0;
    int direction = 0;
    bool multicolor = false;
    QString color;
    int activeRule = -1; // the automatic profiles' rule the device follows, or -1

    // Property name -> value, as the bus carries them.
    QVariantMap Properties() const;
    bool operator==(const DeviceView&) const = default;
};

struct ModeList {
    QStringList names;
    QStringList labels;
    QList<bool> offered;
};

struct DpiView {
    QList<int> dpi;
    QList<bool> enabled;
    int active = -1;
    int min = 0;
    int max = 0;
};

class IDeviceHost {
public:
    // Selector places of the connected devices, in order.
    virtual QList<int> ConnectedDevices() const = 0;
    virtual std::optional<DeviceView> View(int index) const = 0;
    virtual QStringList Profiles(int index) const = 0;
    virtual Outcome SelectProfile(int index, int profile) = 0;
    virtual ModeList LightModes(int index) const = 0;
    virtual Outcome SetLight(int index, const QVariantMap& changes) = 0;
    virtual std::optional<DpiView> Dpi(int index) const = 0;
    virtual Outcome SetDpiStage(int index, int stage, int dpi, bool enabled) = 0;
    virtual Outcome SetActiveDpiStage(int index, int stage) = 0;
    virtual QVariantMap Settings(int index) const = 0;
    virtual QMap<QString, QString> DescribeSettings(int index) const = 0;
    virtual Outcome SetSetting(int index, const QString& name, const QVariant& value) = 0;
    // Once the device has answered every write asked of it so far: nothing
    // when it took them all, else why not.
    virtual void AfterDeviceWrites(int index, std::function<void(Outcome)> done) = 0;

protected:
    ~IDeviceHost() = default;
};

} // namespace kx::api
