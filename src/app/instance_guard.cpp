/*
 * Decides whether this process is the first instance, by a session bus name or, without a bus, by
 * a lock on a file. Acquire picks the method, and the destructor gives back whichever was
 * obtained. A raise request that reaches the bus object is passed on as this class's own signal.
 */
#include "app/instance_guard.h"

#include "platform/debug_out.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDir>
#include <QStandardPaths>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace kx {

InstanceGuard::InstanceGuard(QObject* parent) : QObject(parent) {
    connect(&m_bus, &ProgramBus::raiseRequested, this, &InstanceGuard::raiseRequested);
}

InstanceGuard::~InstanceGuard() {
    // Only the owner of the name withdraws it. Closing the descriptor below releases the file
    // lock, while the file itself stays.
    if (m_onBus) {
        QDBusConnection bus = QDBusConnection::sessionBus();
        bus.unregisterObject(kBusPath);
        bus.unregisterService(kBusService);
    }
    if (m_lockFd >= 0)
        close(m_lockFd);
}

InstanceGuard::Outcome InstanceGuard::Acquire() {
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected())
        return AcquireLockFile() ? Outcome::First : Outcome::AlreadyRunning;

    // The object is in place before the name is taken, so a second start that
    // sees the name can always reach it.
    bus.registerObject(kBusPath, &m_bus,
                       QDBusConnection::ExportScriptableSlots |
                           QDBusConnection::ExportScriptableSignals);
    const auto reply =
        bus.interface()->registerService(kBusService, QDBusConnectionInterface::DontQueueService,
                                         QDBusConnectionInterface::DontAllowReplacement);
    if (reply.isValid() && reply.value() == QDBusConnectionInterface::ServiceRegistered) {
        m_onBus = true;
        return Outcome::First;
    }
    // The name belongs to another process, so the object put up above is taken down before that
    // process is called.
    bus.unregisterObject(kBusPath);
    QDBusMessage raise =
        QDBusMessage::createMethodCall(kBusService, kBusPath, kBusInterface, "Raise");
    // Waits at most two seconds, and the answer is not looked at: this start counts as the second
    // one either way.
    bus.call(raise, QDBus::Block, 2000);
    return Outcome::AlreadyRunning;
}

bool InstanceGuard::AcquireLockFile() {
    QString dir = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    if (dir.isEmpty())
        dir = QDir::tempPath();
    const QByteArray path = (dir + "/Kestrelix.lock").toLocal8Bit();
    // The descriptor stays open for as long as the guard is held. O_CLOEXEC keeps programs started
    // from here from inheriting it and holding the lock after this process ends.
    m_lockFd = open(path.constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (m_lockFd < 0)
        return true; // no guard can be had: rather run than refuse to start
    // LOCK_NB makes a held lock fail at once instead of waiting. The kernel drops the lock when
    // its holder dies, so a leftover file does not block the next start.
    if (flock(m_lockFd, LOCK_EX | LOCK_NB) != 0) {
        close(m_lockFd);
        m_lockFd = -1;
        return false;
    }
    return true;
}

} // namespace kx
