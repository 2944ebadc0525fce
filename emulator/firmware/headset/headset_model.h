// The emulated headset: an information block announcing its 13 lamps, four
// onboard profile records of 21 bytes at profile × 64 and a refresh event
// (0x401) from its own profile button, answered by a KeyboardCore on its
// single collection; beside the command reports it takes the 17-byte lamp
// output reports and keeps them, and the lamp levels they set, for tests.
#pragma once

#include "device/protocol/headset_defs.h"
#include "firmware/keyboard/keyboard_firmware.h"

#include <array>
#include <mutex>
#include <vector>

namespace kx::emu {

const CoreModel& HeadsetModel();

class HeadsetFirmware : public KeyboardFirmware {
public:
    using Levels = std::array<std::array<uint8_t, 3>, proto::hs::kLamps>; // red, green, blue
    static constexpr std::size_t kLampLogSize = 1200;

    HeadsetFirmware(BusServer& bus, std::shared_ptr<KeyboardCore> core);

    void OnOutputReport(VirtualCollection& from, const uint8_t* report, size_t length) override;

    // The lamp reports since the last clear, oldest first (the newest
    // kLampLogSize are kept), and how many arrived in all.
    std::vector<proto::hs::LampReport> LampReports() const;
    uint64_t LampReportCount() const;
    void ClearLampReports();
    Levels LampLevels() const;

private:
    void TakeLampReport(const uint8_t* report, size_t length);

    mutable std::mutex m_lampMutex;
    std::vector<proto::hs::LampReport> m_lampLog;
    uint64_t m_lampCount = 0;
    Levels m_levels{};
};

} // namespace kx::emu
