/*
 * Builds one Notify call for the session's notification server and sends it asynchronously. A true
 * result means only that the call was sent; the server's answer arrives later and ends up in the
 * debug log.
 */
#include "app/desktop_notice.h"

#include "platform/debug_out.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QStringList>
#include <QVariantMap>

namespace kx {

bool SendDesktopNotice(const QDBusConnection& bus, const DesktopNotice& notice) {
    if (!bus.isConnected()) {
        DebugOut::Line("desktop notice: no session bus");
        return false;
    }
    QDBusMessage call = QDBusMessage::createMethodCall(
        kNotificationService, kNotificationPath, kNotificationService, QStringLiteral("Notify"));
    QVariantMap hints;
    if (!notice.desktopEntry.isEmpty())
        hints.insert(QStringLiteral("desktop-entry"), notice.desktopEntry);
    // The order and types are Notify's signature: 0u must stay unsigned and replaces no earlier
    // notice, and -1 leaves the expiry time to the server.
    call << notice.appName << 0u << notice.icon << notice.summary << notice.body << QStringList()
         << hints << -1;
    // Only a server already running is asked: the bus answers at once when none is.
    call.setAutoStartService(false);
    // The application as parent frees the watcher at exit if no answer has come by then.
    auto* watcher = new QDBusPendingCallWatcher(bus.asyncCall(call), QCoreApplication::instance());
    QObject::connect(
        watcher, &QDBusPendingCallWatcher::finished, watcher, [](QDBusPendingCallWatcher* w) {
            const QDBusPendingReply<uint> reply = *w;
            DebugOut::Line(reply.isError()
                               ? "desktop notice not shown: " + reply.error().name().toStdString()
                               : "desktop notice shown");
            w->deleteLater();
        });
    return true;
}

} // namespace kx
