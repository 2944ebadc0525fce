/*
 * Subscribes to logind's sleep signal when constructed and hands its argument unchanged to the
 * callback.
 */
#include "app/sleep_watcher.h"

#include <QDBusConnection>

namespace kx {

SleepWatcher::SleepWatcher(std::function<void(bool)> sleeping) : m_sleeping(std::move(sleeping)) {
    QDBusConnection system = QDBusConnection::systemBus();
    // Without a bus connection m_watching stays false, which is how a caller can tell that no
    // events will come.
    if (system.isConnected())
        m_watching = system.connect("org.freedesktop.login1", "/org/freedesktop/login1",
                                    "org.freedesktop.login1.Manager", "PrepareForSleep", this,
                                    SLOT(PrepareForSleep(bool)));
}

void SleepWatcher::PrepareForSleep(bool start) {
    if (m_sleeping)
        m_sleeping(start);
}

} // namespace kx
