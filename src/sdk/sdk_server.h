// The SDK server: a TCP listener on its own thread serving at most
// kMaxClients clients. It answers from the last device list published to it
// and hands device work to its host; nothing a client sends reaches a device
// any other way. A client whose packet is malformed, that stalls inside a
// packet or leaves its answers unread is disconnected; the others go on.
#pragma once

#include "sdk/sdk_session.h"

#include <atomic>
#include <chrono>
#include <cstdint>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

namespace kx::sdk {

inline constexpr const char* kLoopbackAddress = "127.0.0.1";

struct ServerOptions {
    std::string address = kLoopbackAddress;
    std::uint16_t port = kDefaultPort; // 0: any free port (see Port())
    // How long a client may take to finish a packet it began, or to take
    // answers it left unread.
    std::chrono::milliseconds stallLimit{5000};
    std::size_t unreadLimit = 1 << 20; // bytes of answers a client may leave unread
};

class SdkServer {
public:
    explicit SdkServer(IServerHost& host) : m_host(host) {}
    ~SdkServer() { Stop(); }
    SdkServer(const SdkServer&) = delete;
    SdkServer& operator=(const SdkServer&) = delete;

    // Listens and starts the thread; false with the reason when the address
    // cannot be listened on.
    bool Start(const ServerOptions& options, std::string* why = nullptr);
    void Stop();
    bool Running() const { return m_thread.joinable(); }
    std::uint16_t Port() const { return m_port; }
    std::size_t ClientCount() const { return m_clients.load(); }

    // The devices as clients are to see them from now on; when the generation
    // changed every client is told the list was updated.
    void Publish(DeviceList devices);

private:
    void Run(std::stop_token stop);

    IServerHost& m_host;
    ServerOptions m_options;
    int m_listen = -1;
    int m_wake = -1; // eventfd: a publish or the stop
    std::uint16_t m_port = 0;
    std::atomic<std::size_t> m_clients{0};
    std::mutex m_mutex;
    std::optional<DeviceList> m_published; // taken by the thread
    std::jthread m_thread;
};

} // namespace kx::sdk
