// What listening costs: the analysis of one 10 ms packet and the band mapping
// of one spectrum (< 5 us), the whole capture
// path per second of played sound (a private sound server playing a tone),
// the delay from a tone's onset to the first spectrum that shows it, and the
// screen sampler at its pass rate on a 1920 x 1080 screen (Xvfb).
// Targets: < 20 us per packet, < 1 % and < 3 % of one core, < 30 ms onset.
#include "audio/audio_recor_impl.h"
#include "audio/frequency_analyzer.h"
#include "audio/music_mapping.h"
#include "platform/screen/screen_sampler.h"
#include "process_meter.h"
#include "support/process.h"
#include "support/pulse_server.h"
#include "support/temp_dir.h"
#include "support/xvfb.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QTimer>
#include <benchmark/benchmark.h>
#include <pulse/simple.h>

#include <atomic>
#include <cmath>
#include <sys/resource.h>
#include <thread>
#include <unistd.h>

namespace {

using namespace kx::audio;
using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

double ProcessCpuSeconds() {
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return static_cast<double>(u.ru_utime.tv_sec + u.ru_stime.tv_sec) +
           static_cast<double>(u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
}

std::vector<int16_t> TonePacket(double hz, size_t frames, size_t& phase) {
    std::vector<int16_t> v(frames * 2);
    for (size_t i = 0; i < frames; ++i, ++phase)
        v[2 * i] = v[2 * i + 1] =
            static_cast<int16_t>(std::lround(300 * std::sin(2 * M_PI * hz * phase / 48000.0)));
    return v;
}

void BM_SpectrumPerPacket(benchmark::State& state) {
    size_t phase = 0;
    const std::vector<int16_t> packet = TonePacket(1500, 480, phase); // 10 ms, 48 kHz stereo
    SpectrumAnalyzer analyzer;
    SpectrumBlock out;
    for (auto _ : state) {
        analyzer.Feed(packet, out);
        benchmark::DoNotOptimize(out);
    }
}
BENCHMARK(BM_SpectrumPerPacket);

// One spectrum message through the band mapping with the device list's four
// keyboard and four mouse entries (target < 5 us).
void BM_MusicMappingPerMessage(benchmark::State& state) {
    using Family = MusicMapping::Family;
    MusicMapping mapping({Family::Keyboard, Family::Keyboard, Family::Keyboard, Family::Keyboard,
                          Family::Mouse, Family::Mouse, Family::Mouse, Family::Mouse});
    std::array<SpectrumBlock, 2> spectra{};
    for (size_t i = 0; i < spectra[0].size(); ++i) {
        spectra[0][i] = static_cast<int32_t>((i * 37) % 8192);
        spectra[1][i] = static_cast<int32_t>((i * 91) % 8192);
    }
    size_t n = 0;
    for (auto _ : state)
        benchmark::DoNotOptimize(mapping.OnSpectrum(spectra[n++ & 1]));
}
BENCHMARK(BM_MusicMappingPerMessage);

struct Target : IAudioTarget {
    int spectra = 0;
    Clock::time_point heard = Clock::time_point::max();
    void OnCopyData(CopyDataKind kind, std::span<const int32_t> data) override {
        if (kind != CopyDataKind::Spectrum)
            return;
        ++spectra;
        if (heard == Clock::time_point::max() && data[16] > 500 &&
            std::max_element(data.begin(), data.end()) - data.begin() == 16)
            heard = Clock::now();
    }
};

// Runs the event loop, as the program's window does, for `span`.
void Pump(std::chrono::milliseconds span) {
    QEventLoop loop;
    QTimer::singleShot(span, &loop, &QEventLoop::quit);
    loop.exec();
}

// A private sound server; PULSE_SERVER points at it while the object lives.
struct SoundServer {
    kx::test::PulseServer pulse;
    SoundServer() {
        if (!pulse.Server().empty())
            setenv("PULSE_SERVER", pulse.Server().c_str(), 1);
    }
    ~SoundServer() { unsetenv("PULSE_SERVER"); }
};

// The tone comes from another process, so this process's CPU time is the capture's.
void BM_CapturePathPerSecondOfSound(benchmark::State& state) {
    SoundServer sound;
    if (sound.pulse.Server().empty()) {
        state.SkipWithError(("no sound server: " + sound.pulse.Why()).c_str());
        return;
    }
    kx::test::TempDir dir;
    const std::string file = dir / "tone.raw";
    {
        size_t phase = 0;
        const std::vector<int16_t> tone = TonePacket(1500, 48000 * 8, phase);
        FILE* f = std::fopen(file.c_str(), "wb");
        std::fwrite(tone.data(), 2, tone.size(), f);
        std::fclose(f);
    }
    for (auto _ : state) {
        CAudioRecorImpl recorder;
        Target target;
        recorder.Command(CAudioRecorImpl::kCommandKey, CAudioRecorImpl::kSetTarget, &target);
        recorder.Command(CAudioRecorImpl::kCommandKey, CAudioRecorImpl::kStartCapture);
        kx::test::Background player({"/usr/bin/paplay", "--raw", "--rate=48000", "--channels=2",
                                     "--format=s16le", "--device=kx_sink_a", file},
                                    {{"PULSE_SERVER", sound.pulse.Server()}});
        Pump(1000ms);
        const int before = target.spectra;
        const kx::bench::ProcessUse threads0 = kx::bench::ReadProcessUse(getpid());
        const double cpu0 = ProcessCpuSeconds();
        const auto t0 = Clock::now();
        Pump(5000ms);
        const double cpu = ProcessCpuSeconds() - cpu0;
        const double wall = std::chrono::duration<double>(Clock::now() - t0).count();
        if (std::getenv("KX_BENCH_THREADS"))
            kx::bench::PrintThreads(threads0, kx::bench::ReadProcessUse(getpid()), wall);
        state.counters["capture_cpu_percent"] = 100.0 * cpu / wall;
        state.counters["spectra_per_second"] = (target.spectra - before) / wall;
        state.counters["heard_tone"] = target.heard != Clock::time_point::max();
    }
}
BENCHMARK(BM_CapturePathPerSecondOfSound)->Iterations(1)->Unit(benchmark::kMillisecond);

// From the first packet that holds the tone reaching the capture's sink to the
// spectrum that shows it reaching the window, packets arriving every 10 ms as
// the sound server hands them over. The server's own buffering is not ours to
// measure (a null sink's depends on its other clients).
void BM_ToneOnsetToSpectrum(benchmark::State& state) {
    for (auto _ : state) {
        CAudioRecorImpl recorder;
        Target target;
        recorder.Command(CAudioRecorImpl::kCommandKey, CAudioRecorImpl::kSetTarget, &target);
        std::atomic<Clock::time_point> onset{Clock::time_point::max()};
        std::jthread server([&](std::stop_token stop) {
            size_t phase = 0;
            const std::vector<int16_t> quiet(960, 0);
            for (int packet = 0; !stop.stop_requested(); ++packet) {
                const std::vector<int16_t> tone = TonePacket(1500, 480, phase);
                const std::vector<int16_t>& p = packet < 25 ? quiet : tone;
                if (packet == 25)
                    onset = Clock::now();
                recorder.Manager().OnCaptureData(reinterpret_cast<const uint8_t*>(p.data()),
                                                 p.size() * 2);
                std::this_thread::sleep_for(10ms);
            }
        });
        Pump(800ms);
        server.request_stop();
        server.join();
        const auto start = onset.load();
        state.counters["onset_to_spectrum_ms"] =
            target.heard == Clock::time_point::max() || start == Clock::time_point::max()
                ? -1
                : std::chrono::duration<double, std::milli>(target.heard - start).count();
    }
}
BENCHMARK(BM_ToneOnsetToSpectrum)->Iterations(1)->Unit(benchmark::kMillisecond);

void BM_ScreenSamplerAt30PassesPerSecond(benchmark::State& state) {
    kx::test::XvfbServer x("1920x1080x24");
    if (x.Display().empty()) {
        state.SkipWithError("Xvfb did not start");
        return;
    }
    setenv("DISPLAY", x.Display().c_str(), 1);
    for (auto _ : state) {
        std::atomic<int> passes{0};
        ScreenSampler sampler([&](const ScreenColours&) { ++passes; });
        sampler.Start();
        std::this_thread::sleep_for(300ms);
        const double cpu0 = ProcessCpuSeconds();
        const int p0 = passes;
        std::this_thread::sleep_for(3000ms);
        const double cpu = ProcessCpuSeconds() - cpu0;
        state.counters["sampler_cpu_percent"] = 100.0 * cpu / 3.0;
        state.counters["passes_per_second"] = (passes - p0) / 3.0;
        state.counters["shared_memory"] = sampler.UsesSharedMemory();
    }
    unsetenv("DISPLAY");
}
BENCHMARK(BM_ScreenSamplerAt30PassesPerSecond)->Iterations(1)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
