// The emulated mouse pad's memory: no keys, an information block announcing
// its 15 lamps, four onboard profile records of 21 bytes at profile × 64, and
// a power block whose byte 5 names the phone on its charging surface. Its
// onboard profile button sends the refresh event 0x401. The pad answers from
// a KeyboardCore built on this model.
#pragma once

#include "firmware/keyboard/keyboard_core.h"

namespace kx::emu {

const CoreModel& MousePadModel();

} // namespace kx::emu
