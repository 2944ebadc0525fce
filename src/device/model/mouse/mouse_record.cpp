/*
 * Translates between the program's mouse settings and the fixed byte layout of the mouse's profile
 * record. Building starts from a zeroed record and fills it field by field, so whatever the source
 * lacks goes out as zero. Reading goes the other way but takes back only the light setting and the
 * active stage, and checks most bytes before they replace a current value. Both directions share
 * the inverted speed scale, which has to stay the same in each.
 */
#include "device/model/mouse/mouse_record.h"

namespace kx::model {
namespace {

using namespace proto::mouse;

constexpr std::uint8_t kTopLevel = 4; // brightness and speed run 0..4

// Low byte first: 800 (0x0320) puts 0x20 at `low` and 0x03 at `low + 1`.
void Store16(Record& r, std::size_t low, std::uint16_t value) {
    r[low] = static_cast<std::uint8_t>(value);
    r[low + 1] = static_cast<std::uint8_t>(value >> 8);
}

// A custom effect is sent as the first mode; an index that is neither a mode
// nor a custom effect (a raw byte read from the mouse) goes back as it came.
std::uint8_t ModeByte(const MouseRecordSource& s) {
    const std::uint8_t mode = s.light.mode;
    if (!s.modes)
        return mode;
    // With two custom effects, 13 gives 1 < 2 and sends the value of mode 0, while 14 gives 2 and
    // is returned unchanged. The outer test keeps the subtraction from going negative before the
    // unsigned cast.
    if (mode >= kMouseCustomModeFirst)
        return static_cast<std::size_t>(mode - kMouseCustomModeFirst) < s.customEffects
                   ? ModeValueAt(*s.modes, 0).value_or(mode)
                   : mode;
    return ModeValueAt(*s.modes, mode).value_or(mode);
}

} // namespace

Record BuildMouseRecord(const MouseRecordSource& s) {
    Record r{};
    r[rec::kIndex] = s.firstByte;
    r[rec::kMode] = ModeByte(s);
    r[rec::kBrightness] = s.light.brightness;
    // The record counts speed downwards: 3 is stored as 1, and ReadMouseRecord turns 1 back into
    // 3. The clamp stops a speed above 4 from wrapping round; it is stored as 0.
    r[rec::kSpeed] = static_cast<std::uint8_t>(kTopLevel - std::min(s.light.speed, kTopLevel));
    r[rec::kDirection] = s.light.direction;
    r[rec::kMulticolor] = s.light.multicolor;
    r[rec::kRed] = s.light.red;
    r[rec::kGreen] = s.light.green;
    r[rec::kBlue] = s.light.blue;
    r[rec::kReportRate] = static_cast<std::uint8_t>(s.reportRate);
    r[rec::kActiveStage] = static_cast<std::uint8_t>(s.activeStage);
    // Stages past kStageCount are dropped, and slots without a stage stay zero, hence disabled.
    for (std::size_t i = 0; i < s.stages.size() && i < rec::kStageCount; ++i) {
        const DpiStage& st = s.stages[i];
        const std::size_t at = rec::kStages + i * rec::kStageSize;
        r[at + rec::kStageEnabled] = st.enabled;
        r[at + rec::kStageXY] = st.separateXY;
        Store16(r, at + rec::kStageXLow, st.x);
        Store16(r, at + rec::kStageYLow, st.y);
        r[at + rec::kStageRed] = st.red;
        r[at + rec::kStageGreen] = st.green;
        r[at + rec::kStageBlue] = st.blue;
    }
    r[rec::kFlag] = s.flagByte;
    Store16(r, rec::kScreenWidthLow, s.screenWidth);
    Store16(r, rec::kScreenHeightLow, s.screenHeight);
    // The first entry with a nonzero select wins; with none, both correction bytes stay zero.
    for (const CorrectionEntry& c : s.corrections) {
        if (c.select == 0)
            continue;
        r[rec::kCorrectMinSq] = c.minSq;
        r[rec::kCorrectPixThresh] = c.pixThresh;
        break;
    }
    return r;
}

MouseRecordReading ReadMouseRecord(const Record& r, const std::vector<LightModeEntry>& modes,
                                   const LightSetting& current) {
    MouseRecordReading out;
    out.light = current;
    out.light.mode = static_cast<std::uint8_t>(ModeIndexFromValue(modes, r[rec::kMode]));
    if (r[rec::kBrightness] <= kTopLevel)
        out.light.brightness = r[rec::kBrightness];
    if (r[rec::kSpeed] <= kTopLevel)
        out.light.speed = static_cast<std::uint8_t>(kTopLevel - r[rec::kSpeed]);
    // A byte other than 0 or 1 leaves the current multicolor value in place.
    if (r[rec::kMulticolor] <= 1)
        out.light.multicolor = r[rec::kMulticolor];
    out.light.red = r[rec::kRed];
    out.light.green = r[rec::kGreen];
    out.light.blue = r[rec::kBlue];
    if (r[rec::kActiveStage] < rec::kStageCount)
        out.activeStage = r[rec::kActiveStage];
    return out;
}

} // namespace kx::model
