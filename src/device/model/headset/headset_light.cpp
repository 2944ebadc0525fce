// The headset's lamps: its own colour wave, the lamp levels sent as twelve
// output reports from the preview thread whenever the colours change, and the
// push that paints the lamp buttons while the page is seen.
#include "device/model/headset/corvanta_di6533_device.h"

#include "device/model/base/device_key_button.h"
#include "device/model/headset/headset_lamps.h"

namespace kx::model {
namespace {

constexpr int kLampWriteMs = 33;

} // namespace

void CCorvantaDI6533Device::RunPreviewStep(std::uint8_t mode) {
    if (mode != kPadWaveMode)
        return CCorvantaMousePadDevice::RunPreviewStep(mode);
    {
        std::lock_guard lock(m_previewLock);
        PadEffectState effects{m_counters.position, 0};
        HeadsetWaveStep(effects, m_light, m_previewColors);
        m_counters.position = effects.position;
    }
    m_previewVersion.fetch_add(1, std::memory_order_release);
}

int CCorvantaDI6533Device::PushPeriodMs(bool pageShown) const {
    return PaintPeriodMs(pageShown); // the lamps are fed by the preview thread
}

bool CCorvantaDI6533Device::PreviewFeedsDevice() const {
    return m_softwareLight && m_command->IsOpen();
}

// The lamps show what the program sends, seen or not; the thread wakes at
// most as often as a push would, so this costs no more than the push did.
void CCorvantaDI6533Device::OnPreviewChanged() {
    // While synchronised or driven, whoever drives the lamps sends each step.
    if (!PreviewFeedsDevice() || m_command->IsSynchronised() || IsExternallyDriven() ||
        m_lampsQueued.exchange(true))
        return;
    WriteLampReports(LampReportsNow());
    m_lampsQueued = false;
}

std::vector<proto::hs::LampReport> CCorvantaDI6533Device::LampReportsNow() const {
    const std::vector<PerKeyColor> colors = PreviewColors();
    return LampReportsOf(LampLevelsOf(colors));
}

void CCorvantaDI6533Device::PushPreview() {
    NotePageSeen(isVisible() && IsWindowShown());
    if (!m_softwareLight)
        return;
    const std::uint64_t version = m_previewVersion.load(std::memory_order_acquire);
    if (version == m_paintedVersion)
        return; // the buttons show this already
    m_paintedVersion = version;
    const std::vector<PerKeyColor> colors = PreviewColors();
    for (std::size_t i = 0; i < colors.size() && i < proto::hs::kLamps; ++i) {
        CDeviceKeyButtonUI* button = LightButton(static_cast<int>(i));
        if (button && button->IsVisible())
            button->SetLight(ButtonColorWord(colors[i]), colors[i].alpha, true);
    }
}

void CCorvantaDI6533Device::SendPreviewColours() {
    if (!m_softwareLight || !m_command->IsOpen() || m_lampsQueued.exchange(true))
        return;
    OnDevice([this] {
        WriteLampReports(LampReportsNow());
        m_lampsQueued = false;
    });
}

void CCorvantaDI6533Device::WriteLampReports(const std::vector<proto::hs::LampReport>& reports) {
    CHidDevice& handle = m_command->WiredDevice();
    std::lock_guard light(m_command->LightLock()); // then the exchange lock
    std::lock_guard exchange(m_command->ExchangeLock());
    for (const proto::hs::LampReport& r : reports) {
        std::uint32_t written = 0;
        handle.WriteReport(r.data(), static_cast<std::uint32_t>(r.size()), &written, kLampWriteMs);
    }
}

} // namespace kx::model
