/*
 * Converts the DPI stages and correction presets between a profile entry and plain records.
 * Numeric members go through field tables, while the current stage index and the preset name are
 * handled by hand. Writing the stages and writing the current index touch different members of
 * "DPIStages", so either can be done without the other.
 */
#include "profile/mouse_records.h"

#include "profile/field_table.h"

#include <array>

namespace kx {

namespace {

using json::Field;

// "StageActive" here belongs to a single stage and tells whether it is enabled; the member of the
// same name one level up is the current stage index.
constexpr std::array<Field<DpiStage>, 7> kDpiStageFields{{
    {"StageActive", &DpiStage::enabled},
    {"StageXY", &DpiStage::separateXY},
    {"StageDPIX", &DpiStage::x},
    {"StageDPIY", &DpiStage::y},
    {"StageColorR", &DpiStage::red},
    {"StageColorG", &DpiStage::green},
    {"StageColorB", &DpiStage::blue},
}};

// The preset name is text and has no row here; CorrectionsFromEntry reads it separately.
constexpr std::array<Field<CorrectionEntry>, 3> kCorrectionFields{{
    {"CorrectPixThresh", &CorrectionEntry::pixThresh},
    {"CorrectMinSq", &CorrectionEntry::minSq},
    {"CorrectSelect", &CorrectionEntry::select},
}};

} // namespace

DpiStageList DpiStagesFromEntry(const Json::Value& entry) {
    DpiStageList list;
    const Json::Value& section = json::Member(entry, "DPIStages");
    // Read before the array check, so the index is returned even when "StageDPIs" is missing and
    // the stage list stays empty.
    list.active = static_cast<std::int32_t>(json::IntMember(section, "StageActive"));
    const Json::Value& stages = json::Member(section, "StageDPIs");
    if (!stages.isArray()) {
        return list;
    }
    list.stages.reserve(stages.size());
    for (const Json::Value& element : stages) {
        DpiStage stage;
        json::ReadFields<DpiStage>(element, stage, kDpiStageFields);
        list.stages.push_back(stage);
    }
    return list;
}

void DpiStagesToEntry(const std::vector<DpiStage>& stages, Json::Value& entry) {
    Json::Value& array = json::MemberRef(json::MemberRef(entry, "DPIStages"), "StageDPIs");
    // JsonCpp can resize only an array or a null value, so anything else stored here is replaced
    // first.
    if (!array.isArray()) {
        array = Json::Value(Json::arrayValue);
    }
    // Cuts surplus stages: with five stored and three given, the last two go. An empty vector
    // leaves an empty array.
    array.resize(static_cast<Json::ArrayIndex>(stages.size()));
    for (std::size_t i = 0; i < stages.size(); ++i) {
        json::WriteFields<DpiStage>(json::ElementRef(array, i), stages[i], kDpiStageFields);
    }
}

void ActiveDpiStageToEntry(std::int32_t active, Json::Value& entry) {
    json::MemberRef(json::MemberRef(entry, "DPIStages"), "StageActive") = Json::Value(active);
}

std::vector<CorrectionEntry> CorrectionsFromEntry(const Json::Value& entry) {
    std::vector<CorrectionEntry> list;
    const Json::Value& array = json::Member(entry, "CorrectInfo");
    if (!array.isArray()) {
        return list;
    }
    list.reserve(array.size());
    for (const Json::Value& element : array) {
        CorrectionEntry correction;
        json::ReadFields<CorrectionEntry>(element, correction, kCorrectionFields);
        correction.name = json::ToString(json::Member(element, "CorrectName"));
        list.push_back(std::move(correction));
    }
    return list;
}

} // namespace kx
