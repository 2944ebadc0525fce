#include "device/model/sync/light_sync.h"

#include "device/model/base/corvanta_usb_device.h"
#include "platform/debug_out.h"

namespace kx::model {
namespace {

// The order the colours are written in, and the order devices are looked for.
constexpr std::array<int, kPageCount> kWriteOrder = {kPageMouse, kPageMousePad, kPageHeadset,
                                                     kPageKeyboard};

} // namespace

void LightSync::SetDevices(const DeviceLists& lists) {
    std::lock_guard lock(m_listLock);
    m_lists = lists;
}

LightSync::DeviceLists LightSync::Snapshot() const {
    std::lock_guard lock(m_listLock);
    return m_lists;
}

bool LightSync::TakeSetting(std::uint32_t deviceType, const LightSetting& light) {
    std::optional<SyncEffect> effect = SyncEffectOfMode(deviceType, light.mode);
    if (!effect && SyncModeOfEffect(deviceType, SyncEffect::Breathing))
        return false; // a family with a row, but this mode has no shared effect
    std::lock_guard lock(m_settingLock);
    if (effect)
        m_setting.effect = *effect;
    TakeSyncValues(m_setting, light);
    m_lastColor.reset(); // the devices were just given their modes: show it again
    return true;
}

SyncLightSetting LightSync::Setting() const {
    std::lock_guard lock(m_settingLock);
    return m_setting;
}

std::optional<LightSetting> LightSync::ImposedOn(const CCorvantaUSBDevice& device) const {
    return ImposedLightSetting(device.GetDeviceType(), device.GetLightSettingRecord(), Setting());
}

bool LightSync::TakesPart(CCorvantaUSBDevice& device) {
    return device.CommandTransport().IsOpen() && device.CommandTransport().IsSynchronised();
}

std::vector<CCorvantaUSBDevice*> LightSync::TakingPart() const {
    const DeviceLists lists = Snapshot();
    std::vector<CCorvantaUSBDevice*> devices;
    for (int page : kWriteOrder)
        for (CCorvantaUSBDevice* d : lists[static_cast<std::size_t>(page)])
            if (d && TakesPart(*d))
                devices.push_back(d);
    return devices;
}

std::optional<PerKeyColor> LightSync::RunStep(std::uint64_t nowMs) {
    const std::vector<CCorvantaUSBDevice*> devices = TakingPart();
    if (devices.empty())
        return std::nullopt;
    PerKeyColor color;
    {
        std::lock_guard lock(m_settingLock);
        color = SyncStepColor(m_setting, nowMs);
        const bool repeat = m_lastColor == color && m_lastDevices == devices;
        m_repeats = repeat ? m_repeats + 1 : 0;
        m_lastColor = color;
        m_lastDevices = devices;
        if (repeat && m_repeats % kRepeatRefresh != 0)
            return color; // the devices show it already
    }
    for (CCorvantaUSBDevice* d : devices) {
        for (int i = 0; i < d->GetLightCount(); ++i)
            d->SetPreviewColor(i, color);
        d->SendPreviewColours();
    }
    return color;
}

void LightSync::Start() {
    m_thread.Start([this](std::stop_token stop, WorkerThread& self) { Loop(stop, self); },
                   "kx light sync");
}

void LightSync::Stop() {
    m_thread.Stop();
}

// The thread sleeps until the next step is due; while nobody takes part it
// looks again once a second, or when woken.
void LightSync::Loop(std::stop_token stop, WorkerThread& self) {
    SyncPacer pacer(CCorvantaUSBDevice::TickMs());
    std::vector<CCorvantaUSBDevice*> lastTakingPart;
    while (!stop.stop_requested()) {
        const std::vector<CCorvantaUSBDevice*> takingPart = TakingPart();
        if (takingPart != lastTakingPart) {
            lastTakingPart = takingPart;
            if (m_changed)
                m_changed();
        }
        if (takingPart.empty()) {
            if (!self.Wait(stop, kIdleRecheck))
                break;
            continue;
        }
        const std::uint64_t now = CCorvantaUSBDevice::TickMs();
        const std::uint8_t speed = Setting().speed;
        if (pacer.Due(now, speed))
            RunStep(now);
        const std::uint64_t due = pacer.NextDueMs(speed);
        const auto wait = std::chrono::milliseconds(due > now ? due - now : 0);
        if (!self.WaitUntil(stop, std::chrono::steady_clock::now() + wait))
            break;
    }
    DebugOut::Line("同步灯光线程设定退出");
}

} // namespace kx::model
