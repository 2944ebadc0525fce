// Keeps the loopback capture running for as long as it is wanted and turns
// its packets into spectra. A capture that cannot start or is lost is tried
// again with a growing pause, so a missing sound server costs nothing.
#pragma once

#include "audio/audio_blocks.h"
#include "audio/frequency_analyzer.h"
#include "platform/audio/loopback_capture.h"

#include <QObject>
#include <QTimer>
#include <chrono>
#include <functional>

namespace kx::audio {

class CAudioManager : public QObject, public IPlaybackCaptureEvent {
public:
    // Called on the capture's thread with each new spectrum.
    using SpectrumFn = std::function<void(const SpectrumBlock&)>;
    static constexpr std::chrono::milliseconds kFirstRetry{250};
    static constexpr std::chrono::milliseconds kLongestRetry{30000};
    // A capture that ran this long before it was lost restarts at the first pause again.
    static constexpr std::chrono::seconds kSteadyRun{10};

    explicit CAudioManager(SpectrumFn onSpectrum, QObject* parent = nullptr);
    ~CAudioManager() override;

    // On the owning thread.
    bool Start();
    void Stop();
    bool Running() const { return m_capture.Running(); }
    std::string DeviceName() const { return m_capture.DeviceName(); }
    CaptureFormat Format() const;
    std::chrono::milliseconds NextRetry() const { return m_backoff; }

    // IPlaybackCaptureEvent, on the capture thread.
    void OnCaptureStarted(int periodMs) override;
    void OnCaptureStopped() override;
    void OnCaptureFormat(const CaptureFormat& format) override;
    void OnCaptureData(const uint8_t* samples, size_t bytes) override;
    void OnCaptureLost() override;

private:
    void Restart();
    void ScheduleRetry();
    void Shutdown();

    SpectrumFn m_onSpectrum;
    LoopbackCapture m_capture;
    SpectrumAnalyzer m_analyzer; // capture thread only, reset while stopped
    mutable std::mutex m_formatMutex;
    CaptureFormat m_format;
    QTimer m_retry;
    std::chrono::milliseconds m_backoff = kFirstRetry;
    std::chrono::steady_clock::time_point m_startedAt;
    bool m_wanted = false;
    bool m_failureReported = false;
};

} // namespace kx::audio
