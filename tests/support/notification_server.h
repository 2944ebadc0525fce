// A notification server on a private bus for tests: a connection of its own
// owning org.freedesktop.Notifications, recording every Notify; it answers
// unless made silent.
#pragma once

#include "app/desktop_notice.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusVirtualObject>
#include <mutex>
#include <string>
#include <vector>

namespace kx::test {

// Connects to the given bus under a fixed connection name, then takes the notification path and
// service name, with Ok() telling whether all of that worked. Each incoming message goes to
// handleMessage, which stores the Notify calls, and Calls() hands a test a copy of them under the
// same mutex. The fixed name means one instance at a time in a process.
class NotificationServer : public QDBusVirtualObject {
public:
    NotificationServer(const std::string& address, bool answers)
        : m_answers(answers),
          m_bus(QDBusConnection::connectToBus(QString::fromStdString(address), kName)) {
        // The object goes up before the service name, so a client that sees the name finds
        // something behind it.
        m_ok = m_bus.isConnected() && m_bus.registerVirtualObject(kNotificationPath, this) &&
               m_bus.registerService(kNotificationService);
    }
    ~NotificationServer() override {
        m_bus.unregisterService(kNotificationService);
        m_bus.unregisterObject(kNotificationPath);
        QDBusConnection::disconnectFromBus(kName);
    }
    bool Ok() const { return m_ok; }
    std::vector<QDBusMessage> Calls() const {
        std::lock_guard lock(m_mutex);
        return m_calls;
    }
    bool handleMessage(const QDBusMessage& message, const QDBusConnection& bus) override {
        if (message.member() != QLatin1String("Notify"))
            return false;
        std::lock_guard lock(m_mutex);
        m_calls.push_back(message);
        // The id is the count so far: 1 for the first Notify, 2 for the second. When silent, the
        // call still counts as handled, so its sender gets no reply at all.
        if (m_answers)
            bus.send(message.createReply(QVariant::fromValue(uint(m_calls.size()))));
        return true;
    }
    QString introspect(const QString&) const override { return {}; }

private:
    static inline const QString kName = QStringLiteral("kx-test-notification-server");
    const bool m_answers;
    QDBusConnection m_bus;
    bool m_ok = false;
    mutable std::mutex m_mutex;
    std::vector<QDBusMessage> m_calls;
};

} // namespace kx::test
