// Profile data of the keyboard: the system options and the per-key colour
// groups ("CustomLightMode") beside the common sections.
#pragma once

#include "profile/basic_profile_data.h"
#include "profile/system_settings.h"

namespace kx {

// Bounds of the per-key colour groups: the group number is a byte on the
// device and a group holds at most one colour per LED of a 512-byte table.
inline constexpr int kMaxColorGroups = 256;
inline constexpr int kMaxGroupColors = 512;

class CKeyboardProfiledata : public CBasicProfiledata {
public:
    KeyboardSystemSettings ReadSystemSettings();
    void WriteSystemSettings(const KeyboardSystemSettings& settings);

    // Colours 0..count-1 of a group. Missing positions (or a missing group) are
    // written into the document as zero colours and read as zero. A group or
    // count outside the bounds gives nothing and leaves the document alone.
    std::vector<PerKeyColor> ReadProfileColors(int group, int count);
    // Stores the colours as positions 0..size-1 of the group; false when out of bounds.
    bool WriteProfileColors(const std::vector<PerKeyColor>& colors, int group);

    std::int32_t ReadColorGroupIndex();
    void WriteColorGroupIndex(std::int32_t group);

private:
    KeyboardSystemSettings system_;
    std::vector<PerKeyColor> colors_;
    std::int32_t groupIndex_ = 0;
};

} // namespace kx
