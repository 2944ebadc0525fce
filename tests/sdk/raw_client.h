// A raw SDK client on loopback for tests: sends bytes or packets, reads
// answers with a time limit and notices the server's close.
#pragma once

#include "sdk/sdk_protocol.h"
#include "sdk/sdk_session.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <string>
#include <vector>

namespace kx::sdk::test {

using namespace std::chrono_literals;
using Bytes = std::vector<std::uint8_t>;

class Client {
public:
    explicit Client(std::uint16_t port, int receiveBuffer = 0) {
        m_fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        if (receiveBuffer)
            ::setsockopt(m_fd, SOL_SOCKET, SO_RCVBUF, &receiveBuffer, sizeof receiveBuffer);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_port = htons(port);
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        m_connected = ::connect(m_fd, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0;
    }
    ~Client() { ::close(m_fd); }
    bool Connected() const { return m_connected; }
    void Send(const Bytes& b) { (void)!::send(m_fd, b.data(), b.size(), MSG_NOSIGNAL); }
    void Send(std::uint32_t device, PacketId id, const Bytes& body) {
        Bytes p;
        AppendPacket(p, device, id, body);
        Send(p);
    }
    // Exactly n bytes, or what came before the close or the time ran out.
    Bytes Read(std::size_t n, std::chrono::milliseconds limit = 2000ms) {
        Bytes out;
        const auto end = std::chrono::steady_clock::now() + limit;
        while (out.size() < n) {
            pollfd p{m_fd, POLLIN, 0};
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                end - std::chrono::steady_clock::now());
            if (left.count() <= 0 || ::poll(&p, 1, static_cast<int>(left.count())) <= 0)
                break;
            std::uint8_t buf[4096];
            const ssize_t got = ::recv(m_fd, buf, std::min(sizeof buf, n - out.size()), 0);
            if (got <= 0) {
                m_closed = true;
                break;
            }
            out.insert(out.end(), buf, buf + got);
        }
        return out;
    }
    // The body of the next packet, after checking its header.
    Bytes Packet(PacketId id) {
        const Bytes h = Read(kHeaderSize);
        if (h.size() != kHeaderSize)
            return {};
        const auto header =
            ReadHeader(std::span<const std::uint8_t, kHeaderSize>(h.data(), kHeaderSize));
        EXPECT_TRUE(header && header->id == static_cast<std::uint32_t>(id));
        return header ? Read(header->size) : Bytes{};
    }
    bool ClosedByServer(std::chrono::milliseconds limit = 2000ms) {
        Read(1 << 20, limit);
        return m_closed;
    }
    std::uint32_t Count() {
        Send(0, PacketId::RequestControllerCount, {});
        const Bytes b = Packet(PacketId::RequestControllerCount);
        return b.size() == 4 ? b[0] | b[1] << 8 : 0xFFFF;
    }

private:
    int m_fd = -1;
    bool m_connected = false;
    bool m_closed = false;
};

// An update-mode or save-mode body as protocol 3 and newer lay it out: the
// mode's speed, brightness and one colour of its own.
inline Bytes ModeBody(std::uint32_t index, const std::string& name, std::uint32_t speed,
                      std::uint32_t brightness, Rgb colour) {
    Bytes b;
    auto u32 = [&b](std::uint32_t v) {
        for (int i = 0; i < 4; ++i)
            b.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
    };
    auto u16 = [&b](std::uint16_t v) {
        b.insert(b.end(), {std::uint8_t(v), std::uint8_t(v >> 8)});
    };
    u32(0); // the size, filled in below
    u32(index);
    u16(static_cast<std::uint16_t>(name.size() + 1));
    b.insert(b.end(), name.begin(), name.end());
    b.push_back(0);
    u32(0); // the value: the server goes by the index
    u32(modeflag::kSpeed | modeflag::kBrightness | modeflag::kModeSpecificColour);
    for (std::uint32_t v : {0u, 4u, 0u, 4u, 1u, 1u, speed, brightness, 0u,
                            static_cast<std::uint32_t>(ColourMode::ModeSpecific)})
        u32(v);
    u16(1);
    b.insert(b.end(), {colour.red, colour.green, colour.blue, 0});
    const auto size = static_cast<std::uint32_t>(b.size());
    for (int i = 0; i < 4; ++i)
        b[static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(size >> (8 * i));
    return b;
}

// The active mode a controller-data block (protocol 1 and newer) names.
inline std::int32_t ActiveMode(const Bytes& data) {
    std::size_t at = 8;                                  // the block's size, the device type
    for (int s = 0; s < 6 && at + 2 <= data.size(); ++s) // name ... location
        at += 2 + (data[at] | data[at + 1] << 8);
    at += 2; // the mode count
    if (at + 4 > data.size())
        return -1;
    return static_cast<std::int32_t>(data[at] | data[at + 1] << 8 | data[at + 2] << 16 |
                                     static_cast<std::uint32_t>(data[at + 3]) << 24);
}

} // namespace kx::sdk::test
