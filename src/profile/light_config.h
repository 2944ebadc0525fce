// The light configuration ("zenth_light.config") and its custom light effects:
// one row of entries {"LightName", "Guid"} per device kind, each Guid naming
// an effect file "<Guid>.light" beside the configuration.
#pragma once

#include "profile/default_light_names.h"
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

// A family's mode list with its custom effects: the first `builtInModes`
// modes at their own indexes (one the list lacks is held by a hidden entry,
// one beyond them is left out), then the effects, so that mode
// builtInModes + k names effect k, up to mode 255. An effect without a name
// is not shown.
std::vector<LightModeEntry> ModeListWithEffects(const std::vector<LightModeEntry>& modes,
                                                std::size_t builtInModes,
                                                const std::vector<CustomEffect>& effects);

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
