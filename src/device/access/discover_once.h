// One discovery pass run to its end, for the command-line modes.
#pragma once

#include "device/access/device_identity.h"
#include "platform/hid/hid_backend.h"

#include <utility>
#include <vector>

namespace kx {

// The claimed known-device entries after the first pass, in list order, as
// (entry index, identity).
std::vector<std::pair<int, DeviceIdentity>> DiscoverOnce(const hid::HidSystem& system);

} // namespace kx
