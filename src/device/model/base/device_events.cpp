/*
 * Splits a keyboard's 16-bit event code into a kind and its operands: two codes match whole, the
 * others by their high byte. A code that matches nothing stays Ignored with zero operands.
 */
#include "device/model/base/device_events.h"

namespace kx::model {

DeviceEvent DecodeKeyboardEvent(std::uint16_t code) {
    DeviceEvent e;
    const std::uint16_t high = code & 0xFF00;
    const auto low = static_cast<std::uint8_t>(code);
    if (code == event::kRefresh) {
        e.kind = EventKind::Refresh;
    } else if (code == event::kReload) {
        e.kind = EventKind::Reload;
    } else if (high == event::kKeyPress || high == event::kKeyRelease) {
        e.kind = high == event::kKeyPress ? EventKind::KeyPress : EventKind::KeyRelease;
        e.slot = low;
    } else if (high == event::kProfileSwitch || high == event::kProfileSwitchMarked) {
        e.kind = EventKind::ProfileSwitch;
        // For 0x1123 this gives profile 3 and mark 2, with marked set.
        e.profile = low & 0x0F;
        e.mark = low >> 4;
        e.marked = high == event::kProfileSwitchMarked;
    }
    return e;
}

} // namespace kx::model
