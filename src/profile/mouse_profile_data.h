// Profile data of the mouse: DPI stages, pointer options with the report-rate
// stage, and the sensor correction presets beside the common sections.
#pragma once

#include "profile/basic_profile_data.h"
#include "profile/mouse_records.h"
#include "profile/system_settings.h"

namespace kx {

class CMouseProfiledata : public CBasicProfiledata {
public:
    // The cached list becomes exactly what the profile holds, so stages of a
    // previously loaded profile never carry over. Also takes the active stage.
    std::vector<DpiStage> ReadDpiStages();
    void WriteDpiStages(const std::vector<DpiStage>& stages);
    std::int32_t GetActiveDpiStage() const { return activeStage_; }
    void SetActiveDpiStage(std::int32_t stage);

    MouseSystemSettings ReadSystemSettings();
    void WriteSystemSettings(const MouseSystemSettings& settings);

    std::vector<CorrectionEntry> ReadCorrections();

private:
    std::vector<DpiStage> stages_;
    std::int32_t activeStage_ = 0;
    MouseSystemSettings system_;
    std::vector<CorrectionEntry> corrections_;
};

} // namespace kx
