// A private desktop as users have it: an X server (Xvfb) with a window
// manager (openbox) and a tray (trayer), or a Wayland compositor (headless
// Weston, pixman) with the program on Qt's Wayland platform; a session bus,
// and a sound server whose default sink is a null sink, as every PulseAudio
// or PipeWire desktop has. The program and the emulated devices run on it as
// child processes.
#pragma once

#include "child_process.h"

#include "support/free_port.h"
#include "support/private_bus.h"
#include "support/pulse_server.h"
#include "support/temp_dir.h"
#include "support/weston.h"
#include "support/xvfb.h"

#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace kx::bench {

class BenchDesktop {
public:
    struct Setup {
        bool sound = true; // false: the program finds no sound server
        bool tray = false;
        bool wayland = false; // Weston instead of X; no tray there
    };
    explicit BenchDesktop(Setup setup);

    // Empty when the desktop is complete; else what is missing.
    const std::string& Missing() const { return m_missing; }
    std::map<std::string, std::string> Env() const;
    std::filesystem::path Root() const { return m_root.Path(); }
    const std::string& Display() const { return m_x.Display(); }

    std::unique_ptr<ChildProcess> Devices(const std::vector<std::string>& models) const;
    std::unique_ptr<ChildProcess> Program(const std::vector<std::string>& args = {}) const;
    // A tone played into the default sink until the process ends.
    std::unique_ptr<ChildProcess> Tone() const;
    // xdotool on this display; false when it failed.
    bool XDoTool(const std::string& args) const;
    // Whether the program's main window is mapped.
    bool WindowVisible() const;
    // kestrelixctl as a script on this desktop runs it: whether it succeeded,
    // and what it printed (its complaints too).
    struct CtlResult {
        bool ok = false;
        std::string text;
    };
    CtlResult Ctl(const std::string& args) const;
    // Replaces the program's settings file "Kestrelix.ini" with `text`.
    void WriteSettings(const std::string& text) const;

private:
    test::TempDir m_root;
    test::XvfbServer m_x{"1600x1000x24"};
    std::unique_ptr<test::WestonServer> m_weston;
    test::PrivateBus m_bus;
    std::optional<test::PulseServer> m_pulse;
    std::unique_ptr<ChildProcess> m_wm, m_tray;
    std::string m_missing;
};

// Where bench_program lies: the program and the emulator are beside it.
std::filesystem::path ProgramFolder();
bool Have(const char* program);

using test::FreeLoopbackPort;

} // namespace kx::bench
