// The main window's side of the sound capture and the screen sampler: it
// runs each while something takes it and keeps the last block of each for
// the music light modes.
#include "app/main_wnd.h"

#include "app/music_wnd.h"
#include "audio/audio_recor_impl.h"
#include "audio/music_mapping.h"
#include "device/access/supported_devices.h"
#include "device/model/base/corvanta_usb_device.h"
#include "platform/app_paths.h"
#include "platform/debug_out.h"
#include "ui/window_impl_base.h"

#include <QDateTime>
#include <QScreen>
#include <algorithm>

namespace kx {
namespace {

constexpr qint64 kLogEveryMs = 1000; // the debug output shows the flow, not every block

std::string Describe(audio::CopyDataKind kind, std::span<const int32_t> data) {
    if (kind == audio::CopyDataKind::Spectrum) {
        const auto peak = std::max_element(data.begin(), data.end());
        return "spectrum: peak bin " + std::to_string(peak - data.begin()) + " magnitude " +
               std::to_string(*peak);
    }
    std::string text = "screen colours:";
    for (int32_t v : data)
        text += " " + std::to_string(v);
    return text;
}

} // namespace

// The family page objects music goes to: the keyboard's and the mouse's.
model::CCorvantaUSBDevice* CMainWnd::MusicTarget(int page) const {
    const auto& family = m_families[static_cast<std::size_t>(page)];
    return family.empty() ? nullptr : family.front();
}

void CMainWnd::StartAudio() {
    if (m_audio || m_stopped)
        return;
    using audio::CAudioRecorImpl;
    m_audio = std::make_unique<CAudioRecorImpl>();
    m_audio->Command(CAudioRecorImpl::kCommandKey, CAudioRecorImpl::kSetTarget, this);
    // The sampler reads the monitor the window is on.
    if (QWidget* w = GetHWND(); w && w->screen()) {
        const QRect area = w->screen()->geometry();
        const qreal ratio = w->screen()->devicePixelRatio();
        m_audio->SetSamplerArea(qRound(area.x() * ratio), qRound(area.y() * ratio),
                                qRound(area.width() * ratio), qRound(area.height() * ratio));
    }
    UpdateLightInputs();
}

// The capture and the sampler cost CPU and wake-ups on every pass: each runs
// only while a device's light takes it (or, for the sound, the music window
// shows its levels).
void CMainWnd::UpdateLightInputs() {
    if (!m_audio)
        return;
    bool sound = m_musicWnd != nullptr, screen = false;
    for (const auto& family : m_families)
        for (const model::CCorvantaUSBDevice* d : family) {
            const model::CCorvantaUSBDevice::LightInputs in = d->GetLightInputs();
            sound = sound || in.sound;
            screen = screen || in.screen;
        }
    using audio::CAudioRecorImpl;
    if (sound != m_soundOn) {
        m_soundOn = sound;
        if (sound) {
            // The bands add up once per known entry of a family: counted as they are now.
            std::vector<audio::MusicMapping::Family> entries;
            for (int i = 0; i < m_known.Size(); ++i)
                entries.push_back(audio::MusicMapping::FamilyOfType(m_known.Entry(i).deviceType));
            m_music = std::make_unique<audio::MusicMapping>(std::move(entries));
        }
        m_audio->Command(CAudioRecorImpl::kCommandKey,
                         sound ? CAudioRecorImpl::kStartCapture : CAudioRecorImpl::kStopCapture);
        DebugOut::Line(sound ? "audio capture: wanted" : "audio capture: no longer wanted");
    }
    if (screen != m_samplerOn) {
        m_samplerOn = screen;
        m_audio->Command(CAudioRecorImpl::kCommandKey,
                         screen ? CAudioRecorImpl::kStartSampler : CAudioRecorImpl::kStopSampler);
    }
}

void CMainWnd::StopAudio() {
    m_audio.reset();
}

void CMainWnd::OnCopyData(audio::CopyDataKind kind, std::span<const int32_t> data) {
    std::span<int32_t> buffer;
    if (kind == audio::CopyDataKind::Spectrum)
        buffer = m_spectrum;
    else if (kind == audio::CopyDataKind::ScreenColours)
        buffer = m_screenColours;
    if (buffer.empty() || data.empty())
        return;
    // A longer block is cut to the buffer; a shorter one leaves the rest as it was.
    std::copy_n(data.begin(), std::min(data.size(), buffer.size()), buffer.begin());
    FeedMusic(kind);
    if (kind == audio::CopyDataKind::Spectrum && m_musicWnd)
        m_musicWnd->ShowLevels(m_spectrum);
    const size_t slot = kind == audio::CopyDataKind::Spectrum ? 0 : 1;
    const qint64 now = QDateTime::currentMSecsSinceEpoch();
    if (DebugOut::Enabled() && now - m_audioLogged[slot] >= kLogEveryMs) {
        m_audioLogged[slot] = now;
        DebugOut::Line(Describe(kind, buffer));
    }
}

void CMainWnd::FeedMusic(audio::CopyDataKind kind) {
    if (kind == audio::CopyDataKind::ScreenColours) {
        if (model::CCorvantaUSBDevice* keyboard = MusicTarget(kPageKeyboard))
            keyboard->MusicHookB(m_screenColours.data(), static_cast<int>(m_screenColours.size()));
        return;
    }
    if (!m_music)
        return;
    const audio::MusicMapping::Delivery due = m_music->OnSpectrum(m_spectrum);
    if (model::CCorvantaUSBDevice* keyboard = MusicTarget(kPageKeyboard);
        keyboard && due.keyboard) {
        const audio::MusicLevelsBlock block = m_music->KeyboardBlock();
        keyboard->MusicHookA(block.data(), static_cast<int>(block.size()));
    }
    if (model::CCorvantaUSBDevice* mouse = MusicTarget(kPageMouse); mouse && due.mouse) {
        const audio::MusicLevelsBlock block = m_music->MouseBlock();
        mouse->MusicHookA(block.data(), static_cast<int>(block.size()));
    }
}

// --- Music presets -----------------------------------------------------------------

MusicPresetFile CMainWnd::MusicFile() const {
    return MusicPresetFile(paths::UserDataRoot() / kAudioFileName,
                           paths::DefaultDataFolder() / kAudioFileName);
}

Json::Value& CMainWnd::MusicDevice() {
    if (!m_musicLoaded) {
        m_musicDevice = MusicFile().LoadDevice();
        m_musicLoaded = true;
    }
    return m_musicDevice;
}

void CMainWnd::ResetMusicPresets() {
    m_musicDevice = MusicFile().Reset();
    m_musicLoaded = true;
}

void CMainWnd::OnMusicSetting(ui::TNotifyUI&, int) {
    if (m_musicWnd)
        return; // one at a time
    MusicWnd wnd(GetPaintManager().GetResourceContext());
    if (!wnd.Create(GetHWND(), QStringLiteral("  "), ui::wndstyle::kTool, 0, 0, 369, 276))
        return;
    m_musicWnd = &wnd;
    UpdateLightInputs(); // the window shows the levels
    wnd.GetPaintManager().SetDPI(GetPaintManager().GetDPI());
    wnd.SetPresets(ReadMusicPresets(MusicDevice()));
    wnd.CenterWindow();
    const int result = wnd.ShowModal();
    m_musicWnd = nullptr;
    UpdateLightInputs();
    if (result != 1)
        return;
    WriteMusicPresets(MusicDevice(), wnd.Presets());
    if (!MusicFile().SaveDevice(MusicDevice()))
        DebugOut::Line("music presets not written: " + MusicFile().UserFile().string());
}

} // namespace kx
