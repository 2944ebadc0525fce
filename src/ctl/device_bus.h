// kestrelixctl's side of the session bus: reaching the running program
// (starting it through D-Bus activation when it is not there) and each call
// of its device API. Every failure comes back as the message to print.
#pragma once

#include "ctl/device_data.h"
#include "ctl/device_entry.h"

#include <QDBusConnection>
#include <QString>
#include <QVariant>
#include <QVariantList>

namespace kx::ctl {

template <typename T> struct Answer {
    T value{};
    QString error;
    bool gone = false; // the failure is that the object asked is not (or no longer) there
    bool Ok() const { return error.isEmpty(); }
};

class DeviceBus {
public:
    DeviceBus();

    // Empty once the program answers on the bus (started through D-Bus
    // activation unless `mayStart` is false), else why it does not.
    QString Reach(bool mayStart);
    QDBusConnection& Connection() { return m_bus; }

    Answer<DeviceList> Devices();
    Answer<QVariantMap> Properties(const QString& path);
    Answer<QVariant> Property(const QString& path, const QString& name);
    Answer<QStringList> Profiles(const QString& path);
    QString SelectProfile(const QString& path, int index);
    Answer<LightModeList> LightModes(const QString& path);
    QString SetLight(const QString& path, const QVariantMap& changes);
    Answer<DpiStages> Dpi(const QString& path);
    QString SetDpiStage(const QString& path, int stage, int dpi, bool on);
    QString SetActiveDpiStage(const QString& path, int stage);
    Answer<DeviceSettings> Settings(const QString& path);
    QString SetSetting(const QString& path, const QString& name, const QVariant& value);
    // The program's answer to Game_Start, Game_End ...: false is a refusal.
    Answer<bool> GameEvent(const QString& method, int kind, int mode);
    // The automatic profiles' rules.
    Answer<RuleList> Rules();
    QString AddRule(const QString& program, bool byClass, const QString& device,
                    const QString& profile);
    QString RemoveRule(int index);

private:
    Answer<QVariantList> Call(const QString& path, const QString& interface, const QString& method,
                              const QVariantList& args = {});
    Answer<QVariantList> CallDevice(const QString& path, const QString& method,
                                    const QVariantList& args = {});

    QDBusConnection m_bus;
    bool m_started = false; // this run started the program
};

} // namespace kx::ctl
