/*
 * Wraps the program's D-Bus objects in blocking calls that return an Answer or an error text.
 * Reach comes first: it finds the program or has the bus start it, and remembers the latter in
 * m_started so that Devices allows for objects that are not exported yet. The other requests go
 * through Call, which turns a reply into its arguments or an error and marks the case where the
 * object is missing. The typed methods then pick the arguments apart by position.
 */
#include "ctl/device_bus.h"

#include "app/bus_names.h"

#include <QDBusArgument>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QDBusObjectPath>
#include <QDBusReply>
#include <QDBusVariant>
#include <QDeadlineTimer>
#include <QThread>

namespace kx::ctl {
namespace {

// A device write may wait for the device; the bus's own default (25 s) is
// longer than anyone waits at a prompt.
constexpr int kCallTimeoutMs = 10000;
// How long a program started by activation gets to take its name and export
// its objects.
constexpr int kStartWaitMs = 5000;

QString NotRunning(const QString& why) {
    return QStringLiteral("Kestrelix is not running (%1); start it with `kestrelix --minimized`")
        .arg(why);
}

// Containers arrive inside a QVariant as a still packed QDBusArgument, which qdbus_cast unpacks.
// An absent argument, read with value(i), is an invalid variant and becomes a default T, so a
// short reply gives empty lists and not an index out of range.
template <typename T> T Cast(const QVariant& v) {
    return qdbus_cast<T>(v);
}

// The errors that mean "nothing there to call", as opposed to a call that was taken and failed.
// Devices relies on the difference both for retrying and for leaving out unplugged devices.
bool IsMissingObject(const QString& errorName) {
    return errorName == QLatin1String("org.freedesktop.DBus.Error.UnknownObject") ||
           errorName == QLatin1String("org.freedesktop.DBus.Error.UnknownInterface") ||
           errorName == QLatin1String("org.freedesktop.DBus.Error.UnknownMethod");
}

} // namespace

// A failed connection raises nothing here; it shows in isConnected(), which Reach tests.
DeviceBus::DeviceBus() : m_bus(QDBusConnection::sessionBus()) {}

// Returns an empty string once the program holds its bus name, otherwise the reason. A program
// that was already running leaves m_started untouched; with mayStart false nothing is started.
QString DeviceBus::Reach(bool mayStart) {
    if (!m_bus.isConnected()) {
        const QString why = m_bus.lastError().message();
        return QStringLiteral("cannot reach the D-Bus session bus%1")
            .arg(why.isEmpty() ? QString() : QStringLiteral(": ") + why);
    }
    QDBusConnectionInterface* bus = m_bus.interface();
    const QString service = QString::fromLatin1(kBusService);
    if (bus->isServiceRegistered(service))
        return {};
    if (!mayStart)
        return QStringLiteral("Kestrelix is not running; start it with `kestrelix --minimized`");
    // Allows 10000 ms for the start request, twice the wait for the name further down, because the
    // bus answers only when the start has succeeded or failed.
    bus->setTimeout(kStartWaitMs * 2);
    // The bus answers once the started program holds its name, or with the
    // reason it could not start it (no service file, the program failed).
    const QDBusReply<void> started = bus->startService(service);
    if (!started.isValid())
        return NotRunning(started.error().message());
    const QDeadlineTimer deadline(kStartWaitMs);
    // Checks every 100 ms for up to 5000 ms, so about 50 times at most; a name already taken skips
    // the loop.
    while (!bus->isServiceRegistered(service)) {
        if (deadline.hasExpired())
            return NotRunning(QStringLiteral("it was started but did not take its name"));
        QThread::msleep(100);
    }
    // Set only on this path, since it buys Devices its waiting time.
    m_started = true;
    return {};
}

// Blocks until the reply or for kCallTimeoutMs. The arguments are sent with the D-Bus types their
// QVariants hold, so an int has to be passed as an int and not as a string.
Answer<QVariantList> DeviceBus::Call(const QString& path, const QString& interface,
                                     const QString& method, const QVariantList& args) {
    QDBusMessage call =
        QDBusMessage::createMethodCall(QString::fromLatin1(kBusService), path, interface, method);
    call.setArguments(args);
    const QDBusMessage reply = m_bus.call(call, QDBus::Block, kCallTimeoutMs);
    // Some errors carry no text. The error's name then takes its place, because callers such as
    // Done read an empty error as success.
    if (reply.type() == QDBusMessage::ErrorMessage)
        return {{},
                reply.errorMessage().isEmpty() ? reply.errorName() : reply.errorMessage(),
                IsMissingObject(reply.errorName())};
    return {reply.arguments(), {}};
}

Answer<QVariantList> DeviceBus::CallDevice(const QString& path, const QString& method,
                                           const QVariantList& args) {
    return Call(path, QString::fromLatin1(kDeviceInterface), method, args);
}

Answer<DeviceList> DeviceBus::Devices() {
    const QString path = QString::fromLatin1(kDevicesPath);
    const QString iface = QString::fromLatin1(kDevicesInterface);
    QDBusMessage call =
        QDBusMessage::createMethodCall(QString::fromLatin1(kBusService), path, iface, "List");
    // Made directly and not through Call, as the loop below sends the same message again and looks
    // at the error name each time.
    QDBusMessage reply = m_bus.call(call, QDBus::Block, kCallTimeoutMs);
    // A program just started may take its name before it exports its objects.
    const QDeadlineTimer deadline(m_started ? kStartWaitMs : 0);
    // Only a missing object is worth another try; other errors end the loop at once. When the
    // program was already running the deadline is 0 and has expired from the start, so there is no
    // retry.
    while (reply.type() == QDBusMessage::ErrorMessage && IsMissingObject(reply.errorName()) &&
           !deadline.hasExpired()) {
        QThread::msleep(100);
        reply = m_bus.call(call, QDBus::Block, kCallTimeoutMs);
    }
    if (reply.type() == QDBusMessage::ErrorMessage) {
        // Still missing after the wait: the name is held by a program that does not offer this
        // interface, which deserves a clearer message than the bus's own.
        if (IsMissingObject(reply.errorName()))
            return {{},
                    QStringLiteral("the running Kestrelix has no device API (%1)")
                        .arg(reply.errorMessage())};
        return {{}, reply.errorMessage()};
    }
    Answer<DeviceList> answer;
    const auto paths = Cast<QList<QDBusObjectPath>>(reply.arguments().value(0));
    for (const QDBusObjectPath& p : paths) {
        // A device unplugged since the list was made is left out: its object
        // is gone, or still there until the program's next sync but showing
        // no device (every device has a type).
        auto props = Properties(p.path());
        // gone has to be tested before the general error below, since it comes with an error too
        // and would otherwise make one unplugged device fail the whole list.
        if (props.gone ||
            (props.Ok() && props.value.value(QStringLiteral("Type")).toString().isEmpty()))
            continue;
        if (!props.Ok())
            return {{}, props.error};
        // The index is taken from the object path and not from the position in the loop, so
        // leaving out a device does not renumber those after it.
        answer.value << DeviceEntry{IndexOfPath(p.path()), p.path(), props.value};
    }
    return answer;
}

Answer<QVariantMap> DeviceBus::Properties(const QString& path) {
    const auto r = Call(path, QString::fromLatin1(kPropertiesInterface), QStringLiteral("GetAll"),
                        {QString::fromLatin1(kDeviceInterface)});
    // Hands gone on, which Devices needs to tell an unplugged device from a failed read.
    if (!r.Ok())
        return {{}, r.error, r.gone};
    return {Cast<QVariantMap>(r.value.value(0)), {}};
}

Answer<QVariant> DeviceBus::Property(const QString& path, const QString& name) {
    const auto r = Call(path, QString::fromLatin1(kPropertiesInterface), QStringLiteral("Get"),
                        {QString::fromLatin1(kDeviceInterface), name});
    if (!r.Ok())
        return {{}, r.error};
    // Get wraps its result in a D-Bus variant, so the QDBusVariant has to be opened to reach the
    // value itself.
    return {Cast<QDBusVariant>(r.value.value(0)).variant(), {}};
}

Answer<QStringList> DeviceBus::Profiles(const QString& path) {
    const auto r = CallDevice(path, QStringLiteral("ListProfiles"));
    if (!r.Ok())
        return {{}, r.error};
    return {Cast<QStringList>(r.value.value(0)), {}};
}

// Like the other setters, returns only the error text, empty on success; the reply's arguments are
// dropped.
QString DeviceBus::SelectProfile(const QString& path, int index) {
    return CallDevice(path, QStringLiteral("SelectProfile"), {index}).error;
}

Answer<LightModeList> DeviceBus::LightModes(const QString& path) {
    const auto r = CallDevice(path, QStringLiteral("ListLightModes"));
    if (!r.Ok())
        return {{}, r.error};
    // The braces fill LightModeList by position, so the order of its fields must follow the order
    // of the reply's arguments.
    return {{Cast<QStringList>(r.value.value(0)), Cast<QStringList>(r.value.value(1)),
             Cast<QList<bool>>(r.value.value(2))},
            {}};
}

QString DeviceBus::SetLight(const QString& path, const QVariantMap& changes) {
    return CallDevice(path, QStringLiteral("SetLight"), {changes}).error;
}

Answer<DpiStages> DeviceBus::Dpi(const QString& path) {
    const auto r = CallDevice(path, QStringLiteral("GetDpi"));
    if (!r.Ok())
        return {{}, r.error};
    const QVariantList& v = r.value;
    // Two lists followed by three plain numbers, again matched to the struct by position; a number
    // missing from the reply reads as 0.
    return {{Cast<QList<int>>(v.value(0)), Cast<QList<bool>>(v.value(1)), v.value(2).toInt(),
             v.value(3).toInt(), v.value(4).toInt()},
            {}};
}

QString DeviceBus::SetDpiStage(const QString& path, int stage, int dpi, bool on) {
    return CallDevice(path, QStringLiteral("SetDpiStage"), {stage, dpi, on}).error;
}

QString DeviceBus::SetActiveDpiStage(const QString& path, int stage) {
    return CallDevice(path, QStringLiteral("SetActiveDpiStage"), {stage}).error;
}

// Joins two calls, the current values and the description of what each accepts. If either fails,
// its error is returned and no half-filled result.
Answer<DeviceSettings> DeviceBus::Settings(const QString& path) {
    const auto values = CallDevice(path, QStringLiteral("GetSettings"));
    if (!values.Ok())
        return {{}, values.error};
    const auto accepts = CallDevice(path, QStringLiteral("DescribeSettings"));
    if (!accepts.Ok())
        return {{}, accepts.error};
    return {{Cast<QVariantMap>(values.value.value(0)),
             Cast<QMap<QString, QString>>(accepts.value.value(0))},
            {}};
}

// The value is wrapped so that it goes out as a D-Bus variant. Unwrapped, the int 3 would be sent
// as a plain integer and the call's signature would depend on what the user typed.
QString DeviceBus::SetSetting(const QString& path, const QString& name, const QVariant& value) {
    return CallDevice(path, QStringLiteral("SetSetting"),
                      {name, QVariant::fromValue(QDBusVariant(value))})
        .error;
}

// Goes to the program's main object and not to a device. The bool is the program's own answer:
// false with an empty error means the event was delivered but not taken.
Answer<bool> DeviceBus::GameEvent(const QString& method, int kind, int mode) {
    const auto r = Call(QString::fromLatin1(kBusPath), QString::fromLatin1(kBusInterface), method,
                        {kind, mode});
    if (!r.Ok())
        return {false, r.error};
    return {r.value.value(0).toBool(), {}};
}

Answer<RuleList> DeviceBus::Rules() {
    const auto r = Call(QString::fromLatin1(kRulesPath), QString::fromLatin1(kRulesInterface),
                        QStringLiteral("List"));
    if (!r.Ok())
        return {{}, r.error};
    // Five lists by position, the fourth of integers and the others of strings.
    return {{Cast<QStringList>(r.value.value(0)), Cast<QStringList>(r.value.value(1)),
             Cast<QStringList>(r.value.value(2)), Cast<QList<int>>(r.value.value(3)),
             Cast<QStringList>(r.value.value(4))},
            {}};
}

// Sends the way of matching as the word "class" or "program". The arguments are positional, so the
// order here has to stay as it is.
QString DeviceBus::AddRule(const QString& program, bool byClass, const QString& device,
                           const QString& profile) {
    return Call(QString::fromLatin1(kRulesPath), QString::fromLatin1(kRulesInterface),
                QStringLiteral("Add"),
                {program, byClass ? QStringLiteral("class") : QStringLiteral("program"), device, 0,
                 profile})
        .error;
}

QString DeviceBus::RemoveRule(int index) {
    return Call(QString::fromLatin1(kRulesPath), QString::fromLatin1(kRulesInterface),
                QStringLiteral("Remove"), {index})
        .error;
}

} // namespace kx::ctl
