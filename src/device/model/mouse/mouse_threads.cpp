// The mouse's worker threads: the light preview of the ring and logo and one
// event reader per notification collection. Neither touches a control: the
// push paints on the UI thread and events hand page work to it.
#include "device/model/mouse/corvanta_mouse_device.h"

#include "device/model/base/counter_step.h"
#include "device/model/base/device_key_button.h"
#include "device/model/base/preview_effects.h"
#include "device/protocol/mouse_defs.h"
#include "platform/debug_out.h"
#include "ui/paint_manager.h"
#include "ui/ui_thread.h"

namespace kx::model {
namespace {

using namespace std::chrono_literals;

constexpr int kKindMouse = 2;
constexpr int kKindReceiver = 6;
constexpr int kRefreshDelayMs = 50;
constexpr std::size_t kMinEventReport = 64;
constexpr auto kPreviewTick = 2ms; // one counted tick of the step thresholds
constexpr auto kEffectPeriod = 5ms;
constexpr auto kPaintPeriod = 33ms; // the page's push paints no faster
constexpr int kMaxCatchUpSteps = 32;
constexpr auto kPreviewIdleRecheck = 100ms;
constexpr auto kFramePeriod = 10ms; // the live frame cadence on the cable
constexpr auto kFramePeriodWireless = 50ms;
constexpr auto kFailedFramePause = 200ms;
constexpr std::uint8_t kReactiveMode = 6;
constexpr std::uint8_t kStillModes[] = {3, 10}; // static, off

bool IsStill(std::uint8_t mode) {
    return std::find(std::begin(kStillModes), std::end(kStillModes), mode) != std::end(kStillModes);
}

} // namespace

void CCorvantaMouseDevice::StartPreviewThread() {
    m_previewThread.Start(
        [this](std::stop_token stop, WorkerThread& self) { PreviewLoop(stop, self); },
        "kx mouse preview");
}

void CCorvantaMouseDevice::RequestPreviewPass() {
    m_previewDirty = true;
    m_previewThread.Wake();
}

MouseEffectState CCorvantaMouseDevice::EffectState() const {
    std::lock_guard lock(m_previewLock);
    return m_effects;
}

// The thread sleeps until its mode's next step; a still mode is drawn once.
void CCorvantaMouseDevice::PreviewLoop(std::stop_token stop, WorkerThread& self) {
    using Clock = std::chrono::steady_clock;
    Clock::time_point next = Clock::now();
    Clock::time_point nextFrame = next;
    std::uint8_t lastMode = 0xFF;
    bool stillDrawn = false;
    while (!stop.stop_requested()) {
        if (PreviewRests()) {
            if (!self.Wait(stop, kPreviewIdleRecheck))
                break;
            stillDrawn = false;
            continue;
        }
        const std::uint8_t mode = m_previewMode.load();
        if (!m_pageSeen.load() && mode != kMouseMusicMode) {
            // The mouse runs its effect itself and nobody sees the picture: the
            // push wakes us when the page is shown again.
            if (!self.Wait(stop, kPreviewIdleRecheck * 600))
                break;
            continue;
        }
        const Clock::time_point now = Clock::now();
        if (m_previewDirty.exchange(false) || mode != lastMode) {
            stillDrawn = false;
            next = now;
            lastMode = mode;
        }
        Clock::time_point due = now + kPreviewIdleRecheck * 600; // a change wakes us
        if (IsStill(mode)) {
            if (!stillDrawn) {
                RunPreviewStep(mode);
                stillDrawn = true;
            }
        } else {
            // Outside the music mode the mouse runs its effect itself and the
            // steps only feed the picture, painted at most every kPaintPeriod;
            // in the music mode they feed the next frame. The steps due since
            // the last pass run together, so the thread wakes at the paint's
            // (or the frame's) pace and the effect keeps its speed.
            const bool batched = mode < kMouseCustomModeFirst;
            if (now >= next) {
                const int threshold = MouseStepThreshold(mode, m_previewSpeed.load());
                const Clock::duration period =
                    threshold == 0 ? Clock::duration(kEffectPeriod) : kPreviewTick * threshold;
                int steps = 0;
                do {
                    RunPreviewStep(mode);
                    next += period;
                } while (batched && now >= next && ++steps < kMaxCatchUpSteps);
                if (next < now)
                    next = now + period; // after a stall the effect goes on from now
            }
            due = batched ? std::max(next, now + kPaintPeriod) : next;
        }
        // The music mode's frames go out from here, at the link's cadence; the
        // page itself is painted by the slower push.
        if (mode == kMouseMusicMode) {
            if (now >= nextFrame) {
                if (StreamLiveFrame() != proto::kResultOk)
                    self.Wait(stop, kFailedFramePause);
                const auto cadence = m_command->IsWireless() ? kFramePeriodWireless : kFramePeriod;
                nextFrame = nextFrame + cadence > Clock::now() ? nextFrame + cadence
                                                               : Clock::now() + cadence;
            }
            due = nextFrame; // the steps due by then run with it
        }
        if (!self.WaitUntil(stop, due))
            break;
    }
    DebugOut::Line("MS灯光线程设定退出");
}

int CCorvantaMouseDevice::StreamLiveFrame() {
    if (!m_softwareLight)
        return proto::kResultOk;
    const std::vector<std::uint8_t> frame = BaseLiveFrame(PreviewColors());
    return m_command->StreamLiveColors(frame.data(), LiveFrameLength());
}

void CCorvantaMouseDevice::RunPreviewStep(std::uint8_t mode) {
    using Step = void (CCorvantaMouseDevice::*)();
    struct ModeStep {
        std::uint8_t mode;
        Step step;
    };
    static constexpr ModeStep kBaseSteps[] = {
        {1, &CCorvantaMouseDevice::PreviewSpectrum},
        {2, &CCorvantaMouseDevice::PreviewBreathing},
        {3, &CCorvantaMouseDevice::PreviewStatic},
        {4, &CCorvantaMouseDevice::PreviewFlash},
        {7, &CCorvantaMouseDevice::PreviewBreathingPalette},
        {8, &CCorvantaMouseDevice::PreviewFlashPalette},
        {10, &CCorvantaMouseDevice::PreviewOff},
    };
    for (const ModeStep& s : kBaseSteps)
        if (s.mode == mode) {
            (this->*s.step)();
            m_previewVersion.fetch_add(1, std::memory_order_release);
            return;
        }
    if (mode >= kMouseCustomModeFirst) {
        std::scoped_lock lock(m_effectLock, m_previewLock);
        PlayCustomEffect(m_player, m_effectSteps, TickMs(), m_previewColors);
    } else {
        std::lock_guard lock(m_previewLock);
        const LightLevels levels(m_reactive.data(), kMouseLights);
        switch (mode) {
        case 0:
            MouseWaveStep(m_effects, m_light, m_previewColors);
            break;
        case 5:
        case 9:
            MousePatternStep(m_effects, m_ring, levels, mode, m_light, m_previewColors);
            break;
        case kReactiveMode:
            MouseReactiveStep(m_effects, levels, m_light, m_previewColors);
            break;
        case kMouseMusicMode:
            MouseMusicStep(m_effects, levels, m_light, m_audio, m_previewColors);
            break;
        default:
            return;
        }
    }
    m_previewVersion.fetch_add(1, std::memory_order_release);
}

CCorvantaUSBDevice::LightInputs CCorvantaMouseDevice::GetLightInputs() const {
    if (!m_command->IsOpen() || !m_softwareLight.load())
        return {};
    return {GetLightSettingRecord().mode == kMouseMusicMode, false};
}

void CCorvantaMouseDevice::MusicHookA(const int* values, int count) {
    std::lock_guard lock(m_previewLock);
    MouseMusicHook(m_effects.music, values, count,
                   m_previewMode.load() == kMouseMusicMode && m_audio.audioMode == 5);
}

void CCorvantaMouseDevice::OnButtonPressed() {
    if (m_previewMode.load() != kReactiveMode)
        return;
    {
        std::lock_guard lock(m_previewLock);
        MouseReactivePress(m_effects, LightLevels(m_reactive.data(), kMouseLights), m_random);
    }
    RequestPreviewPass();
}

// --- Painting ---------------------------------------------------------------------------

void CCorvantaMouseDevice::PaintLights() {
    const std::vector<PerKeyColor> colors = PreviewColors();
    for (std::size_t i = 0; i < m_ringButtons.size() && i < colors.size(); ++i)
        if (CDeviceKeyButtonUI* b = m_ringButtons[i]; b && b->IsVisible())
            b->SetLight(ButtonColorWord(colors[i]), colors[i].alpha, true);
    for (std::size_t i = 0; i < colors.size(); ++i)
        if (CDeviceKeyButtonUI* b = LightButton(static_cast<int>(i)); b && b->IsVisible())
            b->SetLight(ButtonColorWord(colors[i]), colors[i].alpha, true);
    const int logo = m_logoColor.load();
    if (m_logo && m_logo->IsVisible() && logo >= 0 &&
        static_cast<std::size_t>(logo) < colors.size())
        m_logo->SetLight(ButtonColorWord(colors[static_cast<std::size_t>(logo)]),
                         colors[static_cast<std::size_t>(logo)].alpha, true);
}

void CCorvantaMouseDevice::PushPreview() {
    // On screen: the selected tab of a window that is neither hidden nor minimised.
    const bool seen = isVisible() && IsWindowShown();
    if (m_pageSeen.exchange(seen) != seen && seen)
        RequestPreviewPass();
    if (!m_softwareLight)
        return;
    const std::uint64_t version = m_previewVersion.load(std::memory_order_acquire);
    if (version == m_paintedVersion)
        return; // nothing new to show
    m_paintedVersion = version;
    PaintLights();
}

int CCorvantaMouseDevice::PushPeriodMs(bool pageShown) const {
    return PaintPeriodMs(pageShown); // the live frames go out from the preview thread
}

// --- Events ------------------------------------------------------------------------------

void CCorvantaMouseDevice::HandleEvent(std::uint16_t code, int kind) {
    using namespace proto::mouse;
    const std::uint8_t high = static_cast<std::uint8_t>(code >> 8);
    if (code == kEventRefresh || code == kEventReload) {
        ui::PostToUiThread(this, [this] {
            if (ui::CPaintManagerUI* pm = GetManager())
                pm->SetTimer(TimerHost(), timer::kRefresh, kRefreshDelayMs);
            else
                OnRefreshRequest();
        });
    } else if (code == kEventButton) {
        if (kind == kKindMouse)
            OnButtonPressed();
    } else if (high == (kEventProfile >> 8) || high == (kEventProfileDpi >> 8)) {
        m_onboard = code & 0x0F;
        // 0x11XY also names the DPI stage the mouse is on, so the page can show it.
        std::optional<int> stage;
        if (high == (kEventProfileDpi >> 8))
            stage = (code >> 4) & 0x0F;
        ui::PostToUiThread(this, [this, stage] {
            if (stage && *stage < kDpiStageRows)
                m_profile.SetActiveDpiStage(*stage);
            RefreshPage();
        });
    }
}

CCorvantaMouseDevice::EventInterface* CCorvantaMouseDevice::InterfaceOf(int kind) {
    if (kind == kKindMouse)
        return &m_events[0];
    if (kind == kKindReceiver)
        return &m_events[1];
    return nullptr;
}

bool CCorvantaMouseDevice::EventThreadRunning(int kind) const {
    auto* self = const_cast<CCorvantaMouseDevice*>(this);
    return self->InterfaceOf(kind) && self->InterfaceOf(kind)->thread.Running();
}

void CCorvantaMouseDevice::CloseEventInterface(int kind) {
    EventInterface* ei = InterfaceOf(kind);
    if (!ei || !ei->handle)
        return;
    ei->open = false;
    ei->handle->Close(); // releases a read that waits for ever
    ei->thread.Stop();
}

bool CCorvantaMouseDevice::SetEventInterface(const std::string& path, int kind) {
    EventInterface* ei = InterfaceOf(kind);
    if (!ei)
        return false;
    if (!ei->handle)
        ei->handle =
            kind == kKindMouse ? &m_notification->WiredDevice() : &m_notification->WirelessDevice();
    CloseEventInterface(kind);
    if (!ei->handle->Open(path, true, true, true, false))
        return false;
    ei->table = ei->handle->DataTable(hid::ReportType::Input);
    ei->caps = ei->handle->GetCollectionCaps();
    ei->inputLength = ei->handle->GetCaps().inputReportByteLength;
    ei->open = true;
    ei->thread.Start([this, ei, kind](std::stop_token stop,
                                      WorkerThread& self) { EventLoop(*ei, kind, stop, self); },
                     "kx mouse events");
    return true;
}

void CCorvantaMouseDevice::EventLoop(EventInterface& ei, int kind, std::stop_token stop,
                                     WorkerThread& self) {
    std::vector<std::uint8_t> report(std::max<std::size_t>(ei.inputLength, kMinEventReport));
    while (self.Wait(stop, 1ms)) {
        if (!ei.open)
            continue;
        std::uint32_t read = 0;
        if (!ei.handle->ReadReport(report.data(), static_cast<std::uint32_t>(report.size()), &read,
                                   CHidDevice::kInfinite)) {
            if (ei.handle->DeviceGone())
                break;
            continue;
        }
        if (ei.table.empty() || read == 0 || read > 0xFFFF)
            continue;
        HidDataEntry& first = ei.table.front();
        first.isSet = false;
        CHidDevice::UnpackReport(report.data(), static_cast<std::uint16_t>(read),
                                 hid::ReportType::Input, ei.table.data(),
                                 static_cast<int>(ei.table.size()), ei.caps);
        if (first.isSet && first.isButton && !first.usageList.empty())
            HandleEvent(first.usageList[0], kind);
    }
    DebugOut::Line("MS 设备同步线程设定退出");
}

void CCorvantaMouseDevice::StopThreads() {
    CloseEventInterface(kKindMouse);
    CloseEventInterface(kKindReceiver);
    m_previewThread.Stop();
    CCorvantaUSBDevice::StopThreads();
}

} // namespace kx::model
