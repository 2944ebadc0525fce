#include "device/model/mousepad/mousepad_record.h"

#include <algorithm>

namespace kx::model {

using namespace proto::pad;

namespace {

constexpr std::uint8_t kTopLevel = 4;

std::uint8_t Flip(std::uint8_t speed) {
    return static_cast<std::uint8_t>(kTopLevel - speed); // wraps like the device's byte
}

} // namespace

PadRecord PadRecordFromDevice(std::span<const std::uint8_t> read, std::uint8_t profile,
                              const std::vector<LightModeEntry>& modes) {
    PadRecord r;
    std::copy_n(read.begin(), std::min(read.size(), proto::pad::kRecordSize), r.bytes.begin());
    r.bytes[rec::kIndex] = profile;
    const std::uint8_t value = r.bytes[rec::kMode];
    const auto match = std::find_if(modes.begin(), modes.end(), [value](const LightModeEntry& m) {
        return static_cast<std::uint8_t>(m.value) == value;
    });
    r.modeRaw = match == modes.end();
    if (!r.modeRaw)
        r.bytes[rec::kMode] = static_cast<std::uint8_t>(match - modes.begin());
    r.bytes[rec::kSpeed] = Flip(r.bytes[rec::kSpeed]);
    return r;
}

Record PadRecordToDevice(const PadRecord& record, const std::vector<LightModeEntry>& modes) {
    Record out = record.bytes;
    if (!record.modeRaw)
        out[rec::kMode] = ModeValueAt(modes, record.bytes[rec::kMode]).value_or(out[rec::kMode]);
    out[rec::kSpeed] = Flip(record.bytes[rec::kSpeed]);
    return out;
}

void TakeLightIntoRecord(PadRecord& record, const LightSetting& light) {
    record.modeRaw = false;
    record.bytes[rec::kMode] = light.mode;
    record.bytes[rec::kBrightness] = light.brightness;
    record.bytes[rec::kSpeed] = light.speed;
    record.bytes[rec::kMulticolor] = light.multicolor;
    record.bytes[rec::kRed] = light.red;
    record.bytes[rec::kGreen] = light.green;
    record.bytes[rec::kBlue] = light.blue;
}

} // namespace kx::model
