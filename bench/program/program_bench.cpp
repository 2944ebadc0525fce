// The whole program as a user runs it: kestrelix on an X display (Xvfb, at
// the size where it picks its 1.5x scale) with the emulated keyboard, mouse,
// mouse pad and headset presented by kestrelix-vdev on a private bus. It
// reports, from the process's own accounting, CPU per wall second and
// wake-ups per second in each situation, the live frames the keyboard gets
// in a music mode against the 10 ms cadence, and the hot-plug latency.
//
// Usage: bench_program [SECONDS]   (measuring window per situation, default 10)
// Needs Xvfb; minimising the window needs openbox and xdotool (else skipped).
#include "child_process.h"
#include "process_meter.h"

#include "support/temp_dir.h"
#include "support/xvfb.h"

#include <json/json.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>
#include <thread>
#include <unistd.h>

namespace kx::bench {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

constexpr double kLiveFramesPerSecond = 100.0; // every 10 ms on the wired link
constexpr const char* kLiveFrameCommand = "12";

struct Figure {
    double cpuPercent = 0;
    double wakeupsPerSecond = 0;
    int threads = 0;
};

fs::path ProgramFolder() {
    return fs::read_symlink("/proc/self/exe").parent_path();
}

bool Have(const char* program) {
    return std::system((std::string("command -v ") + program + " >/dev/null 2>&1").c_str()) == 0;
}

Figure Measure(pid_t pid, int seconds) {
    const ProcessUse a = ReadProcessUse(pid);
    const auto t0 = Clock::now();
    std::this_thread::sleep_for(std::chrono::seconds(seconds));
    const ProcessUse b = ReadProcessUse(pid);
    const double wall = std::chrono::duration<double>(Clock::now() - t0).count();
    const ThreadUse used = UsedBetween(a, b);
    if (std::getenv("KX_BENCH_THREADS"))
        PrintThreads(a, b, wall);
    return {100.0 * used.cpuNs / 1e9 / wall, used.switches / wall,
            static_cast<int>(b.threads.size())};
}

// A private desktop: X server, window manager, user folders and device bus.
struct Desktop {
    test::TempDir root;
    test::XvfbServer x{"1600x1000x24"};
    std::unique_ptr<ChildProcess> wm;
    std::string bus = root / "bus";

    Desktop() {
        fs::create_directories(bus);
        fs::create_directories(root / "runtime");
        fs::permissions(root / "runtime", fs::perms::owner_all);
        if (!x.Display().empty() && Have("openbox"))
            wm = std::make_unique<ChildProcess>(std::vector<std::string>{"/usr/bin/openbox"}, Env(),
                                                true);
    }
    std::map<std::string, std::string> Env() const {
        return {{"DISPLAY", x.Display()},
                {"KESTRELIX_VHID_DIR", bus},
                {"HOME", root.Path()},
                {"XDG_DATA_HOME", root / "data"},
                {"XDG_CONFIG_HOME", root / "config"},
                {"XDG_RUNTIME_DIR", root / "runtime"},
                {"QT_QPA_PLATFORM", "xcb"},
                {"DBUS_SESSION_BUS_ADDRESS", "disabled:"}};
    }
    std::unique_ptr<ChildProcess> Devices(std::vector<std::string> models) const {
        std::vector<std::string> args = {(ProgramFolder() / "kestrelix-vdev").string(), "--bus",
                                         bus};
        args.insert(args.end(), models.begin(), models.end());
        return std::make_unique<ChildProcess>(args, Env());
    }
    std::unique_ptr<ChildProcess> Program(std::map<std::string, std::string> extra = {}) const {
        auto env = Env();
        env.insert(extra.begin(), extra.end());
        return std::make_unique<ChildProcess>(
            std::vector<std::string>{(ProgramFolder() / "kestrelix").string()}, env, true);
    }
};

// The keyboard comes first, so the window opens on its page; the others join.
struct RunningProgram {
    std::unique_ptr<ChildProcess> keyboard, program, others;
    explicit RunningProgram(const Desktop& desk) {
        keyboard = desk.Devices({"keyboard"});
        std::this_thread::sleep_for(500ms);
    }
    void Start(const Desktop& desk, std::map<std::string, std::string> env = {}) {
        program = desk.Program(std::move(env));
        std::this_thread::sleep_for(4s);
        others = desk.Devices({"mouse", "mousepad", "headset"});
        std::this_thread::sleep_for(3s);
    }
};

std::uint64_t LiveFrames(ChildProcess& keyboard) {
    keyboard.Say(std::string("count ") + kLiveFrameCommand + " keyboard");
    // "count keyboard 12 <requests> requests <transfers> transfers": a frame is one transfer.
    std::istringstream line(keyboard.WaitForLine("count ", 2s));
    std::string word, model, command;
    std::uint64_t requests = 0, transfers = 0;
    line >> word >> model >> command >> requests >> word >> transfers;
    return transfers;
}

// A profile list with one keyboard profile in the given light mode.
void WriteKeyboardProfile(const Desktop& desk, int mode) {
    const fs::path folder = fs::path(desk.root / "data") / "Kestrelix" / "keyboard";
    fs::create_directories(folder);
    Json::Value doc;
    std::ifstream(ProgramFolder() / "DefaultData" / "keyboard.Json") >> doc;
    const std::string id = "2026_01_01_00_00_00_000";
    doc["profilename"] = "profile1";
    doc["profileUUID"] = id;
    doc["Device"][0]["LightInfo"]["SelectItem"] = mode;
    std::ofstream(folder / (id + ".Json")) << doc;
    Json::Value list;
    list["profilelist"][0]["profilename"] = "profile1";
    list["profilelist"][0]["profileUUID"] = id;
    list["profilelist"][0]["profileislink"] = 0;
    list["profilelist"][0]["profilelinkmame"] = "";
    list["profileselect"] = 0;
    std::ofstream(folder / "ProfileList.ini") << list;
}

void Row(const std::string& what, const Figure& f, const std::string& target) {
    std::printf("%-46s %7.2f %% of a core  %7.1f wake-ups/s  %3d threads   (target %s)\n",
                what.c_str(), f.cpuPercent, f.wakeupsPerSecond, f.threads, target.c_str());
}

void Situations(int seconds) {
    Desktop desk;
    RunningProgram run(desk);
    run.Start(desk);
    run.keyboard->Say("mode 12"); // static, switched on the keyboard
    std::this_thread::sleep_for(2s);
    Row("keyboard page shown, static light", Measure(run.program->Pid(), seconds), "< 1 %");
    run.keyboard->Say("mode 1"); // wave
    std::this_thread::sleep_for(2s);
    Row("keyboard page shown, animated light (wave)", Measure(run.program->Pid(), seconds),
        "< 5 %");
    run.keyboard->Say("mode 12");
    if (!desk.wm || !Have("xdotool")) {
        std::printf("window minimised: skipped (needs openbox and xdotool)\n");
        return;
    }
    const std::string minimise =
        "DISPLAY=" + desk.x.Display() + " xdotool search --name '^Kestrelix$' windowminimize %@";
    if (std::system(minimise.c_str()) != 0)
        std::printf("window minimised: xdotool failed\n");
    std::this_thread::sleep_for(2s);
    Row("window minimised, static light", Measure(run.program->Pid(), seconds),
        "< 0.3 %, < 20 wake-ups/s");
}

// Only the animated page, measured again and again: a change's effect shows
// above this machine's noise.
void AnimatedSamples(int seconds, int samples) {
    Desktop desk;
    RunningProgram run(desk);
    run.Start(desk);
    run.keyboard->Say("mode 1");
    std::this_thread::sleep_for(2s);
    for (int i = 0; i < samples; ++i)
        Row("keyboard page shown, animated light (wave)", Measure(run.program->Pid(), seconds),
            "< 5 %");
}

void MusicStream(int seconds) {
    Desktop desk;
    WriteKeyboardProfile(desk, 30); // music colour: the program streams every frame
    RunningProgram run(desk);
    run.keyboard->Say("mode fe"); // the record leaves the mode to the program
    run.Start(desk);
    const std::uint64_t a = LiveFrames(*run.keyboard);
    const auto t0 = Clock::now();
    const Figure f = Measure(run.program->Pid(), seconds);
    const std::uint64_t b = LiveFrames(*run.keyboard);
    const double wall = std::chrono::duration<double>(Clock::now() - t0).count();
    const double fps = (b - a) / wall;
    Row("keyboard page shown, music colour mode", f, "-");
    std::printf("%-46s %7.1f frames/s = %5.1f %% of the cadence   (target >= 95 %%)\n",
                "  live frames the keyboard received", fps, 100.0 * fps / kLiveFramesPerSecond);
}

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
    while (CountLines(file, text) < count)
        if (Clock::now() > end)
            return false;
        else
            std::this_thread::sleep_for(1ms);
    return true;
}

void HotPlug(int rounds) {
    Desktop desk;
    const fs::path debug = desk.root / "debug.txt";
    RunningProgram run(desk);
    run.Start(desk, {{"KESTRELIX_DEBUG_FILE", debug.string()}});
    const std::string added = "添加一个鼠标垫设备", removed = "删除一个鼠标垫设备";
    std::vector<double> ms;
    for (int i = 0; i < rounds; ++i) {
        const int gone = CountLines(debug, removed), back = CountLines(debug, added);
        run.others->Say("unplug mousepad");
        if (!WaitForCount(debug, removed, gone + 1, 3s))
            break;
        std::this_thread::sleep_for(300ms);
        const auto t0 = Clock::now();
        run.others->Say("replug mousepad");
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
    std::printf("%-46s median %6.1f ms, worst %6.1f ms over %zu plugs   (target <= 100 ms)\n",
                "hot-plug latency, bus change to claim", ms[ms.size() / 2], ms.back(), ms.size());
}

} // namespace
} // namespace kx::bench

int main(int argc, char** argv) {
    const int seconds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 10;
    std::ifstream load("/proc/loadavg");
    std::string loadavg;
    std::getline(load, loadavg);
    std::printf("machine: %ld cores, load %s; %d s per situation\n", sysconf(_SC_NPROCESSORS_ONLN),
                loadavg.c_str(), seconds);
    if (!kx::test::XvfbServer().Display().size()) {
        std::printf("skipped: Xvfb did not start\n");
        return 0;
    }
    if (argc > 2 && std::string(argv[2]) == "animated") {
        kx::bench::AnimatedSamples(seconds, 5);
        return 0;
    }
    kx::bench::Situations(seconds);
    kx::bench::MusicStream(seconds);
    kx::bench::HotPlug(7);
    return 0;
}
