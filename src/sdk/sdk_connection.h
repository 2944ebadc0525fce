// One accepted client socket: its bytes gathered into whole packets (never
// more than one packet's header and declared body), its answers queued until
// the socket takes them, and the time limits it is held to.
#pragma once

#include "sdk/sdk_server.h"
#include "sdk/sdk_session.h"

#include <array>
#include <chrono>
#include <cstdint>
#include <optional>
#include <vector>

namespace kx::sdk {

class Connection {
public:
    using Clock = std::chrono::steady_clock;

    Connection(int fd, const ServerOptions& options);
    ~Connection();
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;

    int Fd() const { return m_fd; }
    bool WantsWrite() const { return m_sent < m_out.size(); }
    // Reads what the socket has and handles each whole packet; false when the
    // connection is to close (peer gone, malformed packet, too much unread).
    bool OnReadable(DeviceList& devices, IServerHost& host);
    bool OnWritable();
    bool Queue(PacketId id, std::span<const std::uint8_t> body);
    // False once a packet begun or an answer left unread is overdue.
    bool InTime(Clock::time_point now) const;
    std::optional<Clock::time_point> Deadline() const;

private:
    bool Flush();
    bool HandlePacket(DeviceList& devices, IServerHost& host);

    int m_fd;
    const ServerOptions& m_options;
    Session m_session;
    std::array<std::uint8_t, kHeaderSize> m_headerBytes{};
    std::size_t m_headerHave = 0;
    std::optional<Header> m_header;
    std::vector<std::uint8_t> m_body;
    std::size_t m_bodyHave = 0;
    std::optional<Clock::time_point> m_packetStart;
    std::vector<std::uint8_t> m_out;
    std::size_t m_sent = 0;
    std::optional<Clock::time_point> m_unreadSince;
};

} // namespace kx::sdk
