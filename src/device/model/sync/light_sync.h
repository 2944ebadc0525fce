// The light synchronisation of all devices: the one shared setting taken from
// the selected device, and the thread that computes one colour per step and
// writes it into the preview of every device taking part (its command
// transport open and synchronised), which then sends it on. Devices take part
// through their transport's synchronised flag; the main window sets it when it
// imposes the shared effect, and their own light changes clear it.
#pragma once

#include "device/access/supported_devices.h"
#include "device/model/base/worker_thread.h"
#include "device/model/sync/light_sync_effect.h"

#include <array>
#include <functional>
#include <mutex>
#include <optional>
#include <vector>

namespace kx::model {

class CCorvantaUSBDevice;

class LightSync {
public:
    // The device pages by page index (mouse, keyboard, mouse pad, headset).
    using DeviceLists = std::array<std::vector<CCorvantaUSBDevice*>, kPageCount>;

    LightSync() = default;
    ~LightSync() { Stop(); }
    LightSync(const LightSync&) = delete;
    LightSync& operator=(const LightSync&) = delete;

    // The pages to look at. The thread works on a copy taken under a lock, so
    // a page added while it runs never moves a list under its feet. The
    // pages must outlive the thread (Stop before they go).
    void SetDevices(const DeviceLists& lists);
    // Takes the selected device's light setting. False, and nothing changes,
    // when its family has the mode in no column; a device type without a row
    // keeps the effect and takes the values.
    bool TakeSetting(std::uint32_t deviceType, const LightSetting& light);
    SyncLightSetting Setting() const;
    // The light setting that imposes the shared effect on `device`, from its
    // own; nothing for a family without a row.
    std::optional<LightSetting> ImposedOn(const CCorvantaUSBDevice& device) const;

    // One step: the effect's colour goes into every light of every device
    // taking part (mice, mouse pads, headsets, keyboards) and each sends it.
    // Nothing happens, and nothing is returned, when no device takes part.
    // The colour is returned even when a repeat wrote nothing.
    std::optional<PerKeyColor> RunStep(std::uint64_t nowMs);
    static bool TakesPart(CCorvantaUSBDevice& device);
    // The devices taking part now, in the order they are written.
    std::vector<CCorvantaUSBDevice*> TakingPart() const;

    // Called on the thread when the devices taking part changed (set before Start).
    void SetTakingPartChanged(std::function<void()> changed) { m_changed = std::move(changed); }
    void Start();
    void Stop();
    // Ends an idle wait early: a device has just been made to take part.
    void Wake() { m_thread.Wake(); }
    bool Running() const { return m_thread.Running(); }

    // While nobody takes part the thread looks again after this long.
    static constexpr std::chrono::milliseconds kIdleRecheck{1000};
    // A step that repeats the last colour for the same devices writes and
    // sends nothing, except every this many steps (a frame a busy device
    // skipped is made good).
    static constexpr int kRepeatRefresh = 16;

private:
    void Loop(std::stop_token stop, WorkerThread& self);
    DeviceLists Snapshot() const;

    mutable std::mutex m_listLock;
    DeviceLists m_lists;
    mutable std::mutex m_settingLock;
    SyncLightSetting m_setting;
    std::optional<PerKeyColor> m_lastColor;
    std::vector<CCorvantaUSBDevice*> m_lastDevices;
    int m_repeats = 0;
    std::function<void()> m_changed;
    WorkerThread m_thread;
};

} // namespace kx::model
