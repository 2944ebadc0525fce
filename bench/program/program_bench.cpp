// The whole program as a user runs it, on a desktop as users have it (see
// bench_desktop.h): kestrelix with the emulated keyboard, mouse, mouse pad and
// headset from kestrelix-vdev. For each state it reports, from the process's
// own accounting, CPU per wall second and wake-ups per second (context
// switches summed over its threads), the median of three measurements; in
// the music modes also the live frames the keyboard gets against the 10 ms
// cadence and every exchange the devices had; with an SDK client streaming,
// the frames each device got of those sent. Then the hot-plug latency.
//
// Usage: bench_program [SECONDS [STATE...]]   (each measurement, default 10 s)
// STATE is a row's key (see kStates); none: every state.
#include "bench_desktop.h"
#include "process_meter.h"
#include "sdk_streamer.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <span>
#include <sstream>
#include <thread>
#include <unistd.h>

namespace kx::bench {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

constexpr double kLiveFramesPerSecond = 100.0; // every 10 ms on the wired link
constexpr double kSpectraPerSecond = 100.0;    // one per 10 ms capture fragment
// Kept as text because it is pasted into the "count" line sent to the emulator.
constexpr const char* kLiveFrameCommand = "12";
constexpr int kRuns = 3;
constexpr int kMusicRhythm = 29, kMusicColour = 30;
constexpr double kSdkFramesPerSecond = 60.0; // a screen-ambience tool's rate
// Divides the headset's report count into pushes: 7200 reports in 10 s are 60 pushes per second.
constexpr double kLampReportsPerPush = 12.0; // the headset's lamps, one push a frame

// Result of one measurement, or the median of several. cpuPercent is relative to one core, so a
// process busy on two cores shows 200.
struct Figure {
    double cpuPercent = 0;
    double wakeupsPerSecond = 0;
    int threads = 0;
};

std::string LoadAverage() {
    std::ifstream in("/proc/loadavg");
    std::string one;
    in >> one;
    // The first field of the file is the one-minute average. It is printed with each row so a
    // figure taken on a busy machine can be recognised.
    return one;
}

// Reads the totals, sleeps, reads them again and divides by the time that really passed, since the
// sleep can run longer than asked.
Figure MeasureOnce(pid_t pid, int seconds) {
    const ProcessUse a = ReadProcessUse(pid);
    const auto t0 = Clock::now();
    std::this_thread::sleep_for(std::chrono::seconds(seconds));
    const ProcessUse b = ReadProcessUse(pid);
    const double wall = std::chrono::duration<double>(Clock::now() - t0).count();
    const ThreadUse used = UsedBetween(a, b);
    // Setting this variable, to any value, adds the per-thread table under the state.
    if (std::getenv("KX_BENCH_THREADS"))
        PrintThreads(a, b, wall);
    // Nanoseconds to percent of a core: 50,000,000 ns over 10 s is 0.05 s of work, or 0.5 %.
    return {100.0 * used.cpuNs / 1e9 / wall, used.switches / wall,
            static_cast<int>(b.threads.size())};
}

// Takes the median of each rate on its own, so the two values may come from different runs. The
// thread count is that of the last run. Needs at least one run.
Figure Median(std::vector<Figure> runs) {
    auto mid = [&](auto field) {
        std::vector<double> v;
        for (const Figure& f : runs)
            v.push_back(f.*field);
        std::sort(v.begin(), v.end());
        // With three runs this is index 1, the middle one; an even number would give the upper of
        // the two middle values.
        return v[v.size() / 2];
    };
    return {mid(&Figure::cpuPercent), mid(&Figure::wakeupsPerSecond), runs.back().threads};
}

// "count <model> <cmd> <requests> requests <transfers> transfers", one line per device.
struct Counts {
    std::uint64_t requests = 0, transfers = 0;
};
// Asks the emulator for its running totals and adds them up. The totals are cumulative, so callers
// subtract two calls. lines must match the number of devices in that process: with too few,
// answers stay unread for the next call; with too many, each extra one waits out the 2 s.
Counts Count(ChildProcess& devices, const std::string& command, int lines) {
    devices.Say("count " + command);
    Counts sum;
    for (int i = 0; i < lines; ++i) {
        // A time-out gives an empty line, the extractions fail and c stays at zero, so a missing
        // answer adds nothing.
        std::istringstream line(devices.WaitForLine("count ", 2s));
        std::string word, model, cmd;
        Counts c;
        line >> word >> model >> cmd >> c.requests >> word >> c.transfers;
        sum.requests += c.requests, sum.transfers += c.transfers;
    }
    return sum;
}

// The transfers with one command byte, per device model.
std::map<std::string, double> CountEach(ChildProcess& devices, const std::string& command,
                                        int lines) {
    devices.Say("count " + command);
    std::map<std::string, double> out;
    for (int i = 0; i < lines; ++i) {
        std::istringstream line(devices.WaitForLine("count ", 2s));
        std::string word, model, cmd;
        double requests = 0, transfers = 0;
        line >> word >> model >> cmd >> requests >> word >> transfers;
        // Keyed by the model name from the answer, which PrintDelivered later looks up.
        out[model] = transfers;
    }
    return out;
}

double LampReports(ChildProcess& devices) {
    devices.Say("lamps headset");
    std::istringstream line(devices.WaitForLine("headset lamp reports ", 2s));
    std::string word;
    double reports = 0;
    // Skips the three words of the prefix "headset lamp reports" to reach the number.
    line >> word >> word >> word >> reports;
    return reports;
}

// What the devices got of the client's frames: live frames (command 12) and
// the headset's pushes of lamp reports.
struct Delivered {
    std::map<std::string, double> frames;
    double lampReports = 0;
};
// Joins the answers of the two emulator processes into one reading: one line from the keyboard's,
// three from the process with the other devices.
Delivered DeliveredNow(ChildProcess& keyboard, ChildProcess& others) {
    Delivered d;
    d.frames = CountEach(keyboard, kLiveFrameCommand, 1);
    // merge moves over the entries whose model is not there yet; the two processes emulate
    // different models, so none collide.
    d.frames.merge(CountEach(others, kLiveFrameCommand, 3));
    d.lampReports = LampReports(others);
    return d;
}

// Prints rates from two readings taken around the measurement. at() throws for an absent model, so
// both readings must hold all three names.
void PrintDelivered(const Delivered& a, const Delivered& b, std::uint64_t sent, double wall) {
    std::printf("    frames sent %.1f/s to each device; got per second:", sent / wall);
    for (const char* model : {"keyboard", "mouse", "mousepad"})
        std::printf(" %s %.1f,", model, (b.frames.at(model) - a.frames.at(model)) / wall);
    std::printf(" headset %.1f pushes\n",
                (b.lampReports - a.lampReports) / kLampReportsPerPush / wall);
    std::fflush(stdout);
}

// A light mode set through the device API, as a script or the user's panel sets it.
struct ModeChoice {
    const char* device;
    int mode;
};
constexpr ModeChoice kAllStatic[] = {
    {"keyboard", 18}, {"mouse", 3}, {"mousepad", 3}, {"headset", 3}};
// The others still, so that the music mode's own wake-ups show.
constexpr ModeChoice kRhythm[] = {
    {"keyboard", kMusicRhythm}, {"mouse", 3}, {"mousepad", 3}, {"headset", 3}};
constexpr ModeChoice kColour[] = {
    {"keyboard", kMusicColour}, {"mouse", 3}, {"mousepad", 3}, {"headset", 3}};

// One state of the table: how the desktop and the program are set up.
struct State {
    // The name that selects this state on the command line.
    const char* key;
    const char* what;
    const char* target;
    BenchDesktop::Setup setup;
    // A view of one of the constant arrays above, not a copy. Modes are applied in array order
    // once the devices are connected.
    std::span<const ModeChoice> modes; // none: every device in its default profile
    bool tone = false;
    bool startInTray = false;
    bool minimise = false;
    bool music = false;
    bool sdkClient = false; // an SDK client streams Direct colours to every device
};

// Entries are positional: after the modes come tone, startInTray, minimise, music and sdkClient,
// and fields left out keep their defaults. The setup braces read sound, tray, wayland, so {true,
// true} is a desktop with a tray. A field inserted in the middle of State would shift the entries
// here.
constexpr State kStates[] = {
    {"static-minimised",
     "minimised, static light",
     "< 0.2 %, < 15 wake-ups/s",
     {},
     kAllStatic,
     false,
     false,
     true},
    {"wave-tray",
     "closed to the tray, the default wave on every device",
     "< 0.5 %",
     {true, true},
     {},
     false,
     true},
    {"static-minimised-silent",
     "minimised, static light, no sound server",
     "-",
     {false, false},
     kAllStatic,
     false,
     false,
     true},
    {"static-page", "keyboard page shown, static light", "-", {}, kAllStatic},
    {"wave-page", "keyboard page shown, wave", "< 2.2 %", {}, {}},
    {"wayland-static-page",
     "Wayland (Weston): keyboard page shown, static light",
     "-",
     {true, false, true},
     kAllStatic},
    {"wayland-wave-page",
     "Wayland (Weston): keyboard page shown, wave",
     "< 2.2 %",
     {true, false, true},
     {}},
    {"rhythm-minimised",
     "music rhythm with a tone, minimised",
     "see below",
     {},
     kRhythm,
     true,
     false,
     true,
     true},
    {"colour-page",
     "music colour with a tone, keyboard page",
     "see below",
     {},
     kColour,
     true,
     false,
     false,
     true},
    {"sdk-direct-minimised",
     "minimised, an SDK client: Direct at 60/s to all four",
     "-",
     {},
     {},
     false,
     false,
     true,
     false,
     true},
};

// The family of the four that the device API does not list after a while; empty
// once all are there.
std::string WaitForDevices(const BenchDesktop& desk) {
    std::string missing;
    // Up to 40 tries 250 ms apart, about 10 s plus the time the tool takes. The pause sits in the
    // loop header, so the break skips it once every device is listed.
    for (int i = 0; i < 40; ++i, std::this_thread::sleep_for(250ms)) {
        const std::string listed = desk.Ctl("list").text;
        missing.clear();
        // The spaces around the name keep "mouse" from matching inside "mousepad". If several are
        // missing, the last one in this list is reported.
        for (const char* family : {"keyboard", "mouse", "mousepad", "headset"})
            if (listed.find(std::string(" ") + family + " ") == std::string::npos)
                missing = family;
        if (missing.empty())
            break;
    }
    return missing;
}

// The keyboard comes first, so the window opens on its page; the others join.
struct RunningProgram {
    // Destroyed in reverse order: the tone and the program stop before the devices they run with.
    std::unique_ptr<ChildProcess> keyboard, others, program, tone;
    std::string problem;

    std::uint16_t sdkPort = 0;

    // Brings the program into the wanted state step by step and checks it. A later failure
    // overwrites problem, so the end of the program, tested last, is reported in place of the
    // missing window it causes. Measure skips the state when problem is not empty.
    RunningProgram(const BenchDesktop& desk, const State& s) {
        if (s.sdkClient) {
            // The settings file has to be there before the program starts. The same port is kept
            // for the client that Measure creates.
            sdkPort = FreeLoopbackPort();
            desk.WriteSettings("[Sdk]\nSdkServer=on\nSdkPort=" + std::to_string(sdkPort) + "\n");
        }
        keyboard = desk.Devices({"keyboard"});
        // A device that arrives later brings the window back from the tray.
        if (s.startInTray)
            others = desk.Devices({"mouse", "mousepad", "headset"});
        std::this_thread::sleep_for(500ms);
        program = desk.Program(s.startInTray ? std::vector<std::string>{"--minimized"}
                                             : std::vector<std::string>{});
        // Time to start up and claim the keyboard before the other devices appear.
        std::this_thread::sleep_for(4s);
        // Already running in the tray case; otherwise they join now.
        if (!others)
            others = desk.Devices({"mouse", "mousepad", "headset"});
        std::this_thread::sleep_for(3s);
        if (const std::string missing = WaitForDevices(desk); !missing.empty())
            problem = "the " + missing + " is not connected";
        // Stops nothing on failure: the remaining modes are still tried, and the last refusal is
        // the one reported.
        for (const ModeChoice& m : s.modes)
            if (const auto set = desk.Ctl(std::string("light set ") + m.device +
                                          " mode=" + std::to_string(m.mode));
                !set.ok)
                problem = std::string("the ") + m.device + " took no mode " +
                          std::to_string(m.mode) + ": " + set.text;
        if (s.tone)
            tone = desk.Tone();
        // %@ stands for all windows the search found, so this does not depend on which match comes
        // first.
        if (s.minimise && !desk.XDoTool("search --name '^Kestrelix$' windowminimize %@"))
            problem = "xdotool could not minimise the window";
        // Lets the window change and the new light modes settle, so that neither the check below
        // nor the measurement catches the transition.
        std::this_thread::sleep_for(3s);
        if ((s.minimise || s.startInTray) && desk.WindowVisible())
            problem =
                s.startInTray ? "the window is not in the tray" : "the window is not minimised";
        if (!s.minimise && !s.startInTray && !desk.WindowVisible())
            problem = "the window is not shown";
        if (!program->Running())
            problem = "the program ended";
        // With this variable set, a failed setup stays up for a minute so that its display can be
        // inspected.
        if (!problem.empty() && std::getenv("KX_BENCH_HOLD")) {
            std::printf("held for a look: DISPLAY=%s\n", desk.Display().c_str());
            std::fflush(stdout);
            std::this_thread::sleep_for(60s);
        }
    }
};

void Row(const std::string& what, const Figure& f, const std::string& target) {
    std::printf("%-56s %6.2f %% of a core %8.1f wake-ups/s %3d threads  load %s  (target %s)\n",
                what.c_str(), f.cpuPercent, f.wakeupsPerSecond, f.threads, LoadAverage().c_str(),
                target.c_str());
    // Flushed per row, so progress shows at once even when the output goes to a pipe or a file.
    std::fflush(stdout);
}

// Runs one state from setup to printed row. The desktop is declared before the program and the
// client, so it is destroyed after them.
void Measure(const State& s, int seconds) {
    BenchDesktop desk(s.setup);
    if (!desk.Missing().empty()) {
        std::printf("%-56s skipped: %s\n", s.what, desk.Missing().c_str());
        return;
    }
    RunningProgram run(desk, s);
    if (!run.problem.empty()) {
        std::printf("%-56s skipped: %s\n", s.what, run.problem.c_str());
        return;
    }
    // Without an SDK state the port is 0 and the client is never started.
    SdkStreamer client(run.sdkPort);
    if (s.sdkClient) {
        if (const std::string why = client.Start(kSdkFramesPerSecond); !why.empty())
            return (void)std::printf("%-56s skipped: %s\n", s.what, why.c_str());
        // Lets the stream reach its steady rate before the first counts are taken.
        std::this_thread::sleep_for(2s);
    }
    // First of the paired readings. Counters run since the devices started, so only the
    // differences to the second reading leave out the traffic of the setup.
    const Delivered delivered0 =
        s.sdkClient ? DeliveredNow(*run.keyboard, *run.others) : Delivered{};
    const std::uint64_t sent0 = client.Frames();
    const bool music = s.music;
    const Counts frames0 = Count(*run.keyboard, kLiveFrameCommand, 1);
    const Counts all0 = Count(*run.keyboard, "all", 1), others0 = Count(*run.others, "all", 3);
    const auto t0 = Clock::now();
    std::vector<Figure> runs;
    // The runs follow each other without a pause, and the device counts span the whole series,
    // while CPU and wake-ups are medians of the single runs.
    for (int i = 0; i < kRuns; ++i)
        runs.push_back(MeasureOnce(run.program->Pid(), seconds));
    const double wall = std::chrono::duration<double>(Clock::now() - t0).count();
    const Counts frames1 = Count(*run.keyboard, kLiveFrameCommand, 1);
    const Counts all1 = Count(*run.keyboard, "all", 1), others1 = Count(*run.others, "all", 3);
    const Figure f = Median(runs);
    Row(s.what, f, s.target);
    if (s.sdkClient)
        PrintDelivered(delivered0, DeliveredNow(*run.keyboard, *run.others),
                       client.Frames() - sent0, wall);
    // The figures below set device traffic against the music cadence and mean nothing for the
    // other states.
    if (!music)
        return;
    // A frame is one transfer, which may take several requests. 995 transfers in 10 s are 99.5
    // frames/s, or 99.5 % of the cadence; the request rate over this rate gives the chunks per
    // frame.
    const double fps = (frames1.transfers - frames0.transfers) / wall;
    const double chunks = (frames1.requests - frames0.requests) / wall;
    // Covers every command of all four devices, not just live frames.
    const double exchanges =
        (all1.requests - all0.requests + others1.requests - others0.requests) / wall;
    // The allowance for wake-ups: one per exchange, two per spectrum and 20 for the rest. With 300
    // exchanges/s the bound is 300 + 200 + 20 = 520. It is printed for comparison and fails
    // nothing.
    const double bound = exchanges + 2 * kSpectraPerSecond + 20;
    std::printf("    live frames %.1f/s = %.1f %% of the cadence (target >= 99 %%), %.2f chunks "
                "per frame\n",
                fps, 100.0 * fps / kLiveFramesPerSecond, fps > 0 ? chunks / fps : 0.0);
    std::printf("    exchanges with the devices %.1f/s; wake-ups %.1f/s against at most "
                "%.1f/s (exchanges + 2 x %.0f spectra + 20)\n",
                exchanges, f.wakeupsPerSecond, bound, kSpectraPerSecond);
    std::fflush(stdout);
}

// Counts lines that contain the text, not occurrences. A file that does not exist yet gives 0, so
// polling can begin before the program has written to it.
int CountLines(const fs::path& file, const std::string& text) {
    std::ifstream in(file);
    int n = 0;
    for (std::string line; std::getline(in, line);)
        n += line.find(text) != std::string::npos ? 1 : 0;
    return n;
}

bool WaitForCount(const fs::path& file, const std::string& text, int count,
                  std::chrono::milliseconds timeout) {
    const auto end = Clock::now() + timeout;
    // count is a total for the whole file, so callers add 1 to the number of lines already there.
    // The file is read again on each turn, and that reading plus the 1 ms sleep limits how finely
    // a latency can be resolved.
    while (CountLines(file, text) < count)
        if (Clock::now() > end)
            return false;
        else
            std::this_thread::sleep_for(1ms);
    return true;
}

// Unplugs and replugs the emulated mouse pad and times from the replug command to the program's
// log line about the new device. A round that times out ends the series, and the rounds finished
// so far are still reported.
void HotPlug(int rounds) {
    BenchDesktop desk({});
    if (!desk.Missing().empty()) {
        std::printf("hot-plug latency: skipped: %s\n", desk.Missing().c_str());
        return;
    }
    const fs::path debug = desk.Root() / "debug.txt";
    auto env = desk.Env();
    auto keyboard = desk.Devices({"keyboard"});
    std::this_thread::sleep_for(500ms);
    // Set just while the program is started and removed right after, so the devices started later
    // do not run with it.
    setenv("KESTRELIX_DEBUG_FILE", debug.c_str(), 1);
    auto program = desk.Program();
    unsetenv("KESTRELIX_DEBUG_FILE");
    std::this_thread::sleep_for(4s);
    auto others = desk.Devices({"mouse", "mousepad", "headset"});
    std::this_thread::sleep_for(3s);
    // Searched for as literal text in the debug file, so these must stay identical to what the
    // program logs.
    const std::string added = "添加一个鼠标垫设备", removed = "删除一个鼠标垫设备";
    std::vector<double> ms;
    for (int i = 0; i < rounds; ++i) {
        // Both totals are taken before the unplug, so that lines from startup and from earlier
        // rounds do not satisfy the waits.
        const int gone = CountLines(debug, removed), back = CountLines(debug, added);
        others->Say("unplug mousepad");
        // The removal must be logged before the replug, or the round would not time a real
        // arrival.
        if (!WaitForCount(debug, removed, gone + 1, 3s))
            break;
        std::this_thread::sleep_for(300ms);
        // The clock starts before the command is sent, so the emulator's own handling is part of
        // the figure.
        const auto t0 = Clock::now();
        others->Say("replug mousepad");
        if (!WaitForCount(debug, added, back + 1, 3s))
            break;
        ms.push_back(std::chrono::duration<double, std::milli>(Clock::now() - t0).count());
        std::this_thread::sleep_for(300ms);
    }
    if (ms.empty()) {
        std::printf("hot-plug latency: no arrival seen\n");
        return;
    }
    std::sort(ms.begin(), ms.end());
    // With all seven rounds done the median is index 3 of the sorted times, and the worst is the
    // last.
    std::printf("%-56s median %6.1f ms, worst %6.1f ms over %zu plugs   (target <= 100 ms)\n",
                "hot-plug latency, bus change to claim", ms[ms.size() / 2], ms.back(), ms.size());
}

} // namespace
} // namespace kx::bench

int main(int argc, char** argv) {
    using namespace kx::bench;
    // The first argument is always the duration. Text that is not a number becomes 0 and is raised
    // to 1, so a state key given alone is taken as the seconds and every state runs for 1 s.
    const int seconds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 10;
    // min(argc, 2) keeps the start of the range within argv when no argument is given, which
    // leaves the list empty.
    std::vector<std::string> wanted(argv + std::min(argc, 2), argv + argc);
    std::printf("machine: %ld cores, load %s; median of %d x %d s per state\n",
                sysconf(_SC_NPROCESSORS_ONLN), LoadAverage().c_str(), kRuns, seconds);
    for (const State& s : kStates)
        if (wanted.empty() || std::find(wanted.begin(), wanted.end(), s.key) != wanted.end())
            Measure(s, seconds);
    // "hotplug" is a key of its own that is not in kStates; it also runs when no state is named.
    if (wanted.empty() || std::find(wanted.begin(), wanted.end(), "hotplug") != wanted.end())
        HotPlug(7);
    return 0;
}
