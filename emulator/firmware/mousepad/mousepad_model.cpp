#include "firmware/mousepad/mousepad_model.h"

#include "device/protocol/mousepad_defs.h"

#include <cstring>

namespace kx::emu {
namespace {

using namespace proto::pad;

const KeyboardLayout& PadLayout() {
    static const KeyboardLayout layout; // the pad has no keys
    return layout;
}

void InitPadInfo(std::vector<uint8_t>& info) {
    // A live frame carries one colour per lamp.
    info[proto::kInfoKeyCount] = proto::pad::kLamps;
    info[proto::kInfoMacroUnits] = 0;
}

void InitPadRecord(uint8_t* r, int p) {
    std::memset(r, 0, proto::pad::kRecordStride);
    r[rec::kIndex] = static_cast<uint8_t>(p); // record 0: the current profile
    // Profile p starts in mode value 6 + p % 3 (ring, pairs, off), speed 4 - 2.
    const uint8_t light[] = {static_cast<uint8_t>(6 + p % 3), 3, 2, 1, 1, 0x20, 0xC0, 0xFF};
    std::memcpy(r + rec::kMode, light, sizeof light);
    // Bytes the program never sets carry recognisable values, so that a
    // program that fails to carry them back is caught.
    for (size_t i = rec::kKeptFirst; i < proto::pad::kRecordSize; ++i)
        r[i] = static_cast<uint8_t>(0xB0 + i + p);
}

void InitPadPower(std::vector<uint8_t>& power) {
    power.assign(proto::kPowerSize, 0);
    power[proto::kPowerCharge] = 100;
    power[proto::kPowerState] = proto::kPowerStatePowered;
    power[proto::kPowerPhoneKind] = kPhoneIPhone;
}

} // namespace

const CoreModel& MousePadModel() {
    static const CoreModel model = [] {
        CoreModel m;
        m.layout = &PadLayout();
        m.initInfo = &InitPadInfo;
        m.profiles = proto::pad::kProfileCount;
        m.stride = proto::pad::kRecordStride;
        m.recordSize = proto::pad::kRecordSize;
        m.initRecord = &InitPadRecord;
        m.profileEvent = proto::pad::kEventRefresh;
        m.initPower = &InitPadPower;
        m.battery = false;
        return m;
    }();
    return model;
}

} // namespace kx::emu
