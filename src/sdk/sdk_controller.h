// One device as an SDK client sees it (a controller: its modes, zones, LEDs
// and colours) and its controller-data block for a given protocol version.
#pragma once

#include "sdk/sdk_protocol.h"

#include <cstdint>
#include <string>
#include <vector>

namespace kx::sdk {

struct Zone {
    std::string name;
    ZoneType type = ZoneType::Linear;
    std::uint32_t ledCount = 0;
    // Matrix zones: height × width cells, row by row, each an LED index of
    // the zone or kNoLed.
    std::uint32_t height = 0;
    std::uint32_t width = 0;
    std::vector<std::uint32_t> matrix;
    bool operator==(const Zone&) const = default;
};

struct Led {
    std::string name;
    std::uint32_t value = 0;
    bool operator==(const Led&) const = default;
};

struct Controller {
    DeviceType type = DeviceType::Keyboard;
    std::string name;
    std::string vendor;
    std::string description;
    std::string version;
    std::string serial;
    std::string location;
    std::int32_t activeMode = 0;
    std::vector<ModeData> modes;
    std::vector<Zone> zones;
    std::vector<Led> leds;
    std::vector<Rgb> colours; // one per LED
    bool operator==(const Controller&) const = default;
};

// The controller-data block, its leading size included.
std::vector<std::uint8_t> EncodeController(const Controller& c, std::uint32_t version);

} // namespace kx::sdk
