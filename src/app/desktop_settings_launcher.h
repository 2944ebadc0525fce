// The desktop's own keyboard and mouse settings ("windowdeviceset_" 0 and 1):
// the settings program of the running desktop (GNOME, KDE Plasma) opened on
// that page. Where neither is found there is nothing to open.
#pragma once

#include <QString>
#include <QStringList>
#include <optional>

namespace kx {

enum class DeviceSettingsPage { Keyboard = 0, Mouse = 1 };

struct DesktopSettingsCommand {
    QString program; // full path
    QStringList arguments;
};

// What would open `page` on the desktop named by `currentDesktop` (the
// XDG_CURRENT_DESKTOP list); nullopt when that desktop or its program is not there.
std::optional<DesktopSettingsCommand> FindDeviceSettings(DeviceSettingsPage page,
                                                         const QString& currentDesktop);
std::optional<DesktopSettingsCommand> FindDeviceSettings(DeviceSettingsPage page);

// Starts it detached; false when there is none or it would not start.
bool OpenDeviceSettings(DeviceSettingsPage page);

} // namespace kx
