// What a loopback capture reports to its sink. Every call comes from the
// capture's own thread; the sink must not call back into the capture from it.
#pragma once

#include <cstddef>
#include <cstdint>

namespace kx::audio {

// The stream's format: always 16-bit signed little-endian PCM.
struct CaptureFormat {
    uint32_t sampleRate = 0;
    uint16_t channels = 0;
    uint16_t bitsPerSample = 16;
    uint16_t blockAlign = 0; // channels x 2
    uint32_t bytesPerSecond = 0;
};

class IPlaybackCaptureEvent {
public:
    virtual ~IPlaybackCaptureEvent() = default;
    virtual void OnCaptureStarted(int periodMs) = 0;
    virtual void OnCaptureStopped() = 0;
    virtual void OnCaptureFormat(const CaptureFormat& format) = 0;
    virtual void OnCaptureData(const uint8_t* samples, size_t bytes) = 0;
    // The stream ended without being asked to (server gone, device removed or
    // the default playback device changed). Reported once per run.
    virtual void OnCaptureLost() = 0;
};

} // namespace kx::audio
