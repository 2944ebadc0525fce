// The keyboard's worker threads: the light preview and one event reader per
// event interface. Neither touches a control: painting happens in the push on
// the UI thread, and events hand their page work to the UI thread.
#include "device/model/keyboard/corvanta_keyboard_device.h"

#include "device/model/base/device_events.h"
#include "device/model/base/preview_schedule.h"
#include "device/model/keyboard/keyboard_live_frame.h"
#include "platform/debug_out.h"
#include "ui/paint_manager.h"
#include "ui/ui_thread.h"

namespace kx::model {
namespace {

using namespace std::chrono_literals;

constexpr int kKindKeyboard = 1;
constexpr int kKindReceiver = 9;
constexpr int kRefreshDelayMs = 50;
constexpr std::uint8_t kPressPhase = 1;
constexpr std::uint8_t kReleasePhase = 2;
constexpr std::size_t kMinEventReport = 64;
// One counter tick of the step thresholds: the tick the original pass counted.
constexpr auto kPreviewTick = 2ms;
constexpr auto kEffectPeriod = 5ms; // the custom effect's player keeps its own time
constexpr auto kPreviewIdleRecheck = 100ms;
// Nothing shows a step sooner than the push that paints it.
constexpr auto kShowPeriod = 33ms;
constexpr int kMaxCatchUpSteps = 32;
constexpr auto kFramePeriod = 10ms; // the live frame cadence on the cable
constexpr auto kFramePeriodWireless = 50ms;
constexpr auto kFailedFramePause = 200ms;

} // namespace

// --- Preview -------------------------------------------------------------------------

void CCorvantaKeyboardDevice::ResetPreviewState() {
    std::lock_guard lock(m_previewLock);
    m_counters = {};
    m_lightState.phase = 0;
    ClearReactiveState();
    m_lightState.pressed.fill(false);
    m_lightState.colorIndex.fill(0);
    m_lightState.ripples = {};
    ResetMusicInputs(m_music);
}

void CCorvantaKeyboardDevice::StartPreviewThread() {
    m_previewThread.Start(
        [this](std::stop_token stop, WorkerThread& self) { PreviewLoop(stop, self); },
        "kx kbd preview");
}

bool CCorvantaKeyboardDevice::PlaysCustomEffect(std::uint8_t mode) {
    return mode == 0 || mode == 28 || mode > lightmode::kMusicColor;
}

bool CCorvantaKeyboardDevice::IsCustomEffect(std::uint8_t mode) const {
    return mode >= kKeyboardBuiltInModes &&
           static_cast<std::size_t>(mode - kKeyboardBuiltInModes) < m_customEffects.size();
}

// The thread sleeps until the next step its mode and speed ask for, or the
// next live frame; a still mode is drawn once and then waits for a change.
// Nothing shows a step sooner than the push paints it or the next frame
// carries it, so the steps due meanwhile run together: the thread wakes at
// the paint's pace, or once per frame in the streamed modes, and every effect
// keeps its speed. Unseen and not streaming, it waits until the page is shown.
void CCorvantaKeyboardDevice::PreviewLoop(std::stop_token stop, WorkerThread& self) {
    using Clock = std::chrono::steady_clock;
    Clock::time_point nextStep = Clock::now(), nextFrame = Clock::now();
    std::uint8_t lastMode = 0xFF;
    bool stillDrawn = false;
    while (!stop.stop_requested()) {
        if (PreviewRests()) {
            // The light synchronisation drives the preview meanwhile.
            if (!self.Wait(stop, kPreviewIdleRecheck))
                break;
            stillDrawn = false;
            continue;
        }
        const std::uint8_t mode = m_previewMode.load();
        const bool streamed = IsStreamedMode(mode);
        if (!m_pageSeen.load() && !streamed) {
            // The keyboard runs its effect itself and nobody sees the picture:
            // the push wakes us when the page is shown again.
            if (!self.Wait(stop, kPreviewIdleRecheck * 600))
                break;
            continue;
        }
        const Clock::time_point now = Clock::now();
        if (m_previewDirty.exchange(false) || mode != lastMode) {
            stillDrawn = false;
            nextStep = now;
            nextFrame = now;
            lastMode = mode;
        }
        bool stepped = false;
        // The steps and the overlays over them are seen together or not at
        // all: a push or a frame in between would show the overlaid keys lit.
        // (The effect player takes the effect lock first; it stays outside.)
        std::unique_lock<std::recursive_mutex> hold(m_previewLock, std::defer_lock);
        if (!PlaysCustomEffect(mode))
            hold.lock();
        if (IsStillMode(mode)) {
            if (!stillDrawn) {
                RunPreviewStep(mode);
                stillDrawn = stepped = true;
            }
        } else if (now >= nextStep) {
            // The effect player keeps its own time; counted steps catch up.
            const bool counted = !PlaysCustomEffect(mode);
            const Clock::duration period =
                counted ? kPreviewTick * std::max(1, StepThreshold(mode, m_previewSpeed.load()))
                        : Clock::duration(kEffectPeriod);
            int steps = 0;
            do {
                RunPreviewStep(mode);
                nextStep += period;
            } while (counted && now >= nextStep && ++steps < kMaxCatchUpSteps);
            if (nextStep < now)
                nextStep = now + period; // after a stall the effect goes on from now
            stepped = true;
        }
        const bool animatedOverlays = HasAnimatedOverlays();
        if (stepped || animatedOverlays) {
            ApplyLightOverlays();
            m_previewVersion.fetch_add(1, std::memory_order_release);
        }
        if (hold.owns_lock())
            hold.unlock();
        Clock::time_point due = now + kPreviewIdleRecheck * 600; // no step due: a change wakes us
        if (!IsStillMode(mode) || animatedOverlays)
            due = std::max(nextStep, now + kShowPeriod);
        if (streamed) {
            if (now >= nextFrame) {
                if (StreamLiveFrame() != proto::kResultOk)
                    self.Wait(stop, kFailedFramePause);
                const auto cadence = m_command->IsWireless() ? kFramePeriodWireless : kFramePeriod;
                // Frames keep their cadence; after a stall they start from now.
                nextFrame = nextFrame + cadence > Clock::now() ? nextFrame + cadence
                                                               : Clock::now() + cadence;
            }
            due = nextFrame; // the steps due by then run with it
        }
        if (!self.WaitUntil(stop, due))
            break;
    }
    DebugOut::Line("KB灯光线程设定退出");
}

// A frame equal to the last one (silence, a still screen) is not built again;
// it is still sent, at the cadence the keyboard expects.
int CCorvantaKeyboardDevice::StreamLiveFrame() {
    if (!m_softwareLight.load())
        return proto::kResultOk;
    const int slotCount = KeySlotCount();
    ColorTable frame; // a copy: the light synchronisation sends from the command worker
    {
        std::lock_guard lock(m_previewLock);
        if (m_frameSlots != slotCount || m_frameColours != m_previewColors) {
            m_frame = LiveFrame(m_previewColors, m_maps, slotCount);
            m_frameColours = m_previewColors;
            m_frameSlots = slotCount;
        }
        frame = m_frame;
    }
    return m_command->StreamLiveColors(frame.data(), ColorTableLength(slotCount));
}

void CCorvantaKeyboardDevice::RequestPreviewPass() {
    m_previewDirty = true;
    m_previewThread.Wake();
}

bool CCorvantaKeyboardDevice::IsStillMode(std::uint8_t mode) {
    return mode == lightmode::kStatic || mode == lightmode::kCustomColors ||
           mode == lightmode::kOff;
}

bool CCorvantaKeyboardDevice::IsStreamedMode(std::uint8_t mode) {
    return mode == lightmode::kMusicRhythm || mode == lightmode::kMusicColor;
}

bool CCorvantaKeyboardDevice::HasAnimatedOverlays() const {
    std::lock_guard lock(m_previewLock);
    return OverlaysAnimate(m_overlays);
}

void CCorvantaKeyboardDevice::RunPreviewStep(std::uint8_t mode) {
    using Step = void (CCorvantaKeyboardDevice::*)();
    struct ModeStep {
        std::uint8_t mode;
        Step step;
    };
    // The effects the base provides and the keyboard's own versions of two of them.
    static constexpr ModeStep kSteps[] = {
        {2, &CCorvantaKeyboardDevice::PreviewSpectrum},
        {3, &CCorvantaKeyboardDevice::PreviewBreathing},
        {18, &CCorvantaKeyboardDevice::PreviewStatic},
        {20, &CCorvantaKeyboardDevice::PreviewOff},
        {23, &CCorvantaKeyboardDevice::PreviewFlash},
        {26, &CCorvantaKeyboardDevice::PreviewBreathingPalette},
        {27, &CCorvantaKeyboardDevice::PreviewFlashPalette},
        {lightmode::kReactive, &CCorvantaKeyboardDevice::ReactiveStep},
        {lightmode::kMusicRhythm, &CCorvantaKeyboardDevice::MusicRhythm},
        {lightmode::kMusicColor, &CCorvantaKeyboardDevice::MusicColor},
    };
    for (const ModeStep& s : kSteps)
        if (s.mode == mode)
            return (this->*s.step)();
    if (PlaysCustomEffect(mode)) {
        std::scoped_lock lock(m_effectLock, m_previewLock);
        PlayCustomEffect(m_player, m_effectSteps, TickMs(), m_previewColors);
        return;
    }
    std::lock_guard lock(m_previewLock);
    RunKeyboardStep(mode, m_lightState, m_reactive, m_light, m_previewColors);
}

void CCorvantaKeyboardDevice::PreviewBreathing() {
    std::lock_guard lock(m_previewLock);
    BreathingStep(m_lightState, m_light, m_previewColors);
}

void CCorvantaKeyboardDevice::PreviewStatic() {
    std::lock_guard lock(m_previewLock);
    StaticStep(m_light, m_previewColors);
}

// Reactive mode: a pressed key brightens towards full, a released one fades.
void CCorvantaKeyboardDevice::ReactiveStep() {
    std::lock_guard lock(m_previewLock);
    RunKeyboardStep(lightmode::kReactive, m_lightState, m_reactive, m_light, m_previewColors);
}

// --- Music ---------------------------------------------------------------------------
// The hooks run on the UI thread and the steps on the preview thread; both
// hold the preview lock, so a step never mixes two deliveries.

void CCorvantaKeyboardDevice::KeepAudio(const AudioLightSetting& audio) {
    m_audio = audio;
    std::lock_guard lock(m_previewLock);
    m_previewAudio = audio;
}

CCorvantaUSBDevice::LightInputs CCorvantaKeyboardDevice::GetLightInputs() const {
    if (!m_command->IsOpen() || !m_softwareLight.load())
        return {};
    const std::uint8_t mode = GetLightSettingRecord().mode;
    return {mode == lightmode::kMusicRhythm, mode == lightmode::kMusicColor};
}

void CCorvantaKeyboardDevice::MusicHookA(const int* values, int count) {
    std::lock_guard lock(m_previewLock);
    const bool beatMode = m_light.mode == lightmode::kMusicRhythm && m_previewAudio.audioMode == 2;
    if (TakeMusicLevels(m_music, values, count, beatMode))
        StartRipple(m_lightState.ripples, kBeatRippleAt);
}

void CCorvantaKeyboardDevice::MusicHookB(const int* values, int count) {
    std::lock_guard lock(m_previewLock);
    TakeMusicColours(m_music, values, count);
}

void CCorvantaKeyboardDevice::MusicRhythm() {
    std::lock_guard lock(m_previewLock);
    MusicRhythmStep(m_music, m_lightState, m_reactive, m_light, m_previewAudio, m_previewColors);
}

void CCorvantaKeyboardDevice::MusicColor() {
    std::lock_guard lock(m_previewLock);
    MusicColorStep(m_music, m_light, m_previewColors);
}

void CCorvantaKeyboardDevice::ApplyLightOverlays() {
    std::lock_guard lock(m_previewLock);
    ApplyOverlays(m_overlays, TickMs(), m_previewColors);
}

std::vector<LightEffectStep> CCorvantaKeyboardDevice::EffectSteps() const {
    std::lock_guard lock(m_effectLock);
    return m_effectSteps;
}

void CCorvantaKeyboardDevice::StartKeyEffect(int position, int phase) {
    if (position < 0 || position >= static_cast<int>(kReactivePositions))
        return;
    {
        std::lock_guard lock(m_previewLock);
        StartKeyPress(m_previewMode.load(), m_lightState, m_reactive,
                      static_cast<std::uint8_t>(position), phase);
    }
    RequestPreviewPass();
}

void CCorvantaKeyboardDevice::OnKeyEvent(int slot, int phase) {
    if (slot < 0 || slot >= kNoSlot)
        return; // 255 marks positions the keyboard lacks
    std::lock_guard lock(m_previewLock);
    for (std::size_t p = 0; p < kKeyboardPositionCount; ++p) {
        if (m_maps.slotOf[p] == slot) {
            DebugOut::Line("key slot " + std::to_string(slot) +
                           (phase == kPressPhase ? " pressed" : " released") + ": position " +
                           std::to_string(p));
            return StartKeyEffect(static_cast<int>(p), phase);
        }
    }
}

// --- Events ------------------------------------------------------------------------------

void CCorvantaKeyboardDevice::PostToPage(std::function<void()> call) {
    ui::PostToUiThread(this, std::move(call));
}

void CCorvantaKeyboardDevice::HandleEvent(std::uint16_t code) {
    const DeviceEvent e = DecodeKeyboardEvent(code);
    switch (e.kind) {
    case EventKind::Reload:
        s_reloadDue = true;
        [[fallthrough]];
    case EventKind::Refresh:
        PostToPage([this] {
            if (ui::CPaintManagerUI* pm = GetManager())
                pm->SetTimer(TimerHost(), timer::kRefresh, kRefreshDelayMs);
            else
                OnRefreshRequest();
        });
        break;
    case EventKind::KeyPress:
    case EventKind::KeyRelease:
        OnKeyEvent(e.slot, e.kind == EventKind::KeyPress ? kPressPhase : kReleasePhase);
        break;
    case EventKind::ProfileSwitch:
        if (!m_command->IsOpen())
            break;
        m_profileIndex = e.profile;
        if (e.marked) {
            std::lock_guard lock(m_recordLock);
            m_record[record::kProfileEventByte] = e.mark;
        }
        PostToPage([this] { RefreshPage(); });
        break;
    case EventKind::Ignored:
        break;
    }
}

CCorvantaKeyboardDevice::EventInterface* CCorvantaKeyboardDevice::InterfaceOf(int kind) {
    if (kind == kKindKeyboard)
        return &m_events[0];
    if (kind == kKindReceiver)
        return &m_events[1];
    return nullptr;
}

bool CCorvantaKeyboardDevice::EventThreadRunning(int kind) const {
    return const_cast<CCorvantaKeyboardDevice*>(this)->InterfaceOf(kind) &&
           const_cast<CCorvantaKeyboardDevice*>(this)->InterfaceOf(kind)->thread.Running();
}

void CCorvantaKeyboardDevice::CloseEventInterface(int kind) {
    EventInterface* ei = InterfaceOf(kind);
    if (!ei || !ei->handle)
        return;
    ei->open = false;
    ei->handle->Close(); // releases a read that waits for ever
    ei->thread.Stop();
}

bool CCorvantaKeyboardDevice::SetEventInterface(const std::string& path, int kind) {
    EventInterface* ei = InterfaceOf(kind);
    if (!ei)
        return false;
    if (!ei->handle)
        ei->handle = kind == kKindKeyboard ? &m_notification->WiredDevice()
                                           : &m_notification->WirelessDevice();
    CloseEventInterface(kind);
    if (!ei->handle->Open(path, true, true, true, false))
        return false;
    ei->table = ei->handle->DataTable(hid::ReportType::Input);
    ei->caps = ei->handle->GetCollectionCaps();
    ei->inputLength = ei->handle->GetCaps().inputReportByteLength;
    ei->open = true;
    ei->thread.Start(
        [this, ei](std::stop_token stop, WorkerThread& self) { EventLoop(*ei, stop, self); },
        "kx kbd events");
    return true;
}

void CCorvantaKeyboardDevice::EventLoop(EventInterface& ei, std::stop_token stop,
                                        WorkerThread& self) {
    std::vector<std::uint8_t> report(std::max<std::size_t>(ei.inputLength, kMinEventReport));
    while (self.Wait(stop, 1ms)) {
        if (!ei.open)
            continue;
        std::uint32_t read = 0;
        if (!ei.handle->ReadReport(report.data(), static_cast<std::uint32_t>(report.size()), &read,
                                   CHidDevice::kInfinite)) {
            if (ei.handle->DeviceGone())
                break; // unplugged: no read can succeed, discovery handles the removal
            continue;
        }
        if (const auto code = EventCode(ei, report.data(), read))
            HandleEvent(*code);
    }
    DebugOut::Line("MS 设备同步线程设定退出");
}

std::optional<std::uint16_t> CCorvantaKeyboardDevice::EventCode(EventInterface& ei,
                                                                const std::uint8_t* report,
                                                                std::uint32_t length) {
    if (ei.table.empty() || length == 0 || length > 0xFFFF)
        return std::nullopt;
    HidDataEntry& first = ei.table.front();
    first.isSet = false;
    CHidDevice::UnpackReport(report, static_cast<std::uint16_t>(length), hid::ReportType::Input,
                             ei.table.data(), static_cast<int>(ei.table.size()), ei.caps);
    if (!first.isSet || !first.isButton || first.usageList.empty())
        return std::nullopt;
    return first.usageList[0];
}

void CCorvantaKeyboardDevice::StopThreads() {
    CloseEventInterface(kKindKeyboard);
    CloseEventInterface(kKindReceiver);
    m_previewThread.Stop();
    CCorvantaUSBDevice::StopThreads();
}

} // namespace kx::model
