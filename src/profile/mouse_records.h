// Mouse records of a profile: the DPI stages ("DPIStages") and the sensor
// correction presets ("CorrectInfo", shipped in the template, never written).
#pragma once

#include <json/json.h>

#include <cstdint>
#include <string>
#include <vector>

namespace kx {

struct DpiStage {
    std::uint8_t enabled = 0;    // element "StageActive"
    std::uint8_t separateXY = 0; // "StageXY"
    std::uint16_t x = 0;         // slider positions, not DPI
    std::uint16_t y = 0;
    std::uint8_t red = 0;
    std::uint8_t green = 0;
    std::uint8_t blue = 0;
    bool operator==(const DpiStage&) const = default;
};

struct CorrectionEntry {
    std::uint8_t pixThresh = 0;
    std::uint8_t minSq = 0;
    std::uint8_t select = 0;
    std::string name;
    bool operator==(const CorrectionEntry&) const = default;
};

struct DpiStageList {
    std::vector<DpiStage> stages;
    std::int32_t active = 0; // "DPIStages"."StageActive": the current stage index
};

DpiStageList DpiStagesFromEntry(const Json::Value& entry);
// Rewrites "StageDPIs" to exactly these stages; unknown members of an existing
// stage object are kept.
void DpiStagesToEntry(const std::vector<DpiStage>& stages, Json::Value& entry);
void ActiveDpiStageToEntry(std::int32_t active, Json::Value& entry);

std::vector<CorrectionEntry> CorrectionsFromEntry(const Json::Value& entry);

} // namespace kx
