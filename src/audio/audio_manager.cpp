/*
 * Starts the loopback capture, feeds its packets to the analyzer and retries on a single-shot
 * timer while the capture is down. Start, Stop and the retries belong to the owning thread;
 * packets are analysed on the capture's thread, and the spectrum callback runs there too. A loss
 * is posted back to the owning thread, where m_wanted decides whether another attempt is
 * scheduled.
 */
#include "audio/audio_manager.h"

#include "platform/debug_out.h"

#include <algorithm>

namespace kx::audio {

CAudioManager::CAudioManager(SpectrumFn onSpectrum, QObject* parent)
    : QObject(parent), m_onSpectrum(std::move(onSpectrum)) {
    m_retry.setSingleShot(true);
    connect(&m_retry, &QTimer::timeout, this, [this] { Restart(); });
}

CAudioManager::~CAudioManager() {
    Stop();
}

bool CAudioManager::Start() {
    m_wanted = true;
    if (m_capture.Running())
        return true;
    // The old capture is halted first, so the analyzer can be reset here without its thread using
    // it.
    Shutdown();
    m_analyzer.Reset();
    m_capture.Init(this);
    if (m_capture.Run()) {
        m_startedAt = std::chrono::steady_clock::now();
        if (m_failureReported)
            DebugOut::Line("audio capture: running again on " + m_capture.DeviceName());
        m_failureReported = false;
        return true;
    }
    m_capture.Uninit();
    // Said once per outage, not on every retry.
    if (!m_failureReported)
        DebugOut::Line("audio capture: not started (" + m_capture.LastError() +
                       "); trying again later");
    m_failureReported = true;
    ScheduleRetry();
    return false;
}

void CAudioManager::Stop() {
    m_wanted = false;
    m_retry.stop();
    Shutdown();
}

void CAudioManager::Shutdown() {
    m_capture.Halt();
    m_capture.Uninit();
}

CaptureFormat CAudioManager::Format() const {
    std::lock_guard lock(m_formatMutex);
    return m_format;
}

void CAudioManager::Restart() {
    if (m_wanted)
        Start();
}

void CAudioManager::ScheduleRetry() {
    // The pauses run 250, 500, 1000 ms and so on up to 16000, then stay at 30000, since 32000 is
    // over the cap.
    m_retry.start(m_backoff);
    m_backoff = std::min(m_backoff * 2, kLongestRetry);
}

void CAudioManager::OnCaptureStarted(int) {}

void CAudioManager::OnCaptureStopped() {}

void CAudioManager::OnCaptureFormat(const CaptureFormat& format) {
    std::lock_guard lock(m_formatMutex);
    m_format = format;
}

void CAudioManager::OnCaptureData(const uint8_t* samples, size_t bytes) {
    SpectrumBlock spectrum;
    if (m_analyzer.FeedBytes(samples, bytes, spectrum) && m_onSpectrum)
        m_onSpectrum(spectrum);
}

void CAudioManager::OnCaptureLost() {
    // The capture cannot be halted from its own thread: restart from ours.
    QMetaObject::invokeMethod(
        this,
        [this] {
            // Stop may have been called while this call was waiting in the queue.
            if (!m_wanted)
                return;
            // After a shorter run the grown pause is kept, so a capture that keeps dying early is
            // not restarted in a tight loop.
            if (std::chrono::steady_clock::now() - m_startedAt >= kSteadyRun)
                m_backoff = kFirstRetry;
            Shutdown();
            DebugOut::Line("audio capture: lost; starting again");
            // The loss has just been logged, so a failed retry stays quiet and a successful one
            // reports that it runs again.
            m_failureReported = true;
            ScheduleRetry();
        },
        Qt::QueuedConnection);
}

} // namespace kx::audio
