// A script's light changes ("mode", "brightness", "speed", "direction",
// "multicolor", "color") applied to a light setting, each checked first: a
// bad member refuses the whole change.
#pragma once

#include "app/device_api_host.h"
#include "profile/default_light_names.h"
#include "profile/light_setting.h"

#include <functional>
#include <variant>
#include <vector>

namespace kx::api {

inline constexpr int kLightLevelMax = 4; // brightness and speed

// "light_mode_wave" -> "wave": the identifier scripts use for a mode.
QString ModeShortName(const std::string& key);
// The mode list as the bus describes it; `label` turns a language key into its text.
ModeList DescribeModes(const std::vector<LightModeEntry>& modes,
                       const std::function<QString(const QString&)>& label);
QString ColorText(std::uint8_t red, std::uint8_t green, std::uint8_t blue);

std::variant<LightSetting, Refusal> ApplyLightChanges(LightSetting light, const ModeList& modes,
                                                      const QVariantMap& changes);

} // namespace kx::api
