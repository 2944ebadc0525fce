// What the report transport costs: one Exchange against the bare round trip
// of a 64-byte packet over a bus socket to an echo peer, and how many full
// live colour frames of 170 lights the wired link carries per second against
// the emulated keyboard. Prints the ratios against their targets at the end.
#include "bus/bus_server.h"
#include "device/protocol/report_transport.h"
#include "firmware/firmware_factory.h"
#include "platform/hid/vhid_backend.h"
#include "platform/hid/vhid_wire.h"
#include "virtual_device.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>
#include <memory>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

namespace {

using namespace kx;
using namespace kx::proto;

// Sends each report back unchanged. SendInput delivers to all connections of the collection, not
// only to the one that wrote.
class EchoPeer : public emu::ReportHandler {
public:
    void OnOutputReport(emu::VirtualCollection& from, const uint8_t* report,
                        size_t length) override {
        from.SendInput(report, length);
    }
};

// A private bus with an echo collection and an emulated keyboard.
struct Bench {
    std::string dir;
    // The server's thread calls into echo and the keyboard uses the bus, so the destructor ends
    // the keyboard first, then the bus, and echo is destroyed only after that.
    std::unique_ptr<emu::BusServer> bus;
    hid::HidSystem system;
    EchoPeer echo;
    std::string echoPath;      // the one the separate benchmarks use
    // Kept apart from echoPath because an echo reaches every client of its collection: on a shared
    // one, each side would also receive the other's replies.
    std::string pairedRawPath; // the raw side of the paired benchmark
    std::unique_ptr<emu::VirtualDevice> keyboard;

    Bench() {
        // mkdtemp replaces the X characters in templ itself, so templ holds the real name once the
        // call succeeds.
        std::string templ = (std::filesystem::temp_directory_path() / "kxbench.XXXXXX").string();
        dir = mkdtemp(templ.data()) ? templ : std::string();
        bus = std::make_unique<emu::BusServer>(dir);
        system.Add(std::make_unique<hid::VirtualBusBackend>(dir));
        echoPath = PublishEcho("echo");
        pairedRawPath = PublishEcho("raw");
        keyboard = std::make_unique<emu::VirtualDevice>(*bus, emu::DeviceModel::Keyboard, "kb");
        // The firmware is created for an existing device, so this has to follow the construction
        // of the keyboard.
        keyboard->SetFirmware(emu::CreateFirmware(*keyboard));
    }
    ~Bench() {
        keyboard.reset();
        bus.reset();
        std::filesystem::remove_all(dir);
    }
    // A keyboard-like command collection answered by the echo peer.
    std::string PublishEcho(const std::string& serial) {
        for (const emu::CollectionDesc& desc :
             emu::CollectionsOf(emu::DeviceModel::Keyboard, serial))
            if (emu::RoleOf(emu::DeviceModel::Keyboard, desc) == emu::CollectionRole::Command)
                if (emu::VirtualCollection* c = bus->Publish(desc, &echo))
                    return c->Path();
        return {};
    }
    // Opens a transport of its own for each caller, all through the shared HidSystem; the result
    // is null if the path cannot be opened.
    std::unique_ptr<CReportTransport> Wired(const std::string& path) {
        auto t = std::make_unique<CReportTransport>(system);
        if (!t->WiredDevice().Open(path, true, true, true, false))
            return nullptr;
        t->SetLinkType(kLinkWired);
        t->SetOpen(true);
        return t;
    }
};

// Built on the first call and then shared, so the benchmarks run against the same bus and devices.
Bench& TheBench() {
    static Bench bench;
    return bench;
}

Frame StartConfigRequest() {
    Frame f{};
    f[kOffReportId] = kReportId;
    f[kOffCommand] = kCmdStartConfig;
    // Stored last, because the checksum depends on the bytes set before it.
    StoreChecksum(f.data());
    return f;
}

// A bare SEQPACKET client of one bus collection: send 64 bytes, receive 64.
class RawClient {
public:
    // Connects and takes the first packet, which the bus sends to each new connection. Left
    // unread, it would be taken for the reply to the first RoundTrip.
    explicit RawClient(const std::string& path) {
        m_fd = socket(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0);
        sockaddr_un addr{};
        addr.sun_family = AF_UNIX;
        std::memcpy(addr.sun_path, path.c_str(), std::min(path.size() + 1, sizeof addr.sun_path));
        m_ok = connect(m_fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0 &&
               recv(m_fd, m_buffer, sizeof m_buffer, 0) > 0; // the descriptor packet
    }
    ~RawClient() { close(m_fd); }
    bool Ok() const { return m_ok; }
    // SEQPACKET keeps packet boundaries, so one recv returns one whole reply, and any other length
    // counts as a failure. The call blocks until an answer comes.
    bool RoundTrip(const Frame& request) {
        return send(m_fd, request.data(), kFrameSize, 0) == kFrameSize &&
               recv(m_fd, m_buffer, sizeof m_buffer, 0) == kFrameSize;
    }

private:
    int m_fd = -1;
    bool m_ok = false;
    // The descriptor packet may be cut off at this size; only its arrival matters here.
    uint8_t m_buffer[vhid::kMaxReportSize];
};

// The lower bound for the others: two socket calls per round trip on this side, with no device or
// transport class between. The request is built before the loop and is not timed.
void BM_RawSocketRoundTrip(benchmark::State& state) {
    RawClient raw(TheBench().echoPath);
    if (!raw.Ok()) {
        state.SkipWithError("cannot connect to the echo collection");
        return;
    }
    const Frame request = StartConfigRequest();
    for (auto _ : state) {
        if (!raw.RoundTrip(request)) {
            state.SkipWithError("round trip failed");
            break;
        }
    }
}

// The same round trip through the device handle, without Exchange, so the cost of the handle can
// be told from that of the transport.
void BM_HandleRoundTrip(benchmark::State& state) {
    auto t = TheBench().Wired(TheBench().echoPath);
    const Frame request = StartConfigRequest();
    Frame reply{};
    for (auto _ : state) {
        if (!t->WiredDevice().WriteReport(request.data(), kFrameSize, nullptr, kTimeoutWiredMs) ||
            !t->WiredDevice().ReadReport(reply.data(), kFrameSize, nullptr, kTimeoutWiredMs)) {
            state.SkipWithError("round trip failed");
            break;
        }
    }
}

// Uses the same echo and request as BM_HandleRoundTrip, so the difference between the two is what
// Exchange adds to a write and a read.
void BM_Exchange(benchmark::State& state) {
    auto t = TheBench().Wired(TheBench().echoPath);
    const Frame request = StartConfigRequest();
    Frame reply{};
    for (auto _ : state) {
        if (t->Exchange(request.data(), kFrameSize, reply.data(), kFrameSize) != kResultOk) {
            state.SkipWithError("exchange failed");
            break;
        }
    }
}

// Both round trips in every iteration, in alternating order, so that they meet the
// same load; the counters carry their times and the ratio.
void BM_ExchangeAgainstRaw(benchmark::State& state) {
    using Clock = std::chrono::steady_clock;
    RawClient raw(TheBench().pairedRawPath);
    auto t = TheBench().Wired(TheBench().echoPath);
    if (!raw.Ok() || !t) {
        state.SkipWithError("cannot connect to the echo collections");
        return;
    }
    const Frame request = StartConfigRequest();
    Frame reply{};
    Clock::duration rawTime{}, exchangeTime{};
    bool rawFirst = false;
    for (auto _ : state) {
        rawFirst = !rawFirst;
        for (int half = 0; half < 2; ++half) {
            // In the first iteration rawFirst is true, so half 0 runs raw and half 1 the exchange.
            // In the second it is false: half 0 gives true == false, the exchange, and half 1
            // gives false == false, raw.
            const bool doRaw = (half == 0) == rawFirst;
            const auto start = Clock::now();
            const bool ok = doRaw ? raw.RoundTrip(request)
                                  : t->Exchange(request.data(), kFrameSize, reply.data(),
                                                kFrameSize) == kResultOk;
            (doRaw ? rawTime : exchangeTime) += Clock::now() - start;
            if (!ok) {
                // Returns before the counters are set, so a broken run leaves no ratio.
                state.SkipWithError("round trip failed");
                return;
            }
        }
    }
    const double n = static_cast<double>(state.iterations());
    // Both sums cover the same number of round trips, one per iteration.
    const double rawNs = std::chrono::duration<double, std::nano>(rawTime).count() / n;
    const double exchangeNs = std::chrono::duration<double, std::nano>(exchangeTime).count() / n;
    state.counters["raw_ns"] = rawNs;
    state.counters["exchange_ns"] = exchangeNs;
    // SummaryReporter looks this counter up by its name. For example, 13,000 ns against 10,000 ns
    // give 1.3, which just meets the target.
    state.counters["ratio"] = exchangeNs / rawNs;
}

// Measures full frames sent to the emulated keyboard instead of an echo, so its firmware takes
// part.
void BM_LiveFrame170Leds(benchmark::State& state) {
    auto t = TheBench().Wired(TheBench().keyboard->CommandCollection()->Path());
    // Three bytes per light, 510 in all.
    std::vector<uint8_t> frame(170 * 3);
    uint8_t shade = 0;
    for (auto _ : state) {
        // The byte wraps from 255 to 0, so each frame still differs from the one before it.
        std::fill(frame.begin(), frame.end(), ++shade);
        if (t->StreamLiveColors(frame.data(), static_cast<int>(frame.size())) != kResultOk) {
            state.SkipWithError("frame failed");
            break;
        }
    }
    state.SetItemsProcessed(state.iterations());
    // kIsRate divides the count by the elapsed time: 3000 frames in 2 s show as 1500.
    state.counters["frames_per_s"] =
        benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}

// Medians of several runs: the ratios compare times on a machine that also does
// other work, and a single run is easily disturbed.
BENCHMARK(BM_RawSocketRoundTrip)->UseRealTime()->Repetitions(5)->ReportAggregatesOnly(true);
// Real time is needed because part of the work happens on the bus thread, and waiting for a reply
// uses no CPU time on this one.
BENCHMARK(BM_HandleRoundTrip)->UseRealTime()->Repetitions(5)->ReportAggregatesOnly(true);
BENCHMARK(BM_Exchange)->UseRealTime()->Repetitions(5)->ReportAggregatesOnly(true);
BENCHMARK(BM_ExchangeAgainstRaw)->UseRealTime()->Repetitions(5)->ReportAggregatesOnly(true);
BENCHMARK(BM_LiveFrame170Leds)->UseRealTime()->Repetitions(5)->ReportAggregatesOnly(true);

// Keeps each benchmark's median real time per iteration (or its single run's) for the summary.
class SummaryReporter : public benchmark::ConsoleReporter {
public:
    // May be called several times, once per group of results, so the values are gathered in the
    // members until Summary prints them.
    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& run : runs) {
            const bool single = run.run_type == Run::RT_Iteration && run.repetitions <= 1;
            const bool median = run.run_type == Run::RT_Aggregate && run.aggregate_name == "median";
            // Means, deviations and failed runs are passed over, so they cannot replace a median
            // already stored.
            if ((!single && !median) || run.error_occurred)
                continue;
            // The time is in the run's own unit, and dividing by that unit's multiplier gives
            // seconds: 25,000 ns / 1e9 = 0.000025 s. The key is the bare function name, without
            // suffixes for repetitions or real time.
            m_seconds[run.run_name.function_name] =
                run.GetAdjustedRealTime() / benchmark::GetTimeUnitMultiplier(run.time_unit);
            if (auto ratio = run.counters.find("ratio"); ratio != run.counters.end())
                m_pairedRatio = ratio->second.value;
        }
        // The base class prints the usual table; without this call only the summary would appear.
        ConsoleReporter::ReportRuns(runs);
    }
    // A benchmark that was filtered out or failed reads as 0, and the lines that need it are left
    // out, which also avoids dividing by zero.
    void Summary() const {
        auto at = [&](const char* name) {
            auto it = m_seconds.find(name);
            return it == m_seconds.end() ? 0.0 : it->second;
        };
        const double raw = at("BM_RawSocketRoundTrip"), handle = at("BM_HandleRoundTrip");
        const double exchange = at("BM_Exchange"), frame = at("BM_LiveFrame170Leds");
        if (m_pairedRatio > 0)
            std::printf("Exchange / raw socket round trip, paired: %.2f (target <= 1.3)\n",
                        m_pairedRatio);
        if (raw > 0 && exchange > 0)
            std::printf("Exchange / raw socket round trip, separate runs: %.2f\n", exchange / raw);
        if (handle > 0 && exchange > 0)
            std::printf("Exchange / CHidDevice round trip: %.2f\n", exchange / handle);
        // The inverse of the seconds per frame: 0.0005 s gives 2000 frames per second.
        if (frame > 0)
            std::printf("live frames of 170 LEDs per second: %.0f (target >= 1000)\n", 1.0 / frame);
    }

private:
    std::map<std::string, double> m_seconds;
    double m_pairedRatio = 0;
};

} // namespace

int main(int argc, char** argv) {
    // Initialize removes the flags it knows from argv, so whatever remains can be reported as
    // unrecognized.
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    SummaryReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    reporter.Summary();
    benchmark::Shutdown();
    return 0;
}
