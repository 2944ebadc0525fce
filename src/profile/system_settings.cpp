/*
 * Moves system options between a device entry's JSON and plain records. A table per section pairs
 * each stored key with a record member, and the same table drives both reading and writing, so the
 * two directions cannot drift apart. The FromEntry functions fill a fresh record, and the ToEntry
 * functions write one back into the entry they are given. Keyboard and mouse share the section
 * name "SystemStages" with different keys, so the caller has to choose the pair that fits the
 * device.
 */
#include "profile/system_settings.h"

#include "profile/field_table.h"

#include <array>

namespace kx {

namespace {

using json::Field;

// A new option needs a row here, a member in the record and a higher array count; more rows than
// the count do not compile.
constexpr std::array<Field<KeyboardSystemSettings>, 9> kKeyboardFields{{
    {"Repeat", &KeyboardSystemSettings::repeat},
    {"RepeatDelay", &KeyboardSystemSettings::repeatDelay},
    {"Key6Flag", &KeyboardSystemSettings::key6Flag},
    {"PollingRate", &KeyboardSystemSettings::pollingRate},
    {"PollingRate24G", &KeyboardSystemSettings::pollingRate24G},
    {"WFlag", &KeyboardSystemSettings::wFlag},
    {"WinFlag", &KeyboardSystemSettings::winFlag},
    {"Sleep", &KeyboardSystemSettings::sleep},
    {"CloseApp", &KeyboardSystemSettings::closeApp},
}};

// The misspelt keys are those of the stored files.
constexpr std::array<Field<MouseSystemSettings>, 5> kMousePointerFields{{
    {"DoubleClickTime", &MouseSystemSettings::doubleClickTime},
    {"MouseSpeed", &MouseSystemSettings::mouseSpeed},
    {"PointerPrecision", &MouseSystemSettings::pointerPrecision},
    {"ScorllPage", &MouseSystemSettings::scrollPage},
    {"WheelScorlllinse", &MouseSystemSettings::wheelScrollLines},
}};

// The report-rate stage sits in its own section beside "SystemStages".
constexpr std::array<Field<MouseSystemSettings>, 1> kMouseReportFields{{
    {"StageActive", &MouseSystemSettings::reportRateStage},
}};

// Spellings such as "CustomEqSeletIndex" and "MicMoniterValue" differ from the member names and
// must stay: a corrected key would no longer match the one in stored profiles.
constexpr std::array<Field<HeadsetSystemSettings>, 8> kHeadsetFields{{
    {"MagicEnable", &HeadsetSystemSettings::magicEnable},
    {"MagicType", &HeadsetSystemSettings::magicType},
    {"EqType", &HeadsetSystemSettings::eqType},
    {"CustomEqSeletIndex", &HeadsetSystemSettings::customEqSelectIndex},
    {"MicInSelect", &HeadsetSystemSettings::micInSelect},
    {"MicInValue", &HeadsetSystemSettings::micInValue},
    {"MicMoniterSelect", &HeadsetSystemSettings::micMonitorSelect},
    {"MicMoniterValue", &HeadsetSystemSettings::micMonitorValue},
}};

} // namespace

KeyboardSystemSettings KeyboardSettingsFromEntry(const Json::Value& entry) {
    // The members start at zero, so an option that ReadFields leaves untouched is zero in the
    // result.
    KeyboardSystemSettings settings;
    json::ReadFields<KeyboardSystemSettings>(json::Member(entry, "SystemStages"), settings,
                                             kKeyboardFields);
    return settings;
}

void KeyboardSettingsToEntry(const KeyboardSystemSettings& settings, Json::Value& entry) {
    // MemberRef gives access to the section inside the entry itself, so the caller's document is
    // changed directly.
    json::WriteFields<KeyboardSystemSettings>(json::MemberRef(entry, "SystemStages"), settings,
                                              kKeyboardFields);
}

MouseSystemSettings MouseSettingsFromEntry(const Json::Value& entry) {
    MouseSystemSettings settings;
    json::ReadFields<MouseSystemSettings>(json::Member(entry, "SystemStages"), settings,
                                          kMousePointerFields);
    // The second pass fills only reportRateStage, which the pointer table does not contain, so
    // neither pass overwrites the other's values.
    json::ReadFields<MouseSystemSettings>(json::Member(entry, "ReportStages"), settings,
                                          kMouseReportFields);
    return settings;
}

void MouseSettingsToEntry(const MouseSystemSettings& settings, Json::Value& entry) {
    json::WriteFields<MouseSystemSettings>(json::MemberRef(entry, "SystemStages"), settings,
                                           kMousePointerFields);
    // Both sections have to be written; leaving this one out would lose a changed report rate
    // while the pointer options were kept.
    json::WriteFields<MouseSystemSettings>(json::MemberRef(entry, "ReportStages"), settings,
                                           kMouseReportFields);
}

HeadsetSystemSettings HeadsetSettingsFromEntry(const Json::Value& entry) {
    HeadsetSystemSettings settings;
    json::ReadFields<HeadsetSystemSettings>(json::Member(entry, "SystemSetStages"), settings,
                                            kHeadsetFields);
    return settings;
}

void HeadsetSettingsToEntry(const HeadsetSystemSettings& settings, Json::Value& entry) {
    json::WriteFields<HeadsetSystemSettings>(json::MemberRef(entry, "SystemSetStages"), settings,
                                             kHeadsetFields);
}

} // namespace kx
