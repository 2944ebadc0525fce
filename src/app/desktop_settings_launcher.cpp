/*
 * Turns the current desktop's name into a settings command by walking a fixed table, then starts
 * it. Finding and starting are separate steps, so a command can be looked up without opening
 * anything. A desktop without a row and a program that is not installed end the same way, with no
 * command.
 */
#include "app/desktop_settings_launcher.h"

#include "platform/debug_out.h"

#include <QProcess>
#include <QStandardPaths>

namespace kx {
namespace {

struct SettingsProgram {
    const char* desktop; // as XDG_CURRENT_DESKTOP names it
    const char* program;
    const char* keyboard; // argument opening the keyboard page
    const char* mouse;
};

// Per desktop, in order of preference (newer releases first).
constexpr SettingsProgram kPrograms[] = {
    {"GNOME", "gnome-control-center", "keyboard", "mouse"},
    {"KDE", "systemsettings", "kcm_keyboard", "kcm_mouse"},
    {"KDE", "systemsettings5", "kcm_keyboard", "kcm_mouse"},
    {"KDE", "kcmshell6", "kcm_keyboard", "kcm_mouse"},
    {"KDE", "kcmshell5", "kcm_keyboard", "kcm_mouse"},
};

} // namespace

std::optional<DesktopSettingsCommand> FindDeviceSettings(DeviceSettingsPage page,
                                                         const QString& currentDesktop) {
    // The variable may list several names: "ubuntu:GNOME" finds no row for "ubuntu" and goes on to
    // the GNOME one.
    const QStringList desktops = currentDesktop.split(u':', Qt::SkipEmptyParts);
    for (const QString& desktop : desktops) {
        for (const SettingsProgram& p : kPrograms) {
            if (desktop.compare(QLatin1String(p.desktop), Qt::CaseInsensitive) != 0)
                continue;
            const QString path = QStandardPaths::findExecutable(QString::fromLatin1(p.program));
            // A missing program only moves on to the next row, so a KDE system with just kcmshell5
            // gets there after three misses.
            if (path.isEmpty())
                continue;
            return DesktopSettingsCommand{
                path,
                {QString::fromLatin1(page == DeviceSettingsPage::Keyboard ? p.keyboard : p.mouse)}};
        }
    }
    return std::nullopt;
}

std::optional<DesktopSettingsCommand> FindDeviceSettings(DeviceSettingsPage page) {
    return FindDeviceSettings(page, qEnvironmentVariable("XDG_CURRENT_DESKTOP"));
}

bool OpenDeviceSettings(DeviceSettingsPage page) {
    const auto command = FindDeviceSettings(page);
    // Finding nothing is not logged, unlike a program that was found but did not start.
    if (!command)
        return false;
    // Detached and without a shell: it outlives us and nothing is interpreted.
    if (QProcess::startDetached(command->program, command->arguments))
        return true;
    DebugOut::Line("cannot start " + command->program.toStdString());
    return false;
}

} // namespace kx
