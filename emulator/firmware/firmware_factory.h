// Chooses and builds the firmware of an emulated device model.
#pragma once

#include "firmware/device_firmware.h"
#include "firmware/keyboard/keyboard_core.h"

#include <memory>

namespace kx::emu {

// Firmware for `device`'s model, or null for a model without emulated firmware
// yet. A receiver relays to `pairedKeyboard` (the mouse's memory for a mouse
// receiver), or to a device of its own when none is given; a keyboard or mouse
// uses it as its memory when given. The
// drop-off fault unplugs `device`, which must outlive the firmware.
std::unique_ptr<DeviceFirmware> CreateFirmware(VirtualDevice& device,
                                               std::shared_ptr<KeyboardCore> pairedKeyboard = {});

// The memory a keyboard, mouse or receiver firmware answers from; null for others.
std::shared_ptr<KeyboardCore> KeyboardCoreOf(DeviceFirmware* firmware);

} // namespace kx::emu
