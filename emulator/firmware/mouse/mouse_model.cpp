#include "firmware/mouse/mouse_model.h"

#include "device/protocol/mouse_defs.h"
#include "device/protocol/shoot_defs.h"

#include <cstring>

namespace kx::emu {
namespace {

using namespace proto::mouse;

KeyboardLayout BuildLayout() {
    KeyboardLayout layout;
    // Right before left, the DPI cycle before up and down, and a tilt slot the
    // program has no position for.
    layout.defaults = {{0x10, 0x02, 0x00}, {0x10, 0x01, 0x00}, {0x10, 0x04, 0x00},
                       {0x10, 0x08, 0x00}, {0x10, 0x10, 0x00}, {0x13, 0x03, 0x00},
                       {0x13, 0x01, 0x00}, {0x13, 0x02, 0x00}, {0x14, 0x78, 0x02},
                       {0xA0, 0x1B, 0x00}, {0x16, 0x90, 0x01}, {0x12, 0x01, 0x00}};
    for (std::size_t slot = 0; slot < layout.defaults.size(); ++slot)
        layout.ledOfSlot.push_back(static_cast<uint8_t>(slot));
    return layout;
}

void Store16(uint8_t* at, uint16_t value) {
    at[0] = static_cast<uint8_t>(value);
    at[1] = static_cast<uint8_t>(value >> 8);
}

void InitMouseInfo(std::vector<uint8_t>& info) {
    Store16(&info[kInfoSensorLow], kMouseSensor);
    info[kInfoDpiStep] = kMouseDpiStep;
    Store16(&info[kInfoPositionsLow], kMouseDpiPositions);
    Store16(&info[kInfoDpiBaseLow], kMouseDpiBase);
}

void InitMouseRecord(uint8_t* r, int p) {
    std::memset(r, 0, kRecordStride);
    r[rec::kIndex] = static_cast<uint8_t>(p); // record 0: the current profile
    const uint8_t light[] = {static_cast<uint8_t>(p), 4, 2, 0, 1, 0xFF, 0x40, 0x00};
    std::memcpy(r + rec::kMode, light, sizeof light);
    r[rec::kCleared] = 0x77; // the program clears it on reading
    r[rec::kReportRate] = 3;
    r[rec::kActiveStage] = 1;
    static constexpr uint16_t kPositions[rec::kStageCount] = {4, 8, 16, 32, 60};
    static constexpr uint8_t kColors[rec::kStageCount][3] = {
        {255, 0, 0}, {0, 255, 0}, {0, 0, 255}, {255, 255, 0}, {255, 0, 255}};
    for (int s = 0; s < rec::kStageCount; ++s) {
        uint8_t* stage = r + rec::kStages + s * rec::kStageSize;
        stage[rec::kStageEnabled] = 1;
        Store16(stage + rec::kStageXLow, kPositions[s]);
        Store16(stage + rec::kStageYLow, kPositions[s]);
        std::memcpy(stage + rec::kStageRed, kColors[s], 3);
    }
    r[rec::kFlag] = 1;
    Store16(r + rec::kScreenWidthLow, 1920);
    Store16(r + rec::kScreenHeightLow, 1080);
}

} // namespace

const KeyboardLayout& MouseLayout() {
    static const KeyboardLayout layout = BuildLayout();
    return layout;
}

const CoreModel& MouseModel() {
    static const CoreModel model = [] {
        CoreModel m{&MouseLayout(), &InitMouseInfo,   kProfileCount,    kRecordStride,
                    kRecordSize,    &InitMouseRecord, rec::kActiveStage};
        m.shootMemory = proto::shoot::kMemorySize; // room for its four recoil patterns
        return m;
    }();
    return model;
}

} // namespace kx::emu
