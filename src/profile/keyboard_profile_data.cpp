/*
 * Keeps the keyboard's system options, per-key colours and chosen colour group in step between the
 * profile document and cached members. Reads take values from the document and refresh the cache,
 * while writes set both. The colour methods share one bounds check and one path helper, and none
 * of the methods here saves a file itself.
 */
#include "profile/keyboard_profile_data.h"

#include "profile/json_helpers.h"

namespace kx {

namespace {

// Path to a group is "CustomLightMode", "LightColorInfo", then the group number. Check the group
// with InBounds first, because the cast would turn -1 into a huge index.
Json::Value& GroupRef(Json::Value& entry, int group) {
    Json::Value& groups =
        json::MemberRef(json::MemberRef(entry, "CustomLightMode"), "LightColorInfo");
    return json::ElementRef(groups, static_cast<std::size_t>(group));
}

bool InBounds(int group, std::size_t count) {
    return group >= 0 && group < kMaxColorGroups && count <= kMaxGroupColors;
}

} // namespace

KeyboardSystemSettings CKeyboardProfiledata::ReadSystemSettings() {
    system_ = KeyboardSettingsFromEntry(ActiveDocument());
    return system_;
}

void CKeyboardProfiledata::WriteSystemSettings(const KeyboardSystemSettings& settings) {
    system_ = settings;
    KeyboardSettingsToEntry(settings, Active());
}

std::vector<PerKeyColor> CKeyboardProfiledata::ReadProfileColors(int group, int count) {
    if (count < 0 || !InBounds(group, static_cast<std::size_t>(count))) {
        return {};
    }
    std::vector<PerKeyColor> colors(static_cast<std::size_t>(count));
    Json::Value& stored = GroupRef(Active(), group);
    for (std::size_t i = 0; i < colors.size(); ++i) {
        // An element that is present but not an object is treated like a missing one. With three
        // colours stored and a count of 5, positions 3 and 4 become zero objects in the document.
        Json::Value& element = json::ElementRef(stored, i);
        if (element.isObject()) {
            colors[i] = PerKeyColorFromJson(element);
        } else {
            element = PerKeyColorToJson(PerKeyColor{});
        }
    }
    colors_ = colors;
    return colors;
}

bool CKeyboardProfiledata::WriteProfileColors(const std::vector<PerKeyColor>& colors, int group) {
    if (!InBounds(group, colors.size())) {
        return false;
    }
    Json::Value& stored = GroupRef(Active(), group);
    // Positions past the given colours keep what they held: writing 2 colours over 5 leaves
    // positions 2 to 4 stored.
    for (std::size_t i = 0; i < colors.size(); ++i) {
        json::ElementRef(stored, i) = PerKeyColorToJson(colors[i]);
    }
    colors_ = colors;
    return true;
}

std::int32_t CKeyboardProfiledata::ReadColorGroupIndex() {
    const Json::Value& section = json::Member(ActiveDocument(), "CustomLightMode");
    groupIndex_ = static_cast<std::int32_t>(json::IntMember(section, "CustomLightModeGroupIndex"));
    return groupIndex_;
}

void CKeyboardProfiledata::WriteColorGroupIndex(std::int32_t group) {
    groupIndex_ = group;
    json::MemberRef(json::MemberRef(Active(), "CustomLightMode"), "CustomLightModeGroupIndex") =
        Json::Value(group);
}

} // namespace kx
