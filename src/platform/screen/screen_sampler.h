// Samples the colours the screen shows, about 30 times a second, on its own
// thread and its own X connection (shared memory where the server offers it).
// Where no X screen can be read, it says so once and stays off.
#pragma once

#include "platform/screen/screen_source.h"

#include <chrono>
#include <functional>
#include <memory>

namespace kx::audio {

class ScreenSampler : public ScreenSource {
public:
    static constexpr std::chrono::milliseconds kPassInterval{33};

    explicit ScreenSampler(ColoursFn onColours);
    ~ScreenSampler() override;
    ScreenSampler(const ScreenSampler&) = delete;
    ScreenSampler& operator=(const ScreenSampler&) = delete;

    // Connects to the display and starts the thread; false when there is no X screen.
    bool Start() override;
    // Ends the thread and waits for it.
    void Stop() override;
    bool Running() const override;
    // The part of the root window to sample (the monitor the main window is on);
    // clipped to the screen. An empty area means the whole screen.
    void SetArea(int x, int y, int width, int height) override;
    const char* Name() const override { return "x11"; }
    // Whether the last Start found the shared-memory transfer usable.
    bool UsesSharedMemory() const;

    struct Connection; // the X side; defined with the X library

private:
    struct State;
    std::unique_ptr<State> m_state;
};

} // namespace kx::audio
