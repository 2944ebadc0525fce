/*
 * Builds an isolated desktop under one temporary root and starts programs on it. The constructor
 * brings up the display, bus and sound servers, records the first gap it finds in m_missing, and
 * on X adds a window manager and, if asked, a tray. Env() turns those servers into the environment
 * that the child processes and kestrelixctl are given, so they meet on the same bus folder,
 * session bus and display. Callers must check Missing() before they start anything. The window
 * checks go through xdotool on X and through the compositor's scene graph on Wayland.
 */
#include "bench_desktop.h"

#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <thread>

#include <unistd.h>

namespace kx::bench {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

constexpr int kToneRate = 48000;
// The tone has to outlast the setup waits and the measurements: three runs of 10 s fit easily,
// while three of 200 s alone would use up all 600 s.
constexpr int kToneSeconds = 600;
constexpr double kToneHz = 220.0; // low enough to light the bass bars the music modes show

// A stereo 16-bit sine as a WAV file.
void WriteTone(const fs::path& file) {
    // 48000 x 600 = 28,800,000 frames of 4 bytes (two 16-bit channels) make 115,200,000 bytes,
    // which fits the 32-bit size fields of a WAV header.
    const std::uint32_t frames = kToneRate * kToneSeconds, bytes = frames * 4;
    std::ofstream out(file, std::ios::binary);
    auto u32 = [&](std::uint32_t v) { out.write(reinterpret_cast<const char*>(&v), 4); };
    auto u16 = [&](std::uint16_t v) { out.write(reinterpret_cast<const char*>(&v), 2); };
    out << "RIFF";
    // The RIFF size counts what follows this field: 36 bytes of header and then the samples.
    u32(36 + bytes);
    out << "WAVEfmt ";
    // The format chunk in its fixed order: chunk size 16, PCM, 2 channels, sample rate, bytes per
    // second (48000 x 4 = 192000), bytes per frame, bits per sample. The comma operator keeps the
    // writes in this order.
    u32(16), u16(1), u16(2), u32(kToneRate), u32(kToneRate * 4), u16(4), u16(16);
    out << "data";
    u32(bytes);
    for (std::uint32_t i = 0; i < frames; ++i) {
        // The phase is computed in double, so it does not overflow for large i. The peak of 12000
        // stays well within the 16-bit range.
        const auto s =
            static_cast<std::int16_t>(12000 * std::sin(2 * M_PI * kToneHz * i / kToneRate));
        u16(static_cast<std::uint16_t>(s)), u16(static_cast<std::uint16_t>(s));
    }
}

} // namespace

fs::path ProgramFolder() {
    // The link names the running executable, so the result does not depend on the working
    // directory.
    return fs::read_symlink("/proc/self/exe").parent_path();
}

bool Have(const char* program) {
    // The shell's "command -v" exits with 0 when it finds the name on the PATH. The name is pasted
    // into a command line, so pass a plain program name.
    return std::system((std::string("command -v ") + program + " >/dev/null 2>&1").c_str()) == 0;
}

void BenchDesktop::WriteSettings(const std::string& text) const {
    // The same config folder that Env() hands out as XDG_CONFIG_HOME. RunningProgram writes the
    // file before it starts the program.
    const fs::path folder = fs::path(m_root / "config") / "Kestrelix";
    fs::create_directories(folder);
    std::ofstream(folder / "Kestrelix.ini") << text;
}

BenchDesktop::BenchDesktop(Setup setup) {
    // The bus and runtime folders must exist before any child gets their paths from Env().
    fs::create_directories(m_root / "bus");
    fs::create_directories(m_root / "runtime");
    // The XDG rules want the runtime directory accessible to its owner alone.
    fs::permissions(m_root / "runtime", fs::perms::owner_all);
    // The first failed check in this chain sets the message. The Weston branch must come first,
    // since the later ones read m_weston to know which display counts.
    if (setup.wayland)
        m_weston = std::make_unique<test::WestonServer>(1600, 1000);
    if (m_weston && m_weston->Display().empty())
        m_missing = "no Wayland compositor: " + m_weston->Why();
    else if (!m_weston && m_x.Display().empty())
        m_missing = "Xvfb did not start";
    else if (m_bus.Address().empty())
        m_missing = "no session bus: " + m_bus.Why();
    else if (!setup.wayland && (!Have("openbox") || !Have("xdotool")))
        m_missing = "needs openbox and xdotool";
    else if (setup.tray && !Have("trayer"))
        m_missing = "needs trayer for the tray";
    if (setup.sound) {
        // Without sound m_pulse stays empty, which Env() reads as "point the program at a dead
        // socket". A sound failure replaces an earlier message.
        m_pulse.emplace();
        if (m_pulse->Server().empty())
            m_missing = "no sound server: " + m_pulse->Why();
    }
    // An incomplete desktop starts no children, and Weston manages its windows itself.
    if (!m_missing.empty() || m_weston)
        return;
    m_wm =
        std::make_unique<ChildProcess>(std::vector<std::string>{"/usr/bin/openbox"}, Env(), true);
    if (setup.tray)
        m_tray = std::make_unique<ChildProcess>(
            std::vector<std::string>{"/usr/bin/trayer", "--edge", "bottom", "--align", "right"},
            Env(), true);
    // Gives the window manager and the tray time to take their places before a program opens a
    // window.
    std::this_thread::sleep_for(1s);
}

std::map<std::string, std::string> BenchDesktop::Env() const {
    // Without a sound server the program is pointed at a socket nobody serves,
    // so that the client library cannot start one either.
    const std::string pulse = m_pulse ? m_pulse->Server() : "unix:" + (m_root / "no-pulse");
    if (m_weston)
        return {{"WAYLAND_DISPLAY", m_weston->Display()},
                {"XDG_SESSION_TYPE", "wayland"},
                {"QT_QPA_PLATFORM", "wayland"},
                {"KESTRELIX_VHID_DIR", m_root / "bus"},
                {"HOME", m_root.Path()},
                {"XDG_DATA_HOME", m_root / "data"},
                {"XDG_CONFIG_HOME", m_root / "config"},
                {"XDG_RUNTIME_DIR", m_weston->RuntimeDir()}, // where the compositor's socket is
                {"DBUS_SESSION_BUS_ADDRESS", m_bus.Address()},
                {"PULSE_SERVER", pulse}};
    return {{"DISPLAY", m_x.Display()},
            {"KESTRELIX_VHID_DIR", m_root / "bus"},
            {"HOME", m_root.Path()},
            {"XDG_DATA_HOME", m_root / "data"},
            {"XDG_CONFIG_HOME", m_root / "config"},
            {"XDG_RUNTIME_DIR", m_root / "runtime"},
            {"QT_QPA_PLATFORM", "xcb"},
            {"DBUS_SESSION_BUS_ADDRESS", m_bus.Address()},
            {"PULSE_SERVER", pulse}};
}

std::unique_ptr<ChildProcess> BenchDesktop::Devices(const std::vector<std::string>& models) const {
    // The emulator gets the same bus folder that Env() passes to the program as
    // KESTRELIX_VHID_DIR; that is how the two meet. Its output is not made quiet, because the
    // benchmark reads its answers line by line.
    std::vector<std::string> args = {(ProgramFolder() / "kestrelix-vdev").string(), "--bus",
                                     m_root / "bus"};
    args.insert(args.end(), models.begin(), models.end());
    return std::make_unique<ChildProcess>(args, Env());
}

std::unique_ptr<ChildProcess> BenchDesktop::Program(const std::vector<std::string>& args) const {
    std::vector<std::string> argv = {(ProgramFolder() / "kestrelix").string()};
    argv.insert(argv.end(), args.begin(), args.end());
    return std::make_unique<ChildProcess>(argv, Env(), true);
}

std::unique_ptr<ChildProcess> BenchDesktop::Tone() const {
    const fs::path file = m_root / "tone.wav";
    // Written on first use and kept in the root, so a second tone on this desktop reuses the file.
    if (!fs::exists(file))
        WriteTone(file);
    return std::make_unique<ChildProcess>(std::vector<std::string>{"/usr/bin/paplay", file}, Env(),
                                          true);
}

bool BenchDesktop::XDoTool(const std::string& args) const {
    return std::system(
               ("DISPLAY=" + m_x.Display() + " xdotool " + args + " >/dev/null 2>&1").c_str()) == 0;
}

BenchDesktop::CtlResult BenchDesktop::Ctl(const std::string& args) const {
    std::string command;
    // Each variable becomes a NAME='value' prefix of the shell command. The quotes keep a value
    // with spaces in one piece; a value must not contain a single quote itself. The arguments are
    // left unquoted, so "light set mouse mode=3" reaches the tool as four words.
    for (const auto& [k, v] : Env())
        command += k + "='" + v + "' ";
    command += (ProgramFolder() / "kestrelixctl").string() + " " + args + " 2>&1";
    FILE* out = popen(command.c_str(), "r");
    if (!out)
        return {};
    std::string text;
    char buf[4096];
    for (std::size_t n; (n = fread(buf, 1, sizeof buf, out)) > 0;)
        text.append(buf, n);
    // The output is read to its end before pclose, which waits for the tool and returns its exit
    // status. Braces evaluate left to right.
    return {pclose(out) == 0, text};
}

bool BenchDesktop::WindowVisible() const {
    // The anchors make the title match exactly, so a window with a longer name does not count.
    if (!m_weston)
        return XDoTool("search --onlyvisible --name '^Kestrelix$'");
    // The compositor's scene graph lists the windows it shows.
    const std::string command = "XDG_RUNTIME_DIR='" + m_weston->RuntimeDir().string() +
                                "' WAYLAND_DISPLAY='" + m_weston->Display() +
                                "' timeout 5 weston-debug scene-graph 2>/dev/null";
    FILE* out = popen(command.c_str(), "r");
    if (!out)
        return false;
    std::string text;
    char buf[4096];
    for (std::size_t n; (n = fread(buf, 1, sizeof buf, out)) > 0;)
        text.append(buf, n);
    // The exit status is ignored: the answer rests on the text, and a timed-out or failed call
    // that lists no such window reads as not visible.
    pclose(out);
    return text.find("top-level window 'Kestrelix'") != std::string::npos;
}

} // namespace kx::bench
