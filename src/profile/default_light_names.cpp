/*
 * Reads the light mode and area names of one device kind from JSON and converts between a mode's
 * place in the list and the byte the device uses for it.
 */
#include "profile/default_light_names.h"

#include "profile/json_helpers.h"

namespace kx {

bool LoadLightNames(const Json::Value& root, int kind, LightNameLists& lists) {
    const Json::Value& modes = json::Element(json::Member(root, "DefaultLightName"), kind);
    // A missing array leaves the caller's list as it was, so names set beforehand serve as
    // defaults. The areas below work the same way, but only the modes decide the result.
    if (modes.isArray()) {
        lists.modes.clear();
        for (const Json::Value& element : modes) {
            lists.modes.push_back({json::ToString(json::Member(element, "LightName")),
                                   json::ToBool(json::Member(element, "visible")),
                                   static_cast<std::int32_t>(json::IntMember(element, "value"))});
        }
    }
    const Json::Value& areas = json::Element(json::Member(root, "AreaLightName"), kind);
    if (areas.isArray()) {
        lists.areas.clear();
        for (const Json::Value& element : areas) {
            lists.areas.push_back(json::ToString(json::Member(element, "LightName")));
        }
    }
    return modes.isArray();
}

bool LoadLightNames(const std::filesystem::path& file, int kind, LightNameLists& lists) {
    return LoadLightNames(json::ParseJsonFile(file), kind, lists);
}

int ModeIndexFromValue(const std::vector<LightModeEntry>& modes, std::uint8_t deviceValue) {
    for (std::size_t i = 0; i < modes.size(); ++i) {
        // Compares the low byte only, so a value of 261 matches device value 5; the first match
        // wins.
        if (static_cast<std::uint8_t>(modes[i].value) == deviceValue) {
            return static_cast<int>(i);
        }
    }
    // An unknown value is returned as the index itself and may lie past the end; ModeValueAt
    // answers such an index with nullopt.
    return deviceValue;
}

std::optional<std::uint8_t> ModeValueAt(const std::vector<LightModeEntry>& modes, int index) {
    if (index < 0 || static_cast<std::size_t>(index) >= modes.size()) {
        return std::nullopt;
    }
    return static_cast<std::uint8_t>(modes[static_cast<std::size_t>(index)].value);
}

} // namespace kx
