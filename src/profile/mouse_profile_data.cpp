/*
 * Caches the mouse sections of the active profile and passes them between callers and the record
 * converters. Reads replace the cached values from the document; writes update cache and document
 * together. Stages and active stage are read together but written by separate calls.
 */
#include "profile/mouse_profile_data.h"

namespace kx {

std::vector<DpiStage> CMouseProfiledata::ReadDpiStages() {
    DpiStageList list = DpiStagesFromEntry(ActiveDocument());
    stages_ = std::move(list.stages);
    activeStage_ = list.active;
    return stages_;
}

void CMouseProfiledata::WriteDpiStages(const std::vector<DpiStage>& stages) {
    stages_ = stages;
    DpiStagesToEntry(stages, Active());
}

void CMouseProfiledata::SetActiveDpiStage(std::int32_t stage) {
    activeStage_ = stage;
    ActiveDpiStageToEntry(stage, Active());
}

MouseSystemSettings CMouseProfiledata::ReadSystemSettings() {
    system_ = MouseSettingsFromEntry(ActiveDocument());
    return system_;
}

void CMouseProfiledata::WriteSystemSettings(const MouseSystemSettings& settings) {
    system_ = settings;
    MouseSettingsToEntry(settings, Active());
}

std::vector<CorrectionEntry> CMouseProfiledata::ReadCorrections() {
    corrections_ = CorrectionsFromEntry(ActiveDocument());
    return corrections_;
}

} // namespace kx
