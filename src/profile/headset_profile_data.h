// Profile data of the headset: its audio options ("SystemSetStages"), the
// twelve built-in equaliser presets and the user's own presets.
#pragma once

#include "profile/basic_profile_data.h"
#include "profile/system_settings.h"

#include <string>

namespace kx {

inline constexpr int kEqBandCount = 10;
inline constexpr int kBuiltInEqPresetCount = 12;
inline constexpr int kUserEqType = 13; // the equaliser type that plays a user preset
inline constexpr int kMaxUserEqPresets = 20;

class CDi6533Profiledata : public CBasicProfiledata {
public:
    // Stored preset number of an equaliser type: the type for 1..12, preset 1
    // for any other type except the user type, which has none (-1).
    static int EqPresetNumber(int type);

    HeadsetSystemSettings ReadHeadsetSettings();
    void WriteHeadsetSettings(const HeadsetSystemSettings& settings);

    // Ten band values; a missing preset or band is written as {"value": 0} and
    // reads 0. The user type gives nothing and leaves the document alone.
    std::vector<std::int32_t> ReadEqPreset(int type);
    bool WriteEqPreset(int type, const std::vector<std::int32_t>& bands);

    // At most kMaxUserEqPresets names; writing replaces the whole list.
    std::vector<std::string> ReadCustomEqNames();
    void WriteCustomEqNames(const std::vector<std::string>& names);

    // Bands of user preset `index` (0..kMaxUserEqPresets-1), filled with zeros
    // like ReadEqPreset; an index outside the range gives nothing.
    std::vector<std::int32_t> ReadCustomEq(int index);
    bool WriteCustomEq(int index, const std::vector<std::int32_t>& bands);
    // Drops a user preset's name and bands; later presets move up.
    bool RemoveCustomEq(int index);

private:
    HeadsetSystemSettings settings_;
    std::vector<std::int32_t> bands_;
};

} // namespace kx
