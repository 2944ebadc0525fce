// The mouse's DPI scale: the DPI stages hold sensor slider positions, and the
// page shows and takes DPI. The scale comes from the information block; one
// sensor steps by 200 DPI above position 48.
#pragma once

#include "device/protocol/protocol_defs.h"

#include <array>
#include <cstdint>
#include <string_view>

namespace kx::model {

struct SensorScale {
    std::uint16_t sensor = 0;
    std::uint8_t step = 0;       // DPI per position
    std::uint16_t positions = 0; // the highest position
    std::uint16_t base = 0;      // DPI at position 0
};

SensorScale SensorScaleOf(const std::array<std::uint8_t, proto::kInfoSize>& info);

int DpiOfPosition(const SensorScale& scale, int position);
// A typed DPI as a position; below the base it is the base. The position is
// kept within the sensor's range, so a typed value beyond it is not sent.
int PositionOfDpi(const SensorScale& scale, long dpi);
// An edit's text: empty or not a number counts as the base.
int PositionOfText(const SensorScale& scale, std::string_view text);

} // namespace kx::model
