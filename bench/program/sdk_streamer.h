// A screen-ambience style SDK client: it learns every controller's LED count
// as such a client does (protocol 4), then sends each controller all its LED
// colours at a fixed rate on its own thread, the colours moving every frame.
#pragma once

#include <atomic>
#include <cstdint>
#include <string>
#include <thread>
#include <vector>

namespace kx::bench {

class SdkStreamer {
public:
    explicit SdkStreamer(std::uint16_t port) : m_port(port) {}
    ~SdkStreamer() { Stop(); }
    SdkStreamer(const SdkStreamer&) = delete;
    SdkStreamer& operator=(const SdkStreamer&) = delete;

    // Connects and reads the controllers, then streams; empty, or what failed.
    std::string Start(double framesPerSecond);
    void Stop();
    std::size_t Controllers() const { return m_leds.size(); }
    // Frames sent so far, each one packet to every controller.
    std::uint64_t Frames() const { return m_frames.load(); }

private:
    bool Ask(std::uint32_t device, std::uint32_t id, const std::vector<std::uint8_t>& body,
             std::vector<std::uint8_t>* answer);
    void Stream(std::stop_token stop, double framesPerSecond);

    std::uint16_t m_port;
    int m_fd = -1;
    std::vector<std::uint32_t> m_leds;
    std::atomic<std::uint64_t> m_frames{0};
    std::jthread m_thread;
};

} // namespace kx::bench
