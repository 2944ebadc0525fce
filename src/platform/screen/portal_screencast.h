// Screen colours on Wayland: the XDG desktop portal's screen cast of one
// monitor (cursor hidden), its frames received through PipeWire. The portal
// asks the user once; the restore token it hands back is kept, readable by
// the user alone, so that later starts do not ask again.
#pragma once

#include "platform/screen/screen_source.h"

#include <atomic>
#include <chrono>
#include <filesystem>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

namespace kx::audio {

class PortalScreenCast : public ScreenSource {
public:
    static constexpr std::chrono::milliseconds kPassInterval{33};

    PortalScreenCast(ColoursFn onColours, std::filesystem::path tokenFile);
    ~PortalScreenCast() override;
    PortalScreenCast(const PortalScreenCast&) = delete;
    PortalScreenCast& operator=(const PortalScreenCast&) = delete;

    // False when no session bus answers, or the user has refused the cast in
    // this run of the program (asked again only after a restart).
    bool Start() override;
    void Stop() override;
    // From Start until the cast ends (stopped, refused, or the stream gone).
    bool Running() const override;
    // The portal's user chose the monitor; the area does not apply.
    void SetArea(int, int, int, int) override {}
    const char* Name() const override { return "screencast portal"; }

    // Why the last cast ended, empty while it runs or after a stop.
    std::string LastEnd() const;

private:
    void Run(std::stop_token stop);
    void End(const std::string& why);

    ColoursFn m_onColours;
    std::filesystem::path m_tokenFile;
    std::jthread m_thread;
    std::atomic<bool> m_running{false};
    std::atomic<bool> m_refused{false};
    mutable std::mutex m_mutex;
    std::string m_lastEnd; // guarded by m_mutex
};

} // namespace kx::audio
