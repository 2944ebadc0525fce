#include "device/model/keyboard/keyboard_record.h"

namespace kx::model {
namespace {

constexpr std::uint8_t kMusicRhythmValue = 29;
constexpr std::uint8_t kMusicColorValue = 30;
constexpr std::uint8_t kTopSpeed = 4;
constexpr std::uint8_t kTopLevel = 4;         // brightness 0..4
constexpr std::uint16_t kReportRateCodes = 7; // the panel's options 0..6

} // namespace

std::uint16_t SleepIndexFromSeconds(std::uint16_t seconds) {
    for (std::size_t i = 0; i + 1 < kSleepSeconds.size(); ++i)
        if (kSleepSeconds[i] == seconds)
            return static_cast<std::uint16_t>(i);
    return kSleepSeconds.size() - 1;
}

RecordReading ReadRecord(const KeyboardRecord& rec, const std::vector<LightModeEntry>& modes,
                         const LightSetting& currentLight,
                         const KeyboardSystemSettings& currentSystem) {
    using namespace record;
    RecordReading r;
    r.profileIndex = rec[kIndex];
    r.modeKept = rec[kMode] == kProgramDrivenMode;
    r.light = currentLight;
    if (!r.modeKept)
        r.light.mode = static_cast<std::uint8_t>(ModeIndexFromValue(modes, rec[kMode]));
    // A byte outside what it can mean is treated as absent: the current value stays.
    if (rec[kBrightness] <= kTopLevel)
        r.light.brightness = rec[kBrightness];
    if (rec[kSpeed] <= kTopSpeed)
        r.light.speed = static_cast<std::uint8_t>(kTopSpeed - rec[kSpeed]);
    if (rec[kDirection] <= 1)
        r.light.direction = rec[kDirection];
    if (rec[kMulticolor] <= 1)
        r.light.multicolor = rec[kMulticolor];
    r.light.red = rec[kRed];
    r.light.green = rec[kGreen];
    r.light.blue = rec[kBlue];
    r.light.zzccMode = rec[kSecondMode];
    r.light.customGroup = rec[kCustomGroup];

    r.system = currentSystem;
    r.system.sleep =
        SleepIndexFromSeconds(static_cast<std::uint16_t>(rec[kSleepLow] | rec[kSleepHigh] << 8));
    r.system.key6Flag = rec[kKey6];
    r.system.winFlag = rec[kWinLock];
    r.system.wFlag = rec[kWFlag];
    r.system.pollingRate = rec[kPollingRate];
    r.system.pollingRate24G = rec[kPollingRate24G];
    return r;
}

void WriteRecord(KeyboardRecord& rec, std::uint8_t byte0, const LightSetting& light,
                 const std::vector<LightModeEntry>& modes, const KeyboardSystemSettings& system) {
    using namespace record;
    rec[kIndex] = byte0;
    if (const auto value = ModeValueAt(modes, light.mode)) {
        const bool music = *value == kMusicRhythmValue || *value == kMusicColorValue;
        rec[kMode] = music ? kProgramDrivenMode : *value;
    }
    rec[kBrightness] = light.brightness;
    rec[kSpeed] = static_cast<std::uint8_t>(kTopSpeed - light.speed);
    rec[kDirection] = light.direction;
    rec[kMulticolor] = light.multicolor;
    rec[kRed] = light.red;
    rec[kGreen] = light.green;
    rec[kBlue] = light.blue;
    rec[kAlwaysZero] = 0;
    rec[kSecondMode] = light.zzccMode;
    rec[kWinLock] = static_cast<std::uint8_t>(system.winFlag);
    if (system.sleep < kSleepSeconds.size()) {
        rec[kSleepLow] = static_cast<std::uint8_t>(kSleepSeconds[system.sleep]);
        rec[kSleepHigh] = static_cast<std::uint8_t>(kSleepSeconds[system.sleep] >> 8);
    }
    rec[kCustomGroup] = light.customGroup;
    rec[kKey6] = static_cast<std::uint8_t>(system.key6Flag);
    // A rate code the keyboard does not know leaves the one it has.
    if (system.pollingRate < kReportRateCodes)
        rec[kPollingRate] = static_cast<std::uint8_t>(system.pollingRate);
    if (system.pollingRate24G < kReportRateCodes)
        rec[kPollingRate24G] = static_cast<std::uint8_t>(system.pollingRate24G);
    rec[kWFlag] = static_cast<std::uint8_t>(system.wFlag);
}

} // namespace kx::model
