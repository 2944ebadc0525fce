// The base preview: the shared effects on the preview buffer, the reactive
// levels and the pattern ring, and the push that paints the light buttons and
// sends the live frame.
#include "device/model/base/corvanta_usb_device.h"

#include "device/model/base/device_key_button.h"

#include <thread>

namespace kx::model {
namespace {

constexpr std::uint8_t kLiveFrameMode = 11;
constexpr int kPushWiredMs = 10;
constexpr int kPushWirelessMs = 50;
// Painting only: at most 30 times a second.
constexpr int kPaintPeriodMs = 33;
constexpr auto kFailedFramePause = std::chrono::milliseconds(200);
constexpr std::size_t kPatternLitKeys = 9;
constexpr std::uint8_t kLit = 255;

} // namespace

void CCorvantaUSBDevice::PreviewBreathing() {
    std::lock_guard lock(m_previewLock);
    model::PreviewBreathing(m_counters, m_light, m_previewColors);
}

void CCorvantaUSBDevice::PreviewBreathingPalette() {
    std::lock_guard lock(m_previewLock);
    model::PreviewBreathingPalette(m_counters, m_light, m_previewColors);
}

void CCorvantaUSBDevice::PreviewStatic() {
    std::lock_guard lock(m_previewLock);
    model::PreviewStatic(m_light, m_previewColors);
}

void CCorvantaUSBDevice::PreviewSpectrum() {
    std::lock_guard lock(m_previewLock);
    model::PreviewSpectrum(m_counters, m_light, m_previewColors);
}

void CCorvantaUSBDevice::PreviewFlash() {
    std::lock_guard lock(m_previewLock);
    model::PreviewFlash(m_counters, m_light, TickMs(), m_previewColors);
}

void CCorvantaUSBDevice::PreviewFlashPalette() {
    std::lock_guard lock(m_previewLock);
    model::PreviewFlashPalette(m_counters, m_light, TickMs(), m_previewColors);
}

void CCorvantaUSBDevice::PreviewOff() {
    std::lock_guard lock(m_previewLock);
    model::PreviewOff(m_previewColors);
}

void CCorvantaUSBDevice::SetPreviewColor(int index, const PerKeyColor& color) {
    std::lock_guard lock(m_previewLock);
    if (index >= 0 && index < static_cast<int>(m_previewColors.size())) {
        m_previewColors[static_cast<std::size_t>(index)] = color;
        m_previewVersion.fetch_add(1, std::memory_order_release);
    }
}

PerKeyColor CCorvantaUSBDevice::GetPreviewColor(int index) const {
    std::lock_guard lock(m_previewLock);
    if (index >= 0 && index < static_cast<int>(m_previewColors.size()))
        return m_previewColors[static_cast<std::size_t>(index)];
    return {};
}

std::vector<PerKeyColor> CCorvantaUSBDevice::PreviewColors() const {
    std::lock_guard lock(m_previewLock);
    return m_previewColors;
}

PreviewCounters CCorvantaUSBDevice::GetPreviewCounters() const {
    std::lock_guard lock(m_previewLock);
    return m_counters;
}

void CCorvantaUSBDevice::PaintLightButton(int index, std::uint32_t colorWord, int alpha) {
    if (CDeviceKeyButtonUI* button = LightButton(index))
        button->SetLight(colorWord, alpha, true);
}

int CCorvantaUSBDevice::PushPeriodMs(bool pageShown) const {
    // The push streams the live frame in mode 11: the device needs the link's
    // cadence then; otherwise it only paints.
    if (GetLightSettingRecord().mode == kLiveFrameMode)
        return m_command->IsWireless() ? kPushWirelessMs : kPushWiredMs;
    return PaintPeriodMs(pageShown);
}

int CCorvantaUSBDevice::PaintPeriodMs(bool pageShown) {
    return pageShown ? kPaintPeriodMs : 0; // nobody looks: the push rests until shown
}

int CCorvantaUSBDevice::LiveFrameLength() const {
    const std::size_t n =
        m_command->IsWireless() ? m_previewColors.size() : m_info[proto::kInfoKeyCount];
    return static_cast<int>(std::min(n * 3, kLiveFrameBytes));
}

void CCorvantaUSBDevice::PushPreview() {
    if (!m_softwareLight)
        return;
    const std::uint64_t version = m_previewVersion.load(std::memory_order_acquire);
    const bool streams = GetLightSettingRecord().mode == kLiveFrameMode;
    if (version == m_paintedVersion && !streams)
        return; // nothing new to show or send
    const std::vector<PerKeyColor> colors = PreviewColors();
    if (version != m_paintedVersion) {
        m_paintedVersion = version;
        for (std::size_t i = 0; i < colors.size(); ++i) {
            CDeviceKeyButtonUI* button = LightButton(static_cast<int>(i));
            if (button && button->IsVisible())
                button->SetLight(ButtonColorWord(colors[i]), colors[i].alpha, true);
        }
    }
    // One frame in flight at most: a slow device drops frames, not the window.
    if (!streams || m_frameQueued.exchange(true))
        return;
    OnDevice([this, frame = BaseLiveFrame(colors), length = LiveFrameLength()] {
        if (m_command->StreamLiveColors(frame.data(), length) != proto::kResultOk)
            std::this_thread::sleep_for(kFailedFramePause);
        m_frameQueued = false;
    });
}

void CCorvantaUSBDevice::SendPreviewColours() {
    if (!m_softwareLight || !m_command->IsOpen() || m_frameQueued.exchange(true))
        return;
    // The colours are taken when the frame goes out: the newest step wins.
    OnDevice([this] {
        const std::vector<std::uint8_t> frame = BaseLiveFrame(PreviewColors());
        if (m_command->StreamLiveColors(frame.data(), LiveFrameLength()) != proto::kResultOk)
            std::this_thread::sleep_for(kFailedFramePause);
        m_frameQueued = false;
    });
}

// --- Reactive levels and the pattern ring ------------------------------------------

std::uint8_t CCorvantaUSBDevice::ReactiveLevel(int position) const {
    std::lock_guard lock(m_previewLock);
    return position >= 0 && position < static_cast<int>(kReactivePositions)
               ? m_reactive[static_cast<std::size_t>(position)]
               : 0;
}

void CCorvantaUSBDevice::SetReactiveLevel(int position, std::uint8_t level) {
    std::lock_guard lock(m_previewLock);
    if (position >= 0 && position < static_cast<int>(kReactivePositions))
        m_reactive[static_cast<std::size_t>(position)] = level;
}

void CCorvantaUSBDevice::FadeKey(int position, int mode) {
    std::lock_guard lock(m_previewLock);
    if (position >= 0 && position < static_cast<int>(kReactivePositions)) {
        std::uint8_t& level = m_reactive[static_cast<std::size_t>(position)];
        level = FadeLevel(level, mode);
    }
}

void CCorvantaUSBDevice::LightPatternKeys() {
    std::lock_guard lock(m_previewLock);
    for (std::size_t i = 0; i < kPatternLitKeys; ++i)
        if (m_ring[i] != 0)
            m_reactive[i] = kLit;
}

void CCorvantaUSBDevice::RotatePattern(std::uint8_t direction) {
    std::lock_guard lock(m_previewLock);
    RotateRing(m_ring, direction);
}

void CCorvantaUSBDevice::ClearReactiveState() {
    std::lock_guard lock(m_previewLock);
    m_reactive.fill(0);
    m_ring.fill(0);
}

} // namespace kx::model
