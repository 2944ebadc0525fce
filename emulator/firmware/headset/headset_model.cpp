#include "firmware/headset/headset_model.h"

#include <algorithm>
#include <cstring>

namespace kx::emu {
namespace {

using namespace proto::hs;

const KeyboardLayout& HeadsetLayout() {
    static const KeyboardLayout layout; // the headset has no keys
    return layout;
}

void InitHeadsetInfo(std::vector<uint8_t>& info) {
    info[proto::kInfoKeyCount] = proto::hs::kLamps;
    info[proto::kInfoMacroUnits] = 0;
}

void InitHeadsetRecord(uint8_t* r, int p) {
    std::memset(r, 0, kRecordStride);
    r[rec::kIndex] = static_cast<uint8_t>(p);
    // Profile p starts in mode value 2 + p % 2 (breathing, static), speed 4 - 1.
    const uint8_t light[] = {static_cast<uint8_t>(2 + p % 2), 4, 3, 0, 0, 0x00, 0x80, 0xFF};
    std::memcpy(r + rec::kMode, light, sizeof light);
    // Bytes the program never sets carry recognisable values.
    for (size_t i = rec::kKeptFirst; i < kRecordSize; ++i)
        r[i] = static_cast<uint8_t>(0xC0 + i + p);
}

void InitHeadsetPower(std::vector<uint8_t>& power) {
    power.assign(proto::kPowerSize, 0);
    power[proto::kPowerCharge] = 100;
    power[proto::kPowerState] = proto::kPowerStatePowered;
}

} // namespace

const CoreModel& HeadsetModel() {
    static const CoreModel model = [] {
        CoreModel m;
        m.layout = &HeadsetLayout();
        m.initInfo = &InitHeadsetInfo;
        m.profiles = kProfileCount;
        m.stride = kRecordStride;
        m.recordSize = kRecordSize;
        m.initRecord = &InitHeadsetRecord;
        m.profileEvent = kEventRefresh;
        m.initPower = &InitHeadsetPower;
        m.battery = false;
        return m;
    }();
    return model;
}

HeadsetFirmware::HeadsetFirmware(BusServer& bus, std::shared_ptr<KeyboardCore> core)
    : KeyboardFirmware(bus, std::move(core), "headset") {}

void HeadsetFirmware::OnOutputReport(VirtualCollection& from, const uint8_t* report,
                                     size_t length) {
    if (length > 0 && report[0] == kLampReportId)
        return TakeLampReport(report, length); // no reply: the lamps just take the levels
    KeyboardFirmware::OnOutputReport(from, report, length);
}

void HeadsetFirmware::TakeLampReport(const uint8_t* report, size_t length) {
    LampReport r{};
    std::memcpy(r.data(), report, std::min(length, r.size()));
    std::lock_guard lock(m_lampMutex);
    ++m_lampCount;
    if (m_lampLog.size() >= kLampLogSize)
        m_lampLog.erase(m_lampLog.begin(), m_lampLog.begin() + kLampReportsPerPush);
    m_lampLog.push_back(r);
    const LampReportSlot* slot = LampSlotOf(r[kLampOffBank], r[kLampOffRegister]);
    // Both banks carry the same levels; the first bank's sets the lamps.
    if (!slot || slot->bank != kLampReportOrder.front().bank)
        return;
    const auto channel = static_cast<std::size_t>(slot->channel);
    for (uint8_t i = 0; i < slot->lampCount; ++i)
        m_levels[slot->firstLamp + i][channel] = r[kLampOffLevels + i];
}

std::vector<LampReport> HeadsetFirmware::LampReports() const {
    std::lock_guard lock(m_lampMutex);
    return m_lampLog;
}

uint64_t HeadsetFirmware::LampReportCount() const {
    std::lock_guard lock(m_lampMutex);
    return m_lampCount;
}

void HeadsetFirmware::ClearLampReports() {
    std::lock_guard lock(m_lampMutex);
    m_lampLog.clear();
}

HeadsetFirmware::Levels HeadsetFirmware::LampLevels() const {
    std::lock_guard lock(m_lampMutex);
    return m_levels;
}

} // namespace kx::emu
