// The emulated mouse's memory: its own button order (not the program's
// position order, so the program really has to map them), a sensor whose
// upper range steps coarser, and four onboard profile records of 71 bytes.
// The mouse and its receiver answer from a KeyboardCore built on this model,
// whose shoot memory holds the four recoil patterns.
#pragma once

#include "firmware/keyboard/keyboard_core.h"

namespace kx::emu {

inline constexpr uint16_t kMouseSensor = 0x3325;
inline constexpr uint8_t kMouseDpiStep = 100;
inline constexpr uint16_t kMouseDpiPositions = 100;
inline constexpr uint16_t kMouseDpiBase = 100;

const KeyboardLayout& MouseLayout();
const CoreModel& MouseModel();

} // namespace kx::emu
