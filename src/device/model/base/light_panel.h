// What a device page needs from its lighting panel: the panel shows the
// page's light and music-light settings and lays itself out for the mode.
#pragma once

#include "profile/default_light_names.h"
#include "profile/light_setting.h"

#include <vector>

namespace kx::model {

class ILightPanel {
public:
    virtual void SetPanelDeviceType(int type) = 0;
    virtual void FillModeList(const std::vector<LightModeEntry>& modes, int brightnessMax,
                              int speedMax) = 0;
    virtual void SetLightInfo(const LightSetting& light) = 0;
    // False when the layout lacks one of the music-light controls.
    virtual bool SetAudioLightInfo(const AudioLightSetting& audio) = 0;
    virtual void SelectCustomMode(int group) = 0;
    // The selected colour group; -1 when none is selected.
    virtual int GetCustomMode() const = 0;
    virtual void SelectMode(int mode) = 0;
    virtual void SetSameModeFlag(bool set) = 0;

protected:
    ~ILightPanel() = default;
};

inline constexpr const char* kLightPanelInterface = "LightControl";

} // namespace kx::model
