#include "device/model/sync/light_sync_effect.h"

#include "device/access/device_identity.h"
#include "device/model/base/counter_step.h"

#include <array>

namespace kx::model {
namespace {

// One row per family: its light mode of breathing, static, flash, spectrum
// and off. The table serves both directions.
struct FamilyModes {
    std::uint32_t deviceType;
    std::array<std::uint8_t, kSyncEffectCount> modes;
};

constexpr FamilyModes kFamilyModes[] = {
    {kTypeKeyboard, {3, 18, 23, 2, 20}},
    {kTypeMouse, {2, 3, 4, 1, 10}},
    {kTypeMousePad, {2, 3, 4, 1, 8}},
    {kTypeHeadset, {2, 3, 4, 1, 8}},
};

constexpr std::array<int, 5> kStepTicks = {8, 6, 4, 2, 1};

constexpr std::uint8_t kBreathLimit = 128;
constexpr std::uint8_t kHueLimit = 192;
constexpr std::uint8_t kBreathColorAdvance = 16;
constexpr std::uint8_t kFlashColorAdvance = 14;
// Multicolour breathing takes the next colour at the dark end of the curve.
constexpr std::uint8_t kBreathNewColorBelow = 2;

const FamilyModes* RowOf(std::uint32_t deviceType) {
    for (const FamilyModes& row : kFamilyModes)
        if (row.deviceType == deviceType)
            return &row;
    return nullptr;
}

PerKeyColor ColorOf(Rgb rgb, std::uint8_t alpha) {
    return {rgb.red, rgb.green, rgb.blue, alpha};
}

Rgb OwnColor(const SyncLightSetting& s) {
    return {s.red, s.green, s.blue};
}

PerKeyColor BreathingStep(SyncLightSetting& s, std::uint8_t b) {
    s.breathPosition = Step(s.direction, kBreathLimit, s.breathPosition);
    if (s.multicolor && s.breathPosition < kBreathNewColorBelow)
        s.breathColorIndex = Step(1, kHueLimit, s.breathColorIndex, kBreathColorAdvance);
    const Rgb rgb = s.multicolor ? WheelColor(s.breathColorIndex) : OwnColor(s);
    return ColorOf(rgb, static_cast<std::uint8_t>(b * BreathLevel(s.breathPosition) / 256));
}

PerKeyColor FlashStep(SyncLightSetting& s, std::uint8_t b, std::uint64_t nowMs) {
    if (nowMs - s.lastBlinkMs >= FlashPeriodMs(s.speed)) {
        s.blinkOn = !s.blinkOn;
        s.lastBlinkMs = nowMs;
        const int next = s.flashColorIndex + kFlashColorAdvance;
        s.flashColorIndex = next >= kHueLimit ? 0 : static_cast<std::uint8_t>(next);
    }
    if (!s.blinkOn)
        return {};
    return ColorOf(s.multicolor ? WheelColor(s.flashColorIndex) : OwnColor(s), b);
}

PerKeyColor SpectrumStep(SyncLightSetting& s, std::uint8_t b) {
    s.spectrumPosition = Step(1, kHueLimit, s.spectrumPosition);
    return ColorOf(WheelColor(s.spectrumPosition), b);
}

} // namespace

std::optional<SyncEffect> SyncEffectOfMode(std::uint32_t deviceType, std::uint8_t mode) {
    if (const FamilyModes* row = RowOf(deviceType))
        for (std::size_t e = 0; e < kSyncEffectCount; ++e)
            if (row->modes[e] == mode)
                return static_cast<SyncEffect>(e);
    return std::nullopt;
}

std::optional<std::uint8_t> SyncModeOfEffect(std::uint32_t deviceType, SyncEffect effect) {
    const FamilyModes* row = RowOf(deviceType);
    const auto e = static_cast<std::size_t>(effect);
    if (!row || e >= kSyncEffectCount)
        return std::nullopt;
    return row->modes[e];
}

void TakeSyncValues(SyncLightSetting& shared, const LightSetting& light) {
    shared.brightness = light.brightness;
    shared.speed = light.speed;
    shared.direction = light.direction;
    shared.multicolor = light.multicolor;
    shared.red = light.red;
    shared.green = light.green;
    shared.blue = light.blue;
}

std::optional<LightSetting> ImposedLightSetting(std::uint32_t deviceType, LightSetting own,
                                                const SyncLightSetting& shared) {
    const std::optional<std::uint8_t> mode = SyncModeOfEffect(deviceType, shared.effect);
    if (!mode)
        return std::nullopt;
    own.mode = *mode;
    own.brightness = shared.brightness;
    own.speed = shared.speed;
    own.direction = shared.direction;
    own.multicolor = shared.multicolor;
    own.red = shared.red;
    own.green = shared.green;
    own.blue = shared.blue;
    return own;
}

PerKeyColor SyncStepColor(SyncLightSetting& shared, std::uint64_t nowMs) {
    const std::uint8_t b = BrightnessAlpha(shared.brightness);
    switch (shared.effect) {
    case SyncEffect::Breathing:
        return BreathingStep(shared, b);
    case SyncEffect::Static:
        return ColorOf(OwnColor(shared), b);
    case SyncEffect::Flash:
        return FlashStep(shared, b, nowMs);
    case SyncEffect::Spectrum:
        return SpectrumStep(shared, b);
    case SyncEffect::Off:
        break;
    }
    return {};
}

int SyncStepTicks(std::uint8_t speed) {
    return speed < kStepTicks.size() ? kStepTicks[speed] : kStepTicks[0];
}

bool SyncPacer::Due(std::uint64_t nowMs, std::uint8_t speed) {
    if (nowMs > m_lastTickMs) {
        const std::uint64_t ticks = (nowMs - m_lastTickMs) / kSyncTickMs;
        m_lastTickMs += ticks * kSyncTickMs;
        m_ticks += static_cast<int>(std::min<std::uint64_t>(ticks, kStepTicks[0]));
    }
    if (m_ticks < SyncStepTicks(speed))
        return false;
    m_ticks = 0;
    return true;
}

std::uint64_t SyncPacer::NextDueMs(std::uint8_t speed) const {
    const int left = std::max(1, SyncStepTicks(speed) - m_ticks);
    return m_lastTickMs + static_cast<std::uint64_t>(left) * kSyncTickMs;
}

} // namespace kx::model
