// The HID backends the program runs with: hidraw always, the virtual bus when
// KESTRELIX_VHID_DIR is set or a bus folder is given (the demo's private bus).
#pragma once

#include "platform/hid/hid_backend.h"

#include <memory>
#include <string>

namespace kx::hid {

std::unique_ptr<HidSystem> MakeDefaultHidSystem(const std::string& forcedBusDir = {});

} // namespace kx::hid
