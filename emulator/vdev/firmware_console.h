// kestrelix-vdev's firmware side: installs the emulated firmware on the
// devices, prints the protocol trace, and the console commands that switch
// faults, put the receiver's keyboard to sleep and show device memory.
#pragma once

#include "console.h"

#include <iosfwd>
#include <memory>
#include <vector>

namespace kx::emu {

// Gives every device with emulated firmware its firmware; receivers relay to the
// first keyboard given, or to a keyboard of their own. Traces to `trace` when set.
void InstallFirmware(std::vector<std::unique_ptr<VirtualDevice>>& devices, std::ostream* trace);

std::vector<ConsoleCommand> FirmwareCommands();

} // namespace kx::emu
