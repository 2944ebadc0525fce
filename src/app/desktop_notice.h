// A notice on the desktop through the notification server of the session
// (org.freedesktop.Notifications).
#pragma once

#include <QString>

class QDBusConnection;

namespace kx {

inline constexpr const char* kNotificationService = "org.freedesktop.Notifications";
inline constexpr const char* kNotificationPath = "/org/freedesktop/Notifications";

struct DesktopNotice {
    QString appName;
    QString icon; // an icon theme name or a file
    QString summary;
    QString body;
    QString desktopEntry; // the desktop file's name without ".desktop"
};

// Hands the notice to the server owning the notification name on `bus`; no
// server is started for it and nothing waits for its answer. False when the
// bus is not connected (nothing was sent).
bool SendDesktopNotice(const QDBusConnection& bus, const DesktopNotice& notice);

} // namespace kx
