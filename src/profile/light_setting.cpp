/*
 * Converts lighting records to and from JSON by means of constant tables that pair a key with a
 * record member. The same record type can have two tables, since "LightInfo" and "LightList" spell
 * their keys differently. Readers start from a zeroed record and pass it with a table to
 * ReadFields; writers hand the same table to WriteFields, so a key changed in a table changes for
 * both directions.
 */
#include "profile/light_setting.h"

#include "profile/field_table.h"

#include <array>

namespace kx {

namespace {

using json::Field;
using json::FieldKind;

// The valid and spare bytes of the record have no row here, so neither is read from nor written to
// "LightInfo". A new row needs the array size raised with it.
constexpr std::array<Field<LightSetting>, 11> kLightInfoFields{{
    {"SelectItem", &LightSetting::mode},
    {"Light", &LightSetting::brightness},
    {"Speed", &LightSetting::speed},
    {"Fx", &LightSetting::direction},
    {"MultiColor", &LightSetting::multicolor, FieldKind::Flag},
    {"Red", &LightSetting::red},
    {"Green", &LightSetting::green},
    {"Blue", &LightSetting::blue},
    {"ZZCCLedMode", &LightSetting::zzccMode},
    {"CustomGroup", &LightSetting::customGroup},
    {"OldLedmode", &LightSetting::oldMode},
}};

// List elements spell the colour keys in lower case and keep flags as booleans.
constexpr std::array<Field<LightSetting>, 8> kLightListFields{{
    {"LEDREGMode", &LightSetting::mode},
    {"LEDBrightness", &LightSetting::brightness},
    {"LEDSpeed", &LightSetting::speed},
    {"LEDDirection", &LightSetting::direction, FieldKind::Flag},
    {"LEDMultiColor", &LightSetting::multicolor, FieldKind::Flag},
    {"red", &LightSetting::red},
    {"green", &LightSetting::green},
    {"blue", &LightSetting::blue},
}};

// Background and foreground colours have three keys each; the last two rows are flags and go
// through the flag conversion instead of the plain number one.
constexpr std::array<Field<AudioLightSetting>, 9> kAudioLightFields{{
    {"AudioMode", &AudioLightSetting::audioMode},
    {"BkColorR", &AudioLightSetting::bkRed},
    {"BkColorG", &AudioLightSetting::bkGreen},
    {"BkColorB", &AudioLightSetting::bkBlue},
    {"FgColorR", &AudioLightSetting::fgRed},
    {"FgColorG", &AudioLightSetting::fgGreen},
    {"FgColorB", &AudioLightSetting::fgBlue},
    {"7ColorFlags", &AudioLightSetting::sevenColor, FieldKind::Flag},
    {"ColorTypeFlags", &AudioLightSetting::colorType, FieldKind::Flag},
}};

// Shared by PerKeyColorFromJson and PerKeyColorToJson, so a colour written by one is found under
// the same keys by the other.
constexpr std::array<Field<PerKeyColor>, 4> kPerKeyColorFields{{
    {"Red", &PerKeyColor::red},
    {"Green", &PerKeyColor::green},
    {"Blue", &PerKeyColor::blue},
    {"Alpha", &PerKeyColor::alpha},
}};

// Effect files keep direction and multicolour as plain integers.
constexpr std::array<Field<LightEffectStep>, 10> kEffectStepFields{{
    {"LEDREGMode", &LightEffectStep::mode},
    {"LEDBrightness", &LightEffectStep::brightness},
    {"LEDSpeed", &LightEffectStep::speed},
    {"LEDDirection", &LightEffectStep::direction},
    {"LEDMultiColor", &LightEffectStep::multicolor},
    {"red", &LightEffectStep::red},
    {"green", &LightEffectStep::green},
    {"blue", &LightEffectStep::blue},
    {"Time", &LightEffectStep::time},
    {"Cyle", &LightEffectStep::repeat},
}};

} // namespace

LightSetting LightInfoFromJson(const Json::Value& object) {
    LightSetting setting;
    json::ReadFields<LightSetting>(object, setting, kLightInfoFields);
    return setting;
}

// Fills the object the caller passes in rather than building a new one. The valid byte is not
// stored, so a record taken from a light list loses that mark here.
void LightInfoToJson(const LightSetting& setting, Json::Value& object) {
    json::WriteFields<LightSetting>(object, setting, kLightInfoFields);
}

LightSetting LightListEntryFromJson(const Json::Value& element) {
    LightSetting setting;
    if (element.isObject()) {
        json::ReadFields<LightSetting>(element, setting, kLightListFields);
        // Set for any object, even an empty one, which lets a caller tell a lamp stored with zero
        // values from a lamp with no entry.
        setting.valid = 1;
    }
    return setting;
}

std::vector<LightSetting> LightListFromJson(const Json::Value& array) {
    std::vector<LightSetting> list;
    if (!array.isArray()) {
        return list;
    }
    list.reserve(array.size());
    for (const Json::Value& element : array) {
        // Elements that are not objects still take a place, so an index in the list equals the
        // index in the array. An array of object, null, object gives three entries with valid 1,
        // 0, 1.
        list.push_back(LightListEntryFromJson(element));
    }
    return list;
}

AudioLightSetting AudioLightFromJson(const Json::Value& object) {
    AudioLightSetting setting;
    json::ReadFields<AudioLightSetting>(object, setting, kAudioLightFields);
    return setting;
}

void AudioLightToJson(const AudioLightSetting& setting, Json::Value& object) {
    json::WriteFields<AudioLightSetting>(object, setting, kAudioLightFields);
}

PerKeyColor PerKeyColorFromJson(const Json::Value& object) {
    PerKeyColor color;
    json::ReadFields<PerKeyColor>(object, color, kPerKeyColorFields);
    return color;
}

Json::Value PerKeyColorToJson(const PerKeyColor& color) {
    // Starts from an empty object, so assigning the result over a stored colour drops whatever
    // other members that element had.
    Json::Value object(Json::objectValue);
    json::WriteFields<PerKeyColor>(object, color, kPerKeyColorFields);
    return object;
}

std::vector<LightEffectStep> LightEffectStepsFromJson(const Json::Value& root) {
    std::vector<LightEffectStep> steps;
    const Json::Value& list = json::Member(root, "LEDEffectList");
    if (!list.isArray()) {
        return steps;
    }
    steps.reserve(list.size());
    for (const Json::Value& element : list) {
        // A new record for each element, so no value of the previous step can carry over. Its
        // spare bytes have no table row and stay 0.
        LightEffectStep step;
        json::ReadFields<LightEffectStep>(element, step, kEffectStepFields);
        steps.push_back(step);
    }
    return steps;
}

} // namespace kx
