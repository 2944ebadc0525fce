// Where other programs of the session find the running Kestrelix: its name,
// its object, and the device API's objects and errors.
#pragma once

namespace kx {

inline constexpr const char* kBusService = "org.kestrelix.Kestrelix";
inline constexpr const char* kBusPath = "/org/kestrelix/Kestrelix";
inline constexpr const char* kBusInterface = "org.kestrelix.Kestrelix";
inline constexpr const char* kDevicesPath = "/org/kestrelix/Kestrelix/devices";
inline constexpr const char* kDevicesInterface = "org.kestrelix.Kestrelix.Devices";
inline constexpr const char* kDeviceInterface = "org.kestrelix.Kestrelix.Device";
inline constexpr const char* kRulesPath = "/org/kestrelix/Kestrelix/rules";
inline constexpr const char* kRulesInterface = "org.kestrelix.Kestrelix.Rules";
inline constexpr const char* kErrorPrefix = "org.kestrelix.Kestrelix.Error.";
inline constexpr const char* kPropertiesInterface = "org.freedesktop.DBus.Properties";

} // namespace kx
