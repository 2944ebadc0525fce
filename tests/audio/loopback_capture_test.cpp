/*
 * Runs the loopback capture against a test sound server: one thread plays a sine into a chosen
 * sink, the capture records what that sink plays, and the spectra reach a target that looks for
 * the tone's bin. The tests follow the capture through a change and a removal of the default
 * device, then through a server that cannot be reached. Waiting is done by pumping Qt events on
 * the test's thread, because restarts and deliveries depend on them.
 */
#include "audio/audio_recor_impl.h"
#include "platform/debug_out.h"
#include "support/pulse_server.h"

#include <QCoreApplication>
#include <gtest/gtest.h>
#include <pulse/simple.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <mutex>
#include <thread>

namespace kx::audio {
namespace {

using namespace std::chrono_literals;

// Returns true as soon as the condition holds and false once the time is up. The condition is
// tested before the clock, so one that already holds succeeds at once. Passing a condition that is
// always false turns this into a fixed wait that still handles events.
bool WaitFor(const std::function<bool()>& done, std::chrono::milliseconds timeout) {
    const auto end = std::chrono::steady_clock::now() + timeout;
    while (!done()) {
        if (std::chrono::steady_clock::now() > end)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        std::this_thread::sleep_for(2ms);
    }
    return true;
}

// Plays a sine into one sink until destroyed.
class TonePlayer {
public:
    TonePlayer(const std::string& server, const std::string& sink, double hz) {
        // The lambda copies the server and sink names, so the thread does not depend on the
        // caller's strings.
        m_thread = std::jthread([=](std::stop_token stop) {
            const pa_sample_spec sampleFormat{PA_SAMPLE_S16LE, 48000, 2};
            pa_simple* out =
                pa_simple_new(server.c_str(), "kx tone", PA_STREAM_PLAYBACK, sink.c_str(), "tone",
                              &sampleFormat, nullptr, nullptr, nullptr);
            // Without a connection the thread simply ends; the test then notices that no tone was
            // heard.
            if (!out)
                return;
            // 480 stereo frames are 10 ms at 48 kHz.
            std::vector<int16_t> chunk(480 * 2);
            // The frame counter runs on across chunks, which keeps the sine continuous; restarting
            // it could add clicks that blur the peak. A stop request is noticed between chunks.
            for (size_t frame = 0; !stop.stop_requested();) {
                for (size_t i = 0; i < 480; ++i, ++frame) {
                    // At full volume an amplitude of 300 gives a peak of about 300 x 512 / 32 =
                    // 4800, well over the 500 that Heard asks for and below the cap of 8192.
                    const auto v = static_cast<int16_t>(
                        std::lround(300 * std::sin(2 * M_PI * hz * frame / 48000.0)));
                    chunk[2 * i] = chunk[2 * i + 1] = v;
                }
                if (pa_simple_write(out, chunk.data(), chunk.size() * 2, nullptr) < 0)
                    break;
            }
            pa_simple_free(out);
        });
    }

private:
    // Its destructor requests the stop and joins, so no playback outlives the player.
    std::jthread m_thread;
};

// Collects what the capture delivers to its target window.
struct Target : IAudioTarget {
    std::vector<SpectrumBlock> spectra;
    int empties = 0;
    void OnCopyData(CopyDataKind kind, std::span<const int32_t> data) override {
        if (kind == CopyDataKind::Empty)
            ++empties;
        // Only a block of exactly kSpectrumBins values is copied, since the array has room for no
        // more.
        if (kind == CopyDataKind::Spectrum && data.size() == kSpectrumBins) {
            SpectrumBlock s;
            std::copy(data.begin(), data.end(), s.begin());
            spectra.push_back(s);
        }
    }
    // True once a spectrum peaks at `bin`.
    bool Heard(int bin) const {
        return std::any_of(spectra.begin(), spectra.end(), [&](const SpectrumBlock& s) {
            // The strongest bin must also exceed 500, so faint noise that happens to peak there
            // does not count.
            return std::max_element(s.begin(), s.end()) - s.begin() == bin && s[bin] > 500;
        });
    }
};

// Stereo at 48 kHz interleaved: bin k is k x 93.75 Hz; 1500 Hz sits on bin 16.
constexpr double kToneHz = 1500;
constexpr int kToneBin = 16;

class LoopbackCaptureTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Skipping in SetUp keeps the test body from running; TearDown still follows.
        if (m_pulse.Server().empty())
            GTEST_SKIP() << "no sound server for the capture test: " << m_pulse.Why();
        setenv("PULSE_SERVER", m_pulse.Server().c_str(), 1);
    }
    // The variable belongs to the whole process, so later tests would otherwise inherit this
    // server's address.
    void TearDown() override { unsetenv("PULSE_SERVER"); }

    test::PulseServer m_pulse;
};

TEST_F(LoopbackCaptureTest, SpectraOfThePlayedTonePeakAtItsBin) {
    CAudioRecorImpl recorder;
    Target target;
    // The target is set before the start, otherwise the empty block that announces the start would
    // have nobody to go to.
    ASSERT_TRUE(
        recorder.Command(CAudioRecorImpl::kCommandKey, CAudioRecorImpl::kSetTarget, &target));
    ASSERT_TRUE(recorder.Command(CAudioRecorImpl::kCommandKey, CAudioRecorImpl::kStartCapture));
    EXPECT_EQ(target.empties, 1); // the empty block announcing the start
    ASSERT_TRUE(recorder.Manager().Running());
    EXPECT_EQ(recorder.Manager().DeviceName(), "kx_sink_a");
    const CaptureFormat format = recorder.Manager().Format();
    EXPECT_EQ(format.sampleRate, 48000u);
    EXPECT_EQ(format.channels, 2);
    // Two channels of 16-bit samples make 2 x 2 = 4 bytes a frame.
    EXPECT_EQ(format.blockAlign, 4);

    TonePlayer tone(m_pulse.Server(), "kx_sink_a", kToneHz);
    EXPECT_TRUE(WaitFor([&] { return target.Heard(kToneBin); }, 5s))
        << target.spectra.size() << " spectra, none peaking at " << kToneBin;
    for (const SpectrumBlock& s : target.spectra) {
        ASSERT_EQ(s[0], 0);
        ASSERT_LE(*std::max_element(s.begin(), s.end()), 8192);
    }

    // Well past the time a start may take, the same capture still runs.
    int restarts = 0;
    // Counts debug lines containing "lost", taken here as the sign of a restart.
    DebugOut::SetCapture(
        [&](std::string_view line) { restarts += line.find("lost") != line.npos; });
    WaitFor([] { return false; }, LoopbackCapture::kStartTimeout + 500ms);
    DebugOut::SetCapture(nullptr);
    EXPECT_EQ(restarts, 0);
    // A running flag alone would not show that data still flows, so the number of spectra must
    // grow as well.
    const size_t before = target.spectra.size();
    WaitFor([] { return false; }, 300ms);
    EXPECT_GT(target.spectra.size(), before);
}

TEST_F(LoopbackCaptureTest, FollowsAChangeOfTheDefaultPlaybackDevice) {
    CAudioRecorImpl recorder;
    Target target;
    recorder.Command(CAudioRecorImpl::kCommandKey, CAudioRecorImpl::kSetTarget, &target);
    recorder.Command(CAudioRecorImpl::kCommandKey, CAudioRecorImpl::kStartCapture);
    ASSERT_EQ(recorder.Manager().DeviceName(), "kx_sink_a");

    ASSERT_EQ(m_pulse.Pactl({"set-default-sink", "kx_sink_b"}).exitCode, 0);
    ASSERT_TRUE(WaitFor(
        [&] {
            // Both conditions are needed: the new device must be chosen and the capture running on
            // it before the tone starts.
            return recorder.Manager().Running() && recorder.Manager().DeviceName() == "kx_sink_b";
        },
        5s));
    // The tone goes only into the second sink, so hearing it proves that the recording moved, not
    // just the reported name.
    TonePlayer tone(m_pulse.Server(), "kx_sink_b", kToneHz);
    EXPECT_TRUE(WaitFor([&] { return target.Heard(kToneBin); }, 5s));
}

TEST_F(LoopbackCaptureTest, RemovedDeviceRestartsOnTheNewDefault) {
    CAudioRecorImpl recorder;
    recorder.Command(CAudioRecorImpl::kCommandKey, CAudioRecorImpl::kStartCapture);
    ASSERT_TRUE(recorder.Manager().Running());
    // Unloading the default sink's module takes its monitor with it.
    const test::RunResult modules = m_pulse.Pactl({"list", "short", "modules"});
    std::string id;
    for (size_t at = 0; (at = modules.out.find("sink_name=kx_sink_a", at)) != std::string::npos;) {
        // Steps back from the match to the start of its line, where the module id stands before
        // the first tab. For a line such as "17<tab>module-null-sink<tab>sink_name=kx_sink_a" the
        // id becomes "17". A match on the first line has no newline before it, so the text is
        // taken from position 0.
        const size_t line = modules.out.rfind('\n', at);
        id = modules.out.substr(line == std::string::npos ? 0 : line + 1);
        id = id.substr(0, id.find('\t'));
        break;
    }
    // Stops here if the sink was not listed, rather than asking the server to unload an empty id.
    ASSERT_FALSE(id.empty()) << modules.out;
    ASSERT_EQ(m_pulse.Pactl({"unload-module", id}).exitCode, 0);
    EXPECT_TRUE(WaitFor(
        [&] {
            return recorder.Manager().Running() && recorder.Manager().DeviceName() == "kx_sink_b";
        },
        5s));
}

TEST(LoopbackCaptureWithoutServer, FailsOnceQuietlyAndBacksOff) {
    setenv("PULSE_SERVER", "unix:/nonexistent/kestrelix-test", 1);
    std::vector<std::string> lines;
    std::mutex mutex;
    DebugOut::SetCapture([&](std::string_view line) {
        // The lock lets debug lines arrive from a thread other than the test's own.
        std::lock_guard lock(mutex);
        lines.emplace_back(line);
    });
    {
        CAudioRecorImpl recorder;
        const auto started = std::chrono::steady_clock::now();
        // The command succeeds even though no server answers: it reports that the start was
        // accepted, while Running() tells whether sound is being captured.
        EXPECT_TRUE(recorder.Command(CAudioRecorImpl::kCommandKey, CAudioRecorImpl::kStartCapture));
        EXPECT_LT(std::chrono::steady_clock::now() - started, 2s); // never hangs the window
        EXPECT_FALSE(recorder.Manager().Running());
        const auto firstPause = recorder.Manager().NextRetry();
        // Two retries later the pause has grown, and the failure was said once.
        WaitFor([] { return false; }, CAudioManager::kFirstRetry * 3 + 300ms);
        EXPECT_GT(recorder.Manager().NextRetry(), firstPause);
        // Stopped and destroyed within this block, so the recorder is gone before the debug
        // callback is removed and the lines are read without the lock.
        recorder.Command(CAudioRecorImpl::kCommandKey, CAudioRecorImpl::kStopCapture);
    }
    DebugOut::SetCapture(nullptr);
    unsetenv("PULSE_SERVER");
    const auto said = std::count_if(lines.begin(), lines.end(), [](const std::string& l) {
        return l.rfind("audio capture:", 0) == 0;
    });
    // Several attempts have failed by now, yet the message may appear only once.
    EXPECT_EQ(said, 1);
}

TEST(AudioCommands, AWrongKeyChangesNothing) {
    setenv("PULSE_SERVER", "unix:/nonexistent/kestrelix-test", 1);
    CAudioRecorImpl recorder;
    Target target;
    // Flipping the lowest bit gives a key that is nearly right; commands 0 to 4 must all be
    // refused with it.
    for (int command = 0; command <= 4; ++command)
        EXPECT_FALSE(recorder.Command(CAudioRecorImpl::kCommandKey ^ 1, command, &target));
    // Here the key is right but 5 is not a known command, so it is refused too.
    EXPECT_FALSE(recorder.Command(CAudioRecorImpl::kCommandKey, 5, &target));
    EXPECT_FALSE(recorder.Manager().Running());
    EXPECT_FALSE(recorder.Sampler().Running());
    // The target was never set: a start announces itself to nobody.
    recorder.Command(CAudioRecorImpl::kCommandKey, CAudioRecorImpl::kStartCapture);
    // Had one of the refused calls stored the target, this start would have sent it an empty block
    // and the count would be 1.
    EXPECT_EQ(target.empties, 0);
    unsetenv("PULSE_SERVER");
}

} // namespace
} // namespace kx::audio
