// kestrelix --probe: runs the keyboard's connect sequence on every claimed
// command collection and prints what the device reported.
#pragma once

#include "device/access/device_identity.h"
#include "platform/hid/hid_backend.h"

#include <iosfwd>
#include <vector>

namespace kx {

struct ClaimedEntry {
    int index; // in the known-device list
    DeviceIdentity identity;
};

// Per device: "entry", "link", "info", "defaults" and "leds" lines (bytes in hex)
// on `out`. 0 when every command answered 1, else 1 with the failing command
// and its result on `err`; also 1 when no command collection was claimed.
int RunProbe(const hid::HidSystem& system, const std::vector<ClaimedEntry>& claimed,
             std::ostream& out, std::ostream& err);

} // namespace kx
