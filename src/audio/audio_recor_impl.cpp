#include "audio/audio_recor_impl.h"

#include "platform/settings_file.h"

namespace kx::audio {

CAudioRecorImpl::CAudioRecorImpl(QObject* parent)
    : QObject(parent), m_manager([this](const SpectrumBlock& s) {
          Deliver(CopyDataKind::Spectrum, s, m_spectraPending);
      }),
      // The portal's restore token lives beside the user's settings.
      m_sampler(MakeScreenSource(
          CurrentSession(),
          [this](const ScreenColours& c) {
              Deliver(CopyDataKind::ScreenColours, c, m_coloursPending);
          },
          (UserSettingsFile().parent_path() / "ScreenCastToken").string())) {}

CAudioRecorImpl::~CAudioRecorImpl() {
    // Both threads end before anything they deliver to goes.
    m_manager.Stop();
    m_sampler->Stop();
}

bool CAudioRecorImpl::Command(uint32_t key, int command, IAudioTarget* target) {
    if (key != kCommandKey)
        return false;
    switch (command) {
    case kSetTarget:
        m_target = target;
        return true;
    case kStartCapture:
        SendEmpty();
        m_manager.Start();
        return true;
    case kStopCapture:
        SendEmpty();
        m_manager.Stop();
        return true;
    case kStartSampler:
        m_sampler->Start();
        return true;
    case kStopSampler:
        m_sampler->Stop();
        return true;
    default:
        return false;
    }
}

void CAudioRecorImpl::SetSamplerArea(int x, int y, int width, int height) {
    m_sampler->SetArea(x, y, width, height);
}

void CAudioRecorImpl::SendEmpty() {
    if (m_target)
        m_target->OnCopyData(CopyDataKind::Empty, {});
}

template <size_t N>
void CAudioRecorImpl::Deliver(CopyDataKind kind, const std::array<int32_t, N>& block,
                              std::atomic<int>& pending) {
    // With eight blocks waiting, the ninth reads 8 here, takes its own count back and is dropped.
    if (pending.fetch_add(1) >= kMaxPending) {
        pending.fetch_sub(1);
        return;
    }
    // The block is copied, as the producer's buffer may be gone by then; the counter is a member,
    // and Qt discards queued calls once this object is destroyed.
    QMetaObject::invokeMethod(
        this,
        [this, kind, block, &pending] {
            pending.fetch_sub(1);
            if (m_target)
                m_target->OnCopyData(kind, block);
        },
        Qt::QueuedConnection);
}

} // namespace kx::audio
