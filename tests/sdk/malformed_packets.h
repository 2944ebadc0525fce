// What a broken or hostile SDK client sends: each case must close that
// client's connection and nothing else. The two slow clients are closed by
// the server's stall limit.
#pragma once

#include "raw_client.h"

#include <optional>

namespace kx::sdk::test {

// A packet with any id, its declared size optionally other than its body's.
inline Bytes RawPacket(std::uint32_t device, std::uint32_t id, const Bytes& body,
                       std::optional<std::uint32_t> size = {}) {
    Bytes p;
    AppendPacket(p, device, static_cast<PacketId>(id), body);
    if (size)
        for (int i = 0; i < 4; ++i)
            p[12 + static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(*size >> (8 * i));
    return p;
}

struct MalformedCase {
    const char* what;
    Bytes bytes;
};

inline const std::vector<MalformedCase>& MalformedCases() {
    static const std::vector<MalformedCase> cases = {
        {"bad magic", {'X', 'R', 'G', 'B', 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
        {"body past the limit", RawPacket(0, 1050, {}, 0x7FFFFFFF)},
        {"colour count past the packet", RawPacket(0, 1050, {6, 0, 0, 0, 0xFF, 0xFF})},
        {"zone size field past the packet", RawPacket(0, 1051, {0xFF, 0, 0, 0, 0, 0, 0, 0, 0, 0})},
        {"mode name past the packet", RawPacket(0, 1101, {8, 0, 0, 0, 1, 0, 0, 0, 0xFF, 0xFF})},
        {"unknown packet id", RawPacket(0, 777, {})},
        {"a server's packet", RawPacket(0, 100, {})},
        {"version request cut short", RawPacket(0, 40, {4, 0})},
        {"slow client: half a header", {'O', 'R', 'G', 'B', 0, 0}},
        {"slow client: a body that never comes", RawPacket(0, 1050, {}, 100)},
    };
    return cases;
}

} // namespace kx::sdk::test
