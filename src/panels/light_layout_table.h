// The lighting panel's look for each (device type, light mode): which groups
// of controls are shown and enabled, the direction texts and the colour tab
// page. Computed from data tables; the panel applies the result.
#pragma once

#include <map>
#include <optional>
#include <string>
#include <utility>

namespace kx::panels {

// What a layout says about one control; unset means "left as it was".
struct GroupLook {
    std::optional<bool> visible;
    std::optional<bool> enabled;
    bool operator==(const GroupLook&) const = default;
};

struct PanelLayout {
    std::map<std::string, GroupLook> groups; // by control name
    // Texts of "deng_FXL_check" and "deng_FXR_check".
    std::optional<std::pair<std::string, std::string>> directionTexts;
    std::optional<int> tabPage; // of "light_color_tablayout"
};

// The layout of `mode` on a panel of device `type` (1 keyboard, 2 mouse,
// 3 mouse pad, 4 and 7 headset, 5 the spare layout); `sameMode` is the
// panel's same-mode flag. An unknown type changes nothing.
PanelLayout LayoutOf(int type, int mode, bool sameMode);

} // namespace kx::panels
