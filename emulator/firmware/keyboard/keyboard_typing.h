// Someone typing on the keyboard: key reports on its boot keyboard interface
// and its key bitmap collection, which share the USB interface (and so the
// host's pipe and node) with the command and event collections.
#pragma once

#include "virtual_device.h"

#include <chrono>

namespace kx::emu {

// Sends `keys` keystrokes (press and release, letters a to z in turn), one
// report every `pace` on the bus thread; false when the device has no key
// collections.
bool Type(VirtualDevice& device, int keys, std::chrono::milliseconds pace);

} // namespace kx::emu
