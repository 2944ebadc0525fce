// The main window with the emulated keyboard and mouse, its device API on a
// private session bus (a dbus-daemon started for the test) and a second
// connection on that bus acting as another program of the session.
#pragma once

#include "../mainwnd/main_wnd_fixture.h"

#include "app/device_bus.h"
#include "app/instance_guard.h"
#include "device/model/keyboard/keyboard_record.h"
#include "device/model/mouse/corvanta_mouse_device.h"
#include "device/protocol/mouse_defs.h"
#include "panels/device_profile_ui.h"

#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusPendingCallWatcher>
#include <QDBusVariant>
#include <QProcess>

#include <fstream>
#include <sstream>

namespace kx::test {

// Keeps every PropertiesChanged a device object sends.
class PropertiesSpy : public QObject {
    Q_OBJECT
public:
    // Searches every change kept so far, and nothing clears the list, so a value told long ago
    // still counts as seen. The name and value must stand in the same change.
    bool Saw(const QString& name, const QVariant& value) const {
        for (const QVariantMap& change : m_changes)
            if (change.contains(name) && change.value(name) == value)
                return true;
        return false;
    }
    const QStringList& Paths() const { return m_paths; }
public slots:
    // The parameters follow the signal's signature, which the SLOT text in each connect must
    // repeat. The interface name and the invalidated names are dropped, and so is the sender: one
    // spy cannot tell two devices apart.
    void Take(const QString&, const QVariantMap& changed, const QStringList&) {
        m_changes.push_back(changed);
    }
    void TakePath(const QDBusObjectPath& path) { m_paths << path.path(); }

private:
    std::vector<QVariantMap> m_changes;
    QStringList m_paths;
};

// Both bus connections live in the test's own process, so a blocking call from the client would
// keep the window's thread from answering it.
class DeviceApiTest : public MainWndTest {
protected:
    void SetUp() override {
        // With --nofork the daemon stays the child process that TearDown can kill, and
        // --print-address=1 writes the bus address to its standard output.
        m_daemon.start(QStringLiteral("dbus-daemon"),
                       {QStringLiteral("--session"), QStringLiteral("--nofork"),
                        QStringLiteral("--print-address=1")});
        // A machine without dbus-daemon skips the test instead of failing it. The wait is for a
        // whole line, because readLine would otherwise return a partial address.
        if (!m_daemon.waitForStarted(5000) ||
            !WaitUntil([this] { return m_daemon.canReadLine(); }, 5000))
            GTEST_SKIP() << "dbus-daemon could not be started";
        m_address = QString::fromUtf8(m_daemon.readLine()).trimmed();
        m_server = QDBusConnection::connectToBus(m_address, QStringLiteral("kx-api-server"));
        m_client = QDBusConnection::connectToBus(m_address, QStringLiteral("kx-api-client"));
        ASSERT_TRUE(m_server.isConnected() && m_client.isConnected()) << m_address.toStdString();
        ASSERT_TRUE(m_server.interface()->registerService(QLatin1String(kBusService)).isValid());

        m_kb = Emulate(emu::DeviceModel::Keyboard);
        m_mouse = Emulate(emu::DeviceModel::Mouse);
        // Test bodies use DeviceAt without a null check, so both devices must be up before any
        // body runs.
        ASSERT_TRUE(
            WaitUntil([this] { return Live(KeyboardPlace()) && Live(MousePlace()); }, 15000));
        ASSERT_TRUE(m_wnd->PublishDevices(m_server));
    }
    void TearDown() override {
        if (m_wnd)
            m_wnd->StopThreads(); // the objects go before the connection
        // Qt keeps connections by name for the whole process. Left open, these names would give
        // the next test the old connection to a dead bus.
        QDBusConnection::disconnectFromBus(QStringLiteral("kx-api-server"));
        QDBusConnection::disconnectFromBus(QStringLiteral("kx-api-client"));
        m_daemon.kill();
        m_daemon.waitForFinished(2000);
    }

    int KeyboardPlace() const { return m_wnd->EntryOfPage(kPageKeyboard); }
    int MousePlace() const { return m_wnd->EntryOfPage(kPageMouse); }
    model::CCorvantaUSBDevice* DeviceAt(int place) const {
        panels::CDeviceOptionUI* e = m_wnd->Entry(place);
        return e ? e->GetDevice() : nullptr;
    }
    model::CCorvantaMouseDevice* Mouse() const {
        return dynamic_cast<model::CCorvantaMouseDevice*>(DeviceAt(MousePlace()));
    }
    // A device counts as live once its entry is shown, its transport is open, no command is
    // pending and more than one light mode is known. DPI limits are asked of mice only.
    bool Live(int place) const {
        model::CCorvantaUSBDevice* d = DeviceAt(place);
        return d && m_wnd->Entry(place)->IsShown() && d->CommandTransport().IsOpen() &&
               !d->CommandsPending() && d->GetLightModes().size() > 1 &&
               (d->GetDeviceType() != kTypeMouse || d->GetDpiLimits().maxDpi > 0);
    }
    // To be called before reading emulated memory or a profile file, so that queued writes have
    // landed. Both devices must still have an entry.
    void Settle() {
        for (int place : {KeyboardPlace(), MousePlace()})
            EXPECT_TRUE(DeviceAt(place)->WaitForCommands());
    }

    // A call as another program makes it; the window's thread answers meanwhile.
    QDBusMessage Call(int place, const QString& interface, const QString& method,
                      const QVariantList& args = {}) {
        return CallPath(api::DevicePath(place), interface, method, args);
    }
    QDBusMessage CallPath(const QString& path, const QString& interface, const QString& method,
                          const QVariantList& args = {}) {
        QDBusMessage m =
            QDBusMessage::createMethodCall(QLatin1String(kBusService), path, interface, method);
        m.setArguments(args);
        // The reply limit of 5 s is shorter than the 8 s wait, so an unanswered call ends as an
        // error reply in the watcher and not as an unfinished wait.
        QDBusPendingCallWatcher watcher(m_client.asyncCall(m, 5000));
        EXPECT_TRUE(WaitUntil([&] { return watcher.isFinished(); }, 8000)) << method.toStdString();
        return watcher.reply();
    }
    QDBusMessage Device(int place, const char* method, const QVariantList& args = {}) {
        return Call(place, QLatin1String(kDeviceInterface), QLatin1String(method), args);
    }
    // An answer without arguments gives an empty map, so a later comparison fails instead of
    // reading past the end.
    QVariantMap Properties(int place) {
        const QDBusMessage r = Call(place, QStringLiteral("org.freedesktop.DBus.Properties"),
                                    QStringLiteral("GetAll"), {QLatin1String(kDeviceInterface)});
        return r.arguments().isEmpty() ? QVariantMap()
                                       : qdbus_cast<QVariantMap>(r.arguments().at(0));
    }

    // Taken straight from the emulator's memory, past the API and the window, so it shows what
    // really arrived at the device.
    std::vector<std::uint8_t> KeyboardRecord() const {
        return m_kb.core->Area(emu::MemoryArea::Profile);
    }
    std::vector<std::uint8_t> MouseRecord() const {
        return m_mouse.core->Area(emu::MemoryArea::Profile);
    }
    // A file that cannot be opened gives an empty string.
    static std::string Read(const std::filesystem::path& file) {
        std::ifstream in(file, std::ios::binary);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }
    std::filesystem::path ProfileFile(int place) const {
        panels::CDeviceProfileUI* panel = m_wnd->ProfilePanelOf(DeviceAt(place));
        return panel ? panel->GetProfileFilePath(panel->GetSelectedProfile())
                     : std::filesystem::path();
    }

    QProcess m_daemon;
    QString m_address;
    QDBusConnection m_server{QString()};
    QDBusConnection m_client{QString()};
    EmulatedDevice m_kb;
    EmulatedDevice m_mouse;
    PropertiesSpy m_spy;
};

} // namespace kx::test
