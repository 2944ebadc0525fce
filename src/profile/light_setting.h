// Lighting records of a profile: the overall light setting ("LightInfo"), the
// per-lamp overlays ("LightList"), the music colours ("AudioLightInfo"), the
// per-key colours of the keyboard and the steps of a custom light effect.
#pragma once

#include <json/json.h>

#include <cstdint>
#include <vector>

namespace kx {

// 14 bytes, the layout the device code copies into its records.
struct LightSetting {
    std::uint8_t mode = 0;
    std::uint8_t brightness = 0;
    std::uint8_t speed = 0;
    std::uint8_t direction = 0;
    std::uint8_t multicolor = 0;
    std::uint8_t red = 0;
    std::uint8_t green = 0;
    std::uint8_t blue = 0;
    std::uint8_t spare[2] = {0, 0};
    std::uint8_t valid = 0; // a "LightList" element was present
    std::uint8_t zzccMode = 0;
    std::uint8_t customGroup = 0;
    std::uint8_t oldMode = 0;
    bool operator==(const LightSetting&) const = default;
};
static_assert(sizeof(LightSetting) == 14);

struct AudioLightSetting {
    std::uint8_t audioMode = 0;
    std::uint8_t bkRed = 0;
    std::uint8_t bkGreen = 0;
    std::uint8_t bkBlue = 0;
    std::uint8_t fgRed = 0;
    std::uint8_t fgGreen = 0;
    std::uint8_t fgBlue = 0;
    std::uint8_t sevenColor = 0;
    std::uint8_t colorType = 0;
    bool operator==(const AudioLightSetting&) const = default;
};

struct PerKeyColor {
    std::uint8_t red = 0;
    std::uint8_t green = 0;
    std::uint8_t blue = 0;
    std::uint8_t alpha = 0;
    bool operator==(const PerKeyColor&) const = default;
};

struct LightEffectStep {
    std::uint8_t mode = 0;
    std::uint8_t brightness = 0;
    std::uint8_t speed = 0;
    std::uint8_t direction = 0;
    std::uint8_t multicolor = 0;
    std::uint8_t red = 0;
    std::uint8_t green = 0;
    std::uint8_t blue = 0;
    std::uint8_t spare[8] = {};
    std::int32_t time = 0;   // milliseconds the step lasts
    std::int32_t repeat = 0; // "Cyle"
    bool operator==(const LightEffectStep&) const = default;
};

// "LightInfo" object <-> record. The valid flag and spare bytes read as 0.
LightSetting LightInfoFromJson(const Json::Value& object);
void LightInfoToJson(const LightSetting& setting, Json::Value& object);

// One "LightList" element; an element that is not an object gives an all-zero
// entry with valid 0.
LightSetting LightListEntryFromJson(const Json::Value& element);
std::vector<LightSetting> LightListFromJson(const Json::Value& array);

AudioLightSetting AudioLightFromJson(const Json::Value& object);
void AudioLightToJson(const AudioLightSetting& setting, Json::Value& object);

PerKeyColor PerKeyColorFromJson(const Json::Value& object);
Json::Value PerKeyColorToJson(const PerKeyColor& color);

// The "LEDEffectList" of an effect file's root, one step per element.
std::vector<LightEffectStep> LightEffectStepsFromJson(const Json::Value& root);

} // namespace kx
