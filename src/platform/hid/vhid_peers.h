// Asking virtual bus sockets for their descriptor packets, many at once, so a
// peer that never answers costs one shared deadline and not one wait each.
#pragma once

#include "platform/hid/vhid_wire.h"

#include <chrono>
#include <string>
#include <sys/types.h>
#include <vector>

namespace kx::hid {

using PeerClock = std::chrono::steady_clock;

// One bus socket asked for its descriptor packet.
struct BusPeer {
    std::string path;
    ino_t inode = 0;
    int fd = -1; // -1: not connected, or refused (closed, malformed or oversized answer)
    bool answered = false;
    PeerClock::time_point answerBy; // how long the peer is waited for
    vhid::DescriptorPacket descriptor;
};

// A non-blocking SEQPACKET connection to the socket at `path`; -1 on failure.
int ConnectTo(const std::string& path);

// Waits, for all peers together, until every connected peer without an answer
// has answered or is past its own `answerBy`. A well-formed packet marks the
// peer answered; a closed peer or a malformed or oversized packet closes it.
// Peers still silent stay connected, so a late answer is found by a later call.
void GatherDescriptors(std::vector<BusPeer>& peers);

// Drops the reports an answered peer queued since its descriptor; false when
// the peer has closed the connection.
bool DiscardQueued(int fd);

} // namespace kx::hid
