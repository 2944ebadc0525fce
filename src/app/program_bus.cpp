/*
 * Passes requests from the session bus to handlers that the main window installs, and does no work
 * on the device itself. The four game slots share one path, Game, which may answer a bus caller
 * after the slot has returned.
 */
#include "app/program_bus.h"

#include "device/access/supported_devices.h"
#include "platform/debug_out.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <memory>
#include <optional>

namespace kx {

ProgramBus::ProgramBus(QObject* parent) : QObject(parent) {}

QList<int> ProgramBus::SupportedDeviceList() {
    // Five leading numbers, then three per page: the first page's vendor id is at index 5, the
    // second's at 8.
    QList<int> out{2, 3, 0, 2, kPageCount};
    for (const DevicePageRow& row : DevicePages())
        out << row.vendorId << row.productId << row.deviceType;
    return out;
}

void ProgramBus::Raise() {
    DebugOut::Line("second start: come to the front");
    emit raiseRequested();
}

bool ProgramBus::SetLightControl(int kind, int on) {
    return onLightControl && onLightControl(kind, on);
}

QList<int> ProgramBus::SupportedDevices() {
    return SupportedDeviceList();
}

bool ProgramBus::Game(int event, int kind, int mode) {
    if (!onGameEvent)
        return false;
    if (calledFromDBus()) {
        // The reply goes out when the event's write has happened.
        setDelayedReply(true);
        // The reply and the connection are held by the callback, because the call's context is
        // gone once the slot returns.
        onGameEvent(event, kind, mode,
                    [reply = message().createReply(), bus = connection()](bool ok) mutable {
                        reply << ok;
                        bus.send(reply);
                    });
        return false; // not sent: the delayed reply answers
    }
    // A call from inside: the outcome when known at once, else accepted.
    auto outcome = std::make_shared<std::optional<bool>>();
    // Shared ownership keeps the result alive if the handler answers after this function has
    // returned.
    onGameEvent(event, kind, mode, [outcome](bool ok) { *outcome = ok; });
    return outcome->value_or(true);
}

bool ProgramBus::Game_Start(int kind, int mode) {
    return Game(kGameStart, kind, mode);
}
bool ProgramBus::Game_End(int kind, int mode) {
    return Game(kGameEnd, kind, mode);
}
bool ProgramBus::Game_Kill(int kind, int mode) {
    return Game(kGameKill, kind, mode);
}
bool ProgramBus::Game_Death(int kind, int mode) {
    return Game(kGameDeath, kind, mode);
}

void ProgramBus::OpenSettings() {
    if (onOpenSettings)
        onOpenSettings();
}

void ProgramBus::UpdaterProgress(int wParam, int lParam) {
    if (onUpdaterProgress)
        onUpdaterProgress(wParam, lParam);
}

} // namespace kx
