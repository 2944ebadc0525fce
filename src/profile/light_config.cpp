#include "profile/light_config.h"

#include "profile/json_helpers.h"
#include "profile/timestamp_name.h"

#include <algorithm>
#include <system_error>

namespace kx {

namespace fs = std::filesystem;

namespace {

constexpr std::size_t kMaxModeIndex = 255;

// Copies only when the target is absent; a failed read of the source counts as
// a failure only when there was something to copy.
bool CopyIfMissing(const fs::path& source, const fs::path& target) {
    std::error_code ec;
    // symlink_status does not follow a link, so a link whose target is gone still counts as
    // present and is not replaced.
    if (fs::exists(fs::symlink_status(target, ec))) {
        return true;
    }
    json::FileBytes bytes = json::ReadFileBytes(source);
    if (bytes.status != json::ReadStatus::Ok) {
        return false;
    }
    return json::WriteFileAtomic(target, bytes.bytes);
}

} // namespace

std::vector<CustomEffect> CustomEffectsOf(const Json::Value& config, int row) {
    std::vector<CustomEffect> effects;
    const Json::Value& entries = json::Element(json::Member(config, "LightInfo"), row);
    if (!entries.isArray()) {
        return effects;
    }
    for (const Json::Value& entry : entries) {
        effects.push_back({json::ToString(json::Member(entry, "LightName")),
                           json::ToString(json::Member(entry, "Guid"))});
    }
    return effects;
}

std::vector<LightModeEntry> ModeListWithEffects(const std::vector<LightModeEntry>& modes,
                                                std::size_t builtInModes,
                                                const std::vector<CustomEffect>& effects) {
    std::vector<LightModeEntry> list(modes.begin(),
                                     modes.begin() + std::min(modes.size(), builtInModes));
    list.resize(builtInModes);
    // A mode is one byte: effects beyond mode 255 cannot be chosen.
    for (std::size_t k = 0; k < effects.size() && list.size() <= kMaxModeIndex; ++k) {
        list.push_back({effects[k].name, !effects[k].name.empty(), 0});
    }
    return list;
}

std::optional<fs::path> EffectFilePath(const fs::path& folder, std::string_view guid) {
    if (!IsIdentifierName(guid)) {
        return std::nullopt;
    }
    return folder / (std::string(guid) + std::string(kLightEffectExtension));
}

std::vector<LightEffectStep> ReadEffectFile(const fs::path& path) {
    return LightEffectStepsFromJson(json::ParseJsonFile(path));
}

bool InstallLightConfig(const fs::path& deviceFolder, const fs::path& defaultDataFolder) {
    const fs::path name(kLightConfigName);
    // The names come from the shipped configuration, not from the user's copy, so an edited user
    // file does not change which effects are installed.
    bool ok = CopyIfMissing(defaultDataFolder / name, deviceFolder / name);
    // Effects are copied from every row: the same file may serve several kinds.
    const Json::Value config = json::ParseJsonFile(defaultDataFolder / name);
    const Json::Value& rows = json::Member(config, "LightInfo");
    for (Json::ArrayIndex row = 0; rows.isArray() && row < rows.size(); ++row) {
        for (const CustomEffect& effect : CustomEffectsOf(config, static_cast<int>(row))) {
            auto source = EffectFilePath(defaultDataFolder, effect.guid);
            auto target = EffectFilePath(deviceFolder, effect.guid);
            // An entry whose guid is not of identifier form is skipped and does not turn the
            // result false.
            if (source && target) {
                // The copy stands left of && so that it still runs after an earlier failure; the
                // other way round, the first failure would stop all later copies.
                ok = CopyIfMissing(*source, *target) && ok;
            }
        }
    }
    return ok;
}

} // namespace kx
