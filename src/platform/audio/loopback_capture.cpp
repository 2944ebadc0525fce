#include "platform/audio/loopback_capture.h"

#include <pulse/pulseaudio.h>

namespace kx::audio {

// One connection to the sound server and its record stream. Every field is
// touched only with the threaded main loop's lock held (callbacks hold it).
struct LoopbackCapture::Session {
    // Connecting leads to Recording or Failed, and Recording may still become Failed. Teardown()
    // sets Halting, in which Fail() does nothing.
    enum class Phase { Connecting, Recording, Failed, Halting };

    explicit Session(IPlaybackCaptureEvent* s) : sink(s) {}

    IPlaybackCaptureEvent* sink;
    pa_threaded_mainloop* loop = nullptr;
    pa_context* context = nullptr;
    pa_stream* stream = nullptr;
    pa_time_event* deadline = nullptr;
    std::string deviceName;
    std::string error;
    Phase phase = Phase::Connecting;
    bool lostReported = false;

    // While connecting, a failure wakes Run(), which returns false; the event sink hears nothing
    // of it. While recording, nobody is waiting, so the event sink is told instead. In the other
    // phases the call is ignored, so the first reason is the one kept.
    void Fail(const std::string& reason) {
        if (phase == Phase::Connecting) {
            phase = Phase::Failed;
            error = reason;
            pa_threaded_mainloop_signal(loop, 0);
        } else if (phase == Phase::Recording) {
            phase = Phase::Failed;
            error = reason;
            if (!lostReported) {
                lostReported = true;
                sink->OnCaptureLost();
            }
        }
    }
    std::string ContextError() const {
        return context ? pa_strerror(pa_context_errno(context)) : "no sound server";
    }
};

namespace {

using Session = LoopbackCapture::Session;

void OnRead(pa_stream* stream, size_t, void* userdata) {
    auto* s = static_cast<Session*>(userdata);
    // Peek says itself when the queue is empty (no data, no bytes): asking for
    // the readable size as well would cost a library call per fragment.
    for (;;) {
        const void* data = nullptr;
        size_t bytes = 0;
        if (pa_stream_peek(stream, &data, &bytes) < 0) {
            s->Fail(s->ContextError());
            return;
        }
        if (bytes == 0)
            return;
        // A hole in the stream (data null) carries no samples.
        if (data && s->phase == Session::Phase::Recording)
            s->sink->OnCaptureData(static_cast<const uint8_t*>(data), bytes);
        pa_stream_drop(stream);
    }
}

void OnStreamState(pa_stream* stream, void* userdata) {
    auto* s = static_cast<Session*>(userdata);
    switch (pa_stream_get_state(stream)) {
    case PA_STREAM_READY:
        if (s->phase == Session::Phase::Connecting) {
            s->phase = Session::Phase::Recording;
            // The phase is already Recording, but Run() cannot return before this call ends, as it
            // needs the lock this callback holds. The event sink therefore hears of the start
            // first.
            s->sink->OnCaptureStarted(LoopbackCapture::kFragmentMs / 2);
            pa_threaded_mainloop_signal(s->loop, 0);
        }
        break;
    case PA_STREAM_FAILED:
    case PA_STREAM_TERMINATED:
        s->Fail("the capture stream ended: " + s->ContextError());
        break;
    default:
        break;
    }
}

void OnSinkInfo(pa_context* context, const pa_sink_info* info, int eol, void* userdata) {
    auto* s = static_cast<Session*>(userdata);
    // The server calls this once with the device and eol 0, then once more with eol above 0 to
    // close the list. A negative eol means the lookup failed.
    if (eol < 0 || (eol == 0 && !info)) {
        s->Fail("the default playback device is gone");
        return;
    }
    // The closing call ends here, and so does a reply that comes after the deadline has failed the
    // session.
    if (eol > 0 || s->stream || s->phase != Session::Phase::Connecting)
        return;
    // Rate and channel count follow the device, but the samples are requested as 16-bit little
    // endian whatever the device uses, so the server converts them.
    pa_sample_spec sampleFormat{PA_SAMPLE_S16LE, info->sample_spec.rate,
                                info->sample_spec.channels};
    if (!pa_sample_spec_valid(&sampleFormat) || !info->monitor_source_name) {
        s->Fail("the default playback device has no usable format");
        return;
    }
    CaptureFormat format;
    format.sampleRate = sampleFormat.rate;
    format.channels = sampleFormat.channels;
    // Two bytes per sample: stereo at 48000 Hz gives a blockAlign of 4 and 192000 bytes per
    // second.
    format.blockAlign = static_cast<uint16_t>(sampleFormat.channels * 2);
    format.bytesPerSecond = format.blockAlign * sampleFormat.rate;
    s->sink->OnCaptureFormat(format);

    s->stream =
        pa_stream_new(context, "Kestrelix light capture", &sampleFormat, &info->channel_map);
    if (!s->stream) {
        s->Fail(s->ContextError());
        return;
    }
    pa_stream_set_state_callback(s->stream, OnStreamState, s);
    pa_stream_set_read_callback(s->stream, OnRead, s);
    pa_buffer_attr attr;
    // The value -1 leaves a field to the server. For a recording only maxlength and fragsize
    // count; the three others concern playback.
    attr.maxlength = static_cast<uint32_t>(-1);
    attr.tlength = attr.prebuf = attr.minreq = static_cast<uint32_t>(-1);
    // The fragment size sets how often data arrives. At 48000 Hz stereo, 10 ms would be 1920
    // bytes.
    attr.fragsize = static_cast<uint32_t>(
        pa_usec_to_bytes(LoopbackCapture::kFragmentMs * PA_USEC_PER_MSEC, &sampleFormat));
    // Not movable: when the device goes the stream fails and the capture restarts
    // on whatever is the default then.
    const auto flags =
        static_cast<pa_stream_flags_t>(PA_STREAM_ADJUST_LATENCY | PA_STREAM_DONT_MOVE);
    if (pa_stream_connect_record(s->stream, info->monitor_source_name, &attr, flags) < 0)
        s->Fail(s->ContextError());
}

// Serves two moments: the first reply picks the device to record, and replies to later server
// events check that it is still the default. Such events have other causes too, so an unchanged
// name is ignored.
void OnServerInfo(pa_context* context, const pa_server_info* info, void* userdata) {
    auto* s = static_cast<Session*>(userdata);
    const std::string name = info && info->default_sink_name ? info->default_sink_name : "";
    if (name.empty()) {
        s->Fail("no default playback device");
        return;
    }
    // An event may bring a second reply while still connecting; the name already stored keeps it
    // from starting another lookup.
    if (s->phase == Session::Phase::Connecting && s->deviceName.empty()) {
        s->deviceName = name;
        pa_operation* op = pa_context_get_sink_info_by_name(context, name.c_str(), OnSinkInfo, s);
        if (op)
            pa_operation_unref(op);
        else
            s->Fail(s->ContextError());
    } else if (s->phase == Session::Phase::Recording && name != s->deviceName) {
        s->Fail("the default playback device changed");
    }
}

void AskServerInfo(pa_context* context, Session* s) {
    // Dropping the reference does not cancel the request. If none could be made while connecting,
    // the deadline ends the wait.
    if (pa_operation* op = pa_context_get_server_info(context, OnServerInfo, s))
        pa_operation_unref(op);
}

void OnServerEvent(pa_context* context, pa_subscription_event_type_t type, uint32_t,
                   void* userdata) {
    if ((type & PA_SUBSCRIPTION_EVENT_FACILITY_MASK) == PA_SUBSCRIPTION_EVENT_SERVER)
        AskServerInfo(context, static_cast<Session*>(userdata));
}

void OnContextState(pa_context* context, void* userdata) {
    auto* s = static_cast<Session*>(userdata);
    switch (pa_context_get_state(context)) {
    case PA_CONTEXT_READY:
        pa_context_set_subscribe_callback(context, OnServerEvent, s);
        if (pa_operation* op =
                pa_context_subscribe(context, PA_SUBSCRIPTION_MASK_SERVER, nullptr, nullptr))
            pa_operation_unref(op);
        AskServerInfo(context, s);
        break;
    case PA_CONTEXT_FAILED:
    case PA_CONTEXT_TERMINATED:
        s->Fail("the sound server connection ended: " + s->ContextError());
        break;
    default:
        break;
    }
}

void OnDeadline(pa_mainloop_api* api, pa_time_event* event, const struct timeval*, void* userdata) {
    auto* s = static_cast<Session*>(userdata);
    // Clearing the pointer along with the event keeps Run() and Teardown() from freeing it a
    // second time.
    api->time_free(event);
    s->deadline = nullptr;
    if (s->phase == Session::Phase::Connecting)
        s->Fail("the sound server did not answer in time");
}

// Disconnects and stops the loop thread; no callback runs afterwards.
void Teardown(Session& s) {
    // No loop means no context or stream either, as both are made after it. The steps below also
    // test each part, so a half-started session can be passed in.
    if (!s.loop)
        return;
    pa_threaded_mainloop_lock(s.loop);
    s.phase = Session::Phase::Halting;
    if (s.deadline) {
        pa_threaded_mainloop_get_api(s.loop)->time_free(s.deadline);
        s.deadline = nullptr;
    }
    if (s.stream) {
        // The callbacks go first, because disconnecting changes the state and would otherwise call
        // back into the session.
        pa_stream_set_read_callback(s.stream, nullptr, nullptr);
        pa_stream_set_state_callback(s.stream, nullptr, nullptr);
        pa_stream_disconnect(s.stream);
        pa_stream_unref(s.stream);
        s.stream = nullptr;
    }
    if (s.context) {
        pa_context_set_state_callback(s.context, nullptr, nullptr);
        pa_context_set_subscribe_callback(s.context, nullptr, nullptr);
        pa_context_disconnect(s.context);
        pa_context_unref(s.context);
        s.context = nullptr;
    }
    // Stopping waits for the loop thread to finish, and that thread needs the lock to do so;
    // holding it here would deadlock.
    pa_threaded_mainloop_unlock(s.loop);
    pa_threaded_mainloop_stop(s.loop);
    pa_threaded_mainloop_free(s.loop);
    s.loop = nullptr;
}

} // namespace

LoopbackCapture::LoopbackCapture() = default;

LoopbackCapture::~LoopbackCapture() {
    // Halt() has to come first: it still needs m_sink to report the stop.
    Halt();
    Uninit();
}

bool LoopbackCapture::Init(IPlaybackCaptureEvent* sink) {
    // The first event sink stays until Uninit(). A later Init() with another one returns true but
    // does not replace it.
    if (!m_sink)
        m_sink = sink;
    return m_sink != nullptr;
}

bool LoopbackCapture::Run() {
    if (!m_sink || m_session)
        return m_session && Running();
    auto s = std::make_unique<Session>(m_sink);
    s->loop = pa_threaded_mainloop_new();
    if (s->loop)
        pa_threaded_mainloop_set_name(s->loop, "kx sound");
    pa_mainloop_api* api = s->loop ? pa_threaded_mainloop_get_api(s->loop) : nullptr;
    s->context = api ? pa_context_new(api, "Kestrelix") : nullptr;
    if (!s->context) {
        m_lastError = "the sound library could not start";
        Teardown(*s);
        return false;
    }
    pa_context_set_state_callback(s->context, OnContextState, s.get());
    // Never spawn a server of our own: no server means no capture.
    if (pa_context_connect(s->context, nullptr, PA_CONTEXT_NOAUTOSPAWN, nullptr) < 0 ||
        pa_threaded_mainloop_start(s->loop) < 0) {
        m_lastError = s->ContextError();
        Teardown(*s);
        return false;
    }
    pa_threaded_mainloop_lock(s->loop);
    struct timeval when;
    pa_timeval_add(pa_gettimeofday(&when),
                   static_cast<pa_usec_t>(kStartTimeout.count()) * PA_USEC_PER_MSEC);
    s->deadline = api->time_new(api, &when, OnDeadline, s.get());
    while (s->phase == Session::Phase::Connecting)
        pa_threaded_mainloop_wait(s->loop);
    if (s->deadline) {
        api->time_free(s->deadline);
        s->deadline = nullptr;
    }
    const bool recording = s->phase == Session::Phase::Recording;
    m_lastError = s->error;
    pa_threaded_mainloop_unlock(s->loop);
    if (!recording) {
        Teardown(*s);
        return false;
    }
    m_session = std::move(s);
    return true;
}

// Takes the loop's lock, as Running() and DeviceName() do, so it must not be called from an event
// that arrives on the loop thread.
void LoopbackCapture::Halt() {
    if (!m_session)
        return;
    pa_threaded_mainloop_lock(m_session->loop);
    // A session whose loss was already reported ends without OnCaptureStopped().
    const bool wasRecording = !m_session->lostReported;
    pa_threaded_mainloop_unlock(m_session->loop);
    Teardown(*m_session);
    m_session.reset();
    // Sent after the loop thread has ended, so no data follows it.
    if (wasRecording && m_sink)
        m_sink->OnCaptureStopped();
}

void LoopbackCapture::Uninit() {
    // A running session holds its own copy of this pointer, so clearing it does not end the
    // events; Halt() does.
    m_sink = nullptr;
}

bool LoopbackCapture::Running() const {
    if (!m_session)
        return false;
    pa_threaded_mainloop_lock(m_session->loop);
    const bool recording = m_session->phase == Session::Phase::Recording;
    pa_threaded_mainloop_unlock(m_session->loop);
    return recording;
}

std::string LoopbackCapture::DeviceName() const {
    if (!m_session)
        return {};
    pa_threaded_mainloop_lock(m_session->loop);
    std::string name = m_session->deviceName;
    pa_threaded_mainloop_unlock(m_session->loop);
    return name;
}

// Set by Run() alone. The reason for a loss during recording stays in the session.
std::string LoopbackCapture::LastError() const {
    return m_lastError;
}

} // namespace kx::audio
