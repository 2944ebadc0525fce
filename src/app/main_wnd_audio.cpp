// The main window's side of the sound capture and the screen sampler: it
// starts both once it has its place on a monitor and keeps the last block of
// each for the music light modes.
#include "app/main_wnd.h"

#include "audio/audio_recor_impl.h"
#include "platform/debug_out.h"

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
    m_audio->Command(CAudioRecorImpl::kCommandKey, CAudioRecorImpl::kStartSampler);
    m_audio->Command(CAudioRecorImpl::kCommandKey, CAudioRecorImpl::kStartCapture);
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
    const size_t slot = kind == audio::CopyDataKind::Spectrum ? 0 : 1;
    const qint64 now = QDateTime::currentMSecsSinceEpoch();
    if (DebugOut::Enabled() && now - m_audioLogged[slot] >= kLogEveryMs) {
        m_audioLogged[slot] = now;
        DebugOut::Line(Describe(kind, buffer));
    }
}

} // namespace kx
