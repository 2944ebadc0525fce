// Records what the default playback device plays: the monitor source of the
// sound server's default sink, as 16-bit PCM at the sink's rate and channels,
// in fragments of about 10 ms. Runs on the sound library's own thread.
#pragma once

#include "platform/audio/playback_capture_events.h"

#include <chrono>
#include <memory>
#include <string>

namespace kx::audio {

class LoopbackCapture {
public:
    static constexpr int kFragmentMs = 10;
    // How long Run waits for the server to say yes or no.
    static constexpr std::chrono::milliseconds kStartTimeout{3000};

    LoopbackCapture();
    ~LoopbackCapture();
    LoopbackCapture(const LoopbackCapture&) = delete;
    LoopbackCapture& operator=(const LoopbackCapture&) = delete;

    // Remembers the sink; true at once when already initialised.
    bool Init(IPlaybackCaptureEvent* sink);
    // Connects and starts recording; true only once the stream records. On
    // failure everything it made is undone.
    bool Run();
    // Ends the capture and waits for its thread: no sink call follows.
    void Halt();
    void Uninit();

    bool Initialised() const { return m_sink != nullptr; }
    bool Running() const;
    // The playback device (sink) being captured, empty when not running.
    std::string DeviceName() const;
    // Why the last Run failed, for the one debug line the caller writes.
    std::string LastError() const;

    struct Session; // one server connection; defined where the sound library is

private:
    IPlaybackCaptureEvent* m_sink = nullptr;
    std::unique_ptr<Session> m_session;
    std::string m_lastError;
};

} // namespace kx::audio
