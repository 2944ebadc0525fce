// The light configuration ("zenth_light.config") and its custom light effects:
// one row of entries {"LightName", "Guid"} per device kind, each Guid naming
// an effect file "<Guid>.light" beside the configuration.
#pragma once

#include "profile/light_setting.h"

#include <json/json.h>

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace kx {

inline constexpr std::string_view kLightConfigName = "zenth_light.config";
inline constexpr std::string_view kLightEffectExtension = ".light";

struct CustomEffect {
    std::string name;
    std::string guid;
};

// Entries of one row ("LightInfo"[row]); a missing row gives none.
std::vector<CustomEffect> CustomEffectsOf(const Json::Value& config, int row);

// "<folder>/<guid>.light", only for a guid of identifier form, so nothing read
// from the configuration can point outside its folder.
std::optional<std::filesystem::path> EffectFilePath(const std::filesystem::path& folder,
                                                    std::string_view guid);

// Steps of one effect file; a missing or malformed file has none.
std::vector<LightEffectStep> ReadEffectFile(const std::filesystem::path& path);

// Puts the shipped configuration and the effect files it names into a user
// folder where they are missing; files already there are left alone. False
// when something that was missing could not be copied.
bool InstallLightConfig(const std::filesystem::path& deviceFolder,
                        const std::filesystem::path& defaultDataFolder);

} // namespace kx
