// The command interface through which the main window starts the sound
// capture and the screen sampler, and through which both deliver to it. The
// main window owns the one instance; results reach the target on the thread
// that owns this object.
#pragma once

#include "audio/audio_blocks.h"
#include "audio/audio_manager.h"
#include "platform/screen/screen_source.h"

#include <QObject>
#include <atomic>
#include <cstdint>
#include <memory>

namespace kx::audio {

class CAudioRecorImpl : public QObject {
public:
    // Calls with another key are ignored, so a stray caller cannot start capture.
    static constexpr uint32_t kCommandKey = 0x4B584143;
    enum Command : int {
        kSetTarget = 0,
        kStartCapture = 1,
        kStopCapture = 2,
        kStartSampler = 3,
        kStopSampler = 4,
    };
    // Blocks of one kind waiting for the target; further ones are dropped
    // rather than piled up behind a busy window.
    static constexpr int kMaxPending = 8;

    explicit CAudioRecorImpl(QObject* parent = nullptr);
    ~CAudioRecorImpl() override;

    // False when the key is wrong or the command unknown.
    bool Command(uint32_t key, int command, IAudioTarget* target = nullptr);
    // The screen area the sampler reads (the target window's monitor).
    void SetSamplerArea(int x, int y, int width, int height);

    CAudioManager& Manager() { return m_manager; }
    ScreenSource& Sampler() { return *m_sampler; }

private:
    template <size_t N>
    void Deliver(CopyDataKind kind, const std::array<int32_t, N>& block, std::atomic<int>& pending);
    void SendEmpty();

    IAudioTarget* m_target = nullptr;
    std::atomic<int> m_spectraPending{0};
    std::atomic<int> m_coloursPending{0};
    CAudioManager m_manager;
    std::unique_ptr<ScreenSource> m_sampler; // the session's backend
};

} // namespace kx::audio
