// The pad's 21-byte onboard profile record in the program's form and on the
// device: the mode byte is a mode index here and the mode list's value there,
// the speed byte a level here and 4 - level there. Bytes the program does not
// set (the direction, 9 to 20) go back to the device as they were read.
#pragma once

#include "device/protocol/mousepad_defs.h"
#include "profile/default_light_names.h"
#include "profile/light_setting.h"

#include <cstdint>
#include <span>
#include <vector>

namespace kx::model {

struct PadRecord {
    proto::pad::Record bytes{};
    // Byte 1 is the device's own value, which no mode of the list has: it is
    // written back as it was read, never looked up as an index.
    bool modeRaw = false;
    bool operator==(const PadRecord&) const = default;
};

// The first 21 of the bytes read from profile `profile`'s slot.
PadRecord PadRecordFromDevice(std::span<const std::uint8_t> read, std::uint8_t profile,
                              const std::vector<LightModeEntry>& modes);
// The bytes to write. A mode index the list does not hold is sent as it stands.
proto::pad::Record PadRecordToDevice(const PadRecord& record,
                                     const std::vector<LightModeEntry>& modes);
// Mode, brightness, speed, multicolour and colour of the light setting.
void TakeLightIntoRecord(PadRecord& record, const LightSetting& light);

} // namespace kx::model
