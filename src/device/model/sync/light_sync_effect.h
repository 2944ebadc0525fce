// The shared lighting effect every synchronised device shows: the five effect
// types, which light mode of each family stands for which type, the step
// pacing, and the colour of one step. Free of devices and threads, so the
// tables and the edge cases can be tested on their own.
#pragma once

#include "device/model/base/preview_tables.h"
#include "profile/light_setting.h"

#include <cstdint>
#include <optional>

namespace kx::model {

enum class SyncEffect : std::uint8_t {
    Breathing = 0,
    Static = 1,
    Flash = 2,
    Spectrum = 3,
    Off = 4
};
inline constexpr std::size_t kSyncEffectCount = 5;

// The effect a family's light mode stands for; nothing for a mode outside the
// family's row or a device type without one.
std::optional<SyncEffect> SyncEffectOfMode(std::uint32_t deviceType, std::uint8_t mode);
// The family's light mode of an effect; nothing for a device type without a row.
std::optional<std::uint8_t> SyncModeOfEffect(std::uint32_t deviceType, SyncEffect effect);

// The process-wide shared setting: what the selected device's light setting
// gave, and each effect's own counters (switching effects keeps them).
struct SyncLightSetting {
    SyncEffect effect = SyncEffect::Breathing;
    std::uint8_t brightness = 0;
    std::uint8_t speed = 0;
    std::uint8_t direction = 0;
    std::uint8_t multicolor = 0;
    std::uint8_t red = 0;
    std::uint8_t green = 0;
    std::uint8_t blue = 0;
    std::uint8_t breathPosition = 0;
    std::uint8_t breathColorIndex = 0;
    std::uint8_t flashColorIndex = 0;
    bool blinkOn = false;
    std::uint64_t lastBlinkMs = 0;
    std::uint8_t spectrumPosition = 0;
};

// Copies brightness, speed, direction, multicolour and colour of `light`.
void TakeSyncValues(SyncLightSetting& shared, const LightSetting& light);
// `own` with the family's mode of the shared effect and the shared values;
// nothing for a device type without a row.
std::optional<LightSetting> ImposedLightSetting(std::uint32_t deviceType, LightSetting own,
                                                const SyncLightSetting& shared);

// One step of the shared effect: the colour every light of every
// synchronised device shows, advancing the effect's counters.
PerKeyColor SyncStepColor(SyncLightSetting& shared, std::uint64_t nowMs);

// Counted ticks between two steps at a speed level (a level outside 0..4 counts as 0).
int SyncStepTicks(std::uint8_t speed);

// One counted tick. The effects were paced by a tick count that advanced only
// when a coarse ~16 ms system tick moved on; on a 1 ms clock they would run
// sixteen times too fast, so the pacer counts a tick per 16 ms passed.
inline constexpr std::uint64_t kSyncTickMs = 16;

// Counts ticks on a millisecond clock and says when a step is due.
class SyncPacer {
public:
    explicit SyncPacer(std::uint64_t nowMs = 0) : m_lastTickMs(nowMs) {}
    // Counts the ticks passed since the last one; true when they reach the
    // speed's threshold, and counting starts again from 0 (ticks missed in a
    // stall are not made up).
    bool Due(std::uint64_t nowMs, std::uint8_t speed);
    // When the next step falls due at this speed, if nothing else happens.
    std::uint64_t NextDueMs(std::uint8_t speed) const;
    int Ticks() const { return m_ticks; }

private:
    std::uint64_t m_lastTickMs;
    int m_ticks = 0;
};

} // namespace kx::model
