// The pad's worker threads: the light preview of its lamps and the reader of
// its notification collection. Neither touches a control: the push paints on
// the UI thread and the refresh event hands its work to it.
#include "device/model/mousepad/corvanta_mouse_pad_device.h"

#include "platform/debug_out.h"
#include "ui/paint_manager.h"
#include "ui/ui_thread.h"

#include <algorithm>

namespace kx::model {
namespace {

using namespace std::chrono_literals;

constexpr int kRefreshDelayMs = 500;
constexpr std::size_t kMinEventReport = 64;
// One counted tick of the step thresholds: a pass waits 1 ms and sleeps 1 ms.
constexpr auto kPreviewTick = 2ms;
constexpr auto kEffectPeriod = 5ms;
// Nothing shows a step sooner than the push that paints (or, on the headset,
// sends) it: the steps due meanwhile run together, at most this often.
constexpr auto kShowPeriod = 33ms;
constexpr int kMaxCatchUpSteps = 32;
constexpr auto kPreviewIdleRecheck = 100ms;
constexpr std::uint8_t kStillModes[] = {3, 8}; // static, off

bool IsStill(std::uint8_t mode) {
    return std::find(std::begin(kStillModes), std::end(kStillModes), mode) != std::end(kStillModes);
}

// Modes 5 and above 8 play the custom light effect.
bool PlaysCustomEffect(std::uint8_t mode) {
    return mode == 5 || mode > 8;
}

} // namespace

void CCorvantaMousePadDevice::StartPreviewThread() {
    m_previewThread.Start(
        [this](std::stop_token stop, WorkerThread& self) { PreviewLoop(stop, self); },
        PreviewThreadName());
}

void CCorvantaMousePadDevice::RequestPreviewPass() {
    m_previewDirty = true;
    m_previewThread.Wake();
}

PadEffectState CCorvantaMousePadDevice::EffectState() const {
    std::lock_guard lock(m_previewLock);
    return m_effects;
}

// The thread sleeps until its mode's next step; a still mode is drawn once
// (again on every pass while a per-lamp overlay animates).
void CCorvantaMousePadDevice::PreviewLoop(std::stop_token stop, WorkerThread& self) {
    using Clock = std::chrono::steady_clock;
    Clock::time_point next = Clock::now();
    std::uint8_t lastMode = 0xFF;
    bool stillDrawn = false;
    while (!stop.stop_requested()) {
        if (PreviewRests()) {
            if (!self.Wait(stop, kPreviewIdleRecheck))
                break;
            stillDrawn = false;
            continue;
        }
        if (!m_pageSeen.load() && PushPeriodMs(false) == 0 && !PreviewFeedsDevice()) {
            // Nobody sees the lamps and nothing is sent: the push wakes us when
            // the page is shown again.
            if (!self.Wait(stop, kPreviewIdleRecheck * 600))
                break;
            continue;
        }
        const std::uint8_t mode = m_previewMode.load();
        const Clock::time_point now = Clock::now();
        if (m_previewDirty.exchange(false) || mode != lastMode) {
            stillDrawn = false;
            next = now;
            lastMode = mode;
        }
        bool animatedOverlays = false;
        {
            std::lock_guard lock(m_previewLock);
            animatedOverlays = OverlaysAnimate(m_overlays);
        }
        Clock::time_point due = now + kPreviewIdleRecheck * 600; // a change wakes us
        bool stepped = false;
        if (IsStill(mode)) {
            if (!stillDrawn)
                RunPreviewStep(mode);
            stepped = !stillDrawn;
            stillDrawn = true;
        } else if (now >= next) {
            // The effect player keeps its own time; counted steps catch up.
            const bool counted = !PlaysCustomEffect(mode);
            const Clock::duration period =
                counted ? Clock::duration(kPreviewTick * PadStepThreshold(m_previewSpeed.load()))
                        : Clock::duration(kEffectPeriod);
            int steps = 0;
            do {
                RunPreviewStep(mode);
                next += period;
            } while (counted && now >= next && ++steps < kMaxCatchUpSteps);
            if (next < now)
                next = now + period; // after a stall the effect goes on from now
            stepped = true;
        }
        if (!IsStill(mode))
            due = std::max(next, now + kShowPeriod);
        if (stepped || animatedOverlays) {
            {
                std::lock_guard lock(m_previewLock);
                ApplyOverlays(m_overlays, TickMs(), m_previewColors);
                m_previewVersion.fetch_add(1, std::memory_order_release);
            }
            OnPreviewChanged();
        }
        if (animatedOverlays)
            due = std::min(due, now + kShowPeriod);
        if (!self.WaitUntil(stop, due))
            break;
    }
    DebugOut::Line("MS灯光线程设定退出");
}

void CCorvantaMousePadDevice::RunPreviewStep(std::uint8_t mode) {
    using Step = void (CCorvantaMousePadDevice::*)();
    struct ModeStep {
        std::uint8_t mode;
        Step step;
    };
    static constexpr ModeStep kBaseSteps[] = {
        {1, &CCorvantaMousePadDevice::PreviewSpectrum},
        {2, &CCorvantaMousePadDevice::PreviewBreathing},
        {3, &CCorvantaMousePadDevice::PreviewStatic},
        {4, &CCorvantaMousePadDevice::PreviewFlash},
        {8, &CCorvantaMousePadDevice::PreviewOff},
    };
    for (const ModeStep& s : kBaseSteps)
        if (s.mode == mode) {
            (this->*s.step)();
            m_previewVersion.fetch_add(1, std::memory_order_release);
            return;
        }
    if (PlaysCustomEffect(mode)) {
        std::scoped_lock lock(m_effectLock, m_previewLock);
        PlayCustomEffect(m_player, m_effectSteps, TickMs(), m_previewColors);
    } else {
        std::lock_guard lock(m_previewLock);
        const LampLevels levels(m_reactive.data(), m_previewColors.size());
        m_effects.position = m_counters.position;
        if (mode == kPadWaveMode)
            PadWaveStep(m_effects, m_light, m_previewColors);
        else if (mode == kPadRingMode)
            PadRingStep(m_effects, m_ring, levels, m_light, m_previewColors);
        else
            PadPairsStep(m_effects, m_ring, levels, m_light, m_previewColors);
        m_counters.position = m_effects.position;
    }
    m_previewVersion.fetch_add(1, std::memory_order_release);
}

void CCorvantaMousePadDevice::LightPatternKeys() {
    std::lock_guard lock(m_previewLock);
    LightLampsFromRing(m_ring, LampLevels(m_reactive.data(), m_previewColors.size()));
}

void CCorvantaMousePadDevice::PushPreview() {
    // Shown on screen: the selected tab of a window that is neither hidden nor minimised.
    const bool seen = isVisible() && IsWindowShown();
    if (m_pageSeen.exchange(seen) != seen && seen)
        RequestPreviewPass();
    CCorvantaUSBDevice::PushPreview();
}

// --- Events ------------------------------------------------------------------------------

void CCorvantaMousePadDevice::HandleEvent(std::uint16_t code) {
    if (code != proto::pad::kEventRefresh)
        return; // the pad sends nothing else the program acts on
    ui::PostToUiThread(this, [this] {
        if (ui::CPaintManagerUI* pm = GetManager())
            pm->SetTimer(TimerHost(), timer::kRefresh, kRefreshDelayMs);
        else
            OnRefreshRequest();
    });
}

void CCorvantaMousePadDevice::CloseEventInterface(int kind) {
    if (kind != kTypeMousePad || !m_events.handle)
        return;
    m_events.open = false;
    m_events.handle->Close(); // releases a read that waits for ever
    m_events.thread.Stop();
}

bool CCorvantaMousePadDevice::SetEventInterface(const std::string& path, int kind) {
    if (kind != kTypeMousePad)
        return false;
    if (!m_events.handle)
        m_events.handle = &m_notification->WiredDevice();
    CloseEventInterface(kind);
    if (!m_events.handle->Open(path, true, true, true, false))
        return false;
    m_events.table = m_events.handle->DataTable(hid::ReportType::Input);
    m_events.caps = m_events.handle->GetCollectionCaps();
    m_events.inputLength = m_events.handle->GetCaps().inputReportByteLength;
    m_events.open = true;
    m_events.thread.Start(
        [this](std::stop_token stop, WorkerThread& self) { EventLoop(stop, self); },
        "kx pad events");
    return true;
}

void CCorvantaMousePadDevice::EventLoop(std::stop_token stop, WorkerThread& self) {
    EventInterface& ei = m_events;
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
            HandleEvent(first.usageList[0]);
    }
    DebugOut::Line("MS设备同步线程设定退出");
}

void CCorvantaMousePadDevice::StopThreads() {
    CloseEventInterface(kTypeMousePad);
    m_previewThread.Stop();
    CCorvantaUSBDevice::StopThreads();
}

} // namespace kx::model
