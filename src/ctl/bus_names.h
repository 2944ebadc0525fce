// Where kestrelixctl finds the running program and its device objects.
#pragma once

#include "app/instance_guard.h"

namespace kx::ctl {

inline constexpr const char* kDevicesPath = "/org/kestrelix/Kestrelix/devices";
inline constexpr const char* kDevicesInterface = "org.kestrelix.Kestrelix.Devices";
inline constexpr const char* kDeviceInterface = "org.kestrelix.Kestrelix.Device";
inline constexpr const char* kPropertiesInterface = "org.freedesktop.DBus.Properties";

} // namespace kx::ctl
