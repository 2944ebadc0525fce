/*
 * Reads and edits the headset's members of the active profile entry as JSON. The equaliser methods
 * turn an equaliser type or a user index into an array position, reject what has none, and pass it
 * to one pair of band helpers, so built-in and user presets share the same layout. User presets
 * are spread over two parallel arrays, names and bands, joined only by position, so whatever
 * shifts one must shift the other.
 */
#include "profile/headset_profile_data.h"

#include "profile/json_helpers.h"

#include <algorithm>

namespace kx {

namespace {

bool IsUserIndex(int index) {
    return index >= 0 && index < kMaxUserEqPresets;
}

// Reads the ten bands of one preset array, writing {"value": 0} where a band
// (or the whole preset) is missing.
std::vector<std::int32_t> ReadBands(Json::Value& presets, int number) {
    Json::Value& preset = json::ElementRef(presets, static_cast<std::size_t>(number));
    std::vector<std::int32_t> bands(kEqBandCount);
    for (std::size_t i = 0; i < bands.size(); ++i) {
        Json::Value& band = json::ElementRef(preset, i);
        // A band whose "value" has the wrong type reads as 0 but stays as stored; only a band
        // without that member is filled in.
        if (band.isObject() && band.isMember("value")) {
            bands[i] = static_cast<std::int32_t>(json::IntMember(band, "value"));
        } else {
            json::MemberRef(band, "value") = Json::Value(0);
        }
    }
    return bands;
}

void WriteBands(Json::Value& presets, int number, const std::vector<std::int32_t>& bands) {
    Json::Value& preset = json::ElementRef(presets, static_cast<std::size_t>(number));
    // Bands past the tenth are ignored, and a shorter list leaves the later stored bands alone:
    // with 4 values, elements 4 to 9 are not touched.
    std::size_t count = std::min<std::size_t>(bands.size(), kEqBandCount);
    for (std::size_t i = 0; i < count; ++i) {
        json::MemberRef(json::ElementRef(preset, i), "value") = Json::Value(bands[i]);
    }
}

void RemoveElement(Json::Value& entry, const char* key, int index) {
    // Checked through Member because entry[key] on a missing key would add a null member.
    if (!json::Member(entry, key).isArray()) {
        return;
    }
    Json::Value& array = entry[key];
    if (static_cast<Json::ArrayIndex>(index) < array.size()) {
        array.removeIndex(static_cast<Json::ArrayIndex>(index), nullptr);
    }
}

} // namespace

int CDi6533Profiledata::EqPresetNumber(int type) {
    if (type == kUserEqType) {
        return -1;
    }
    // The result is used directly as array position: type 3 is element 3, types 0 and 14 fall back
    // to element 1, and no type leads to element 0.
    return type >= 1 && type <= kBuiltInEqPresetCount ? type : 1;
}

HeadsetSystemSettings CDi6533Profiledata::ReadHeadsetSettings() {
    settings_ = HeadsetSettingsFromEntry(ActiveDocument());
    return settings_;
}

void CDi6533Profiledata::WriteHeadsetSettings(const HeadsetSystemSettings& settings) {
    settings_ = settings;
    HeadsetSettingsToEntry(settings, Active());
}

std::vector<std::int32_t> CDi6533Profiledata::ReadEqPreset(int type) {
    int number = EqPresetNumber(type);
    if (number < 0) {
        return {};
    }
    // Reading needs the writable entry, since bands that are missing get added to it.
    bands_ = ReadBands(json::MemberRef(Active(), "EQHzValueInfo"), number);
    return bands_;
}

bool CDi6533Profiledata::WriteEqPreset(int type, const std::vector<std::int32_t>& bands) {
    int number = EqPresetNumber(type);
    if (number < 0) {
        return false;
    }
    WriteBands(json::MemberRef(Active(), "EQHzValueInfo"), number, bands);
    return true;
}

std::vector<std::string> CDi6533Profiledata::ReadCustomEqNames() {
    std::vector<std::string> names;
    const Json::Value& list = json::Member(ActiveDocument(), "CustomEQNameInfo");
    for (int i = 0; list.isArray() && i < kMaxUserEqPresets && i < static_cast<int>(list.size());
         ++i) {
        // An element without a usable name still adds an empty string, so each name keeps the
        // index of its bands.
        names.push_back(json::ToString(json::Member(json::Element(list, i), "Name")));
    }
    return names;
}

void CDi6533Profiledata::WriteCustomEqNames(const std::vector<std::string>& names) {
    Json::Value list(Json::arrayValue);
    for (std::size_t i = 0; i < names.size() && i < kMaxUserEqPresets; ++i) {
        Json::Value entry(Json::objectValue);
        entry["Name"] = names[i];
        list.append(std::move(entry));
    }
    json::MemberRef(Active(), "CustomEQNameInfo") = std::move(list);
}

std::vector<std::int32_t> CDi6533Profiledata::ReadCustomEq(int index) {
    if (!IsUserIndex(index)) {
        return {};
    }
    bands_ = ReadBands(json::MemberRef(Active(), "CustomEQHzValueInfo"), index);
    return bands_;
}

bool CDi6533Profiledata::WriteCustomEq(int index, const std::vector<std::int32_t>& bands) {
    if (!IsUserIndex(index)) {
        return false;
    }
    WriteBands(json::MemberRef(Active(), "CustomEQHzValueInfo"), index, bands);
    return true;
}

bool CDi6533Profiledata::RemoveCustomEq(int index) {
    if (!IsUserIndex(index)) {
        return false;
    }
    // Both arrays lose the same position, which keeps names and bands paired. The result is true
    // even when an array was too short to hold that index.
    RemoveElement(Active(), "CustomEQNameInfo", index);
    RemoveElement(Active(), "CustomEQHzValueInfo", index);
    return true;
}

} // namespace kx
