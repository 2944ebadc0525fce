/*
 * Collects descriptor packets from many bus sockets with a single wait. GatherDescriptors polls
 * the connected peers that have not answered and hands each ready one to Take, which reads one
 * packet and records the outcome in the peer. A peer's fd and answered fields decide whether it is
 * polled again, so a later call resumes with those still silent. Reads never block; only poll
 * waits.
 */
#include "platform/hid/vhid_peers.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

namespace kx::hid {
namespace {

enum class Answer { Good, Bad, NotYet };

Answer ReadDescriptor(int fd, vhid::DescriptorPacket& out) {
    // One byte over the largest packet: a longer one arrives truncated and
    // cannot decode.
    uint8_t packet[vhid::kHeaderSize + vhid::kMaxDescriptorSize + 1];
    const ssize_t n = recv(fd, packet, sizeof packet, MSG_DONTWAIT);
    if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR))
        return Answer::NotYet;
    if (n > 0 && vhid::DecodeDescriptorPacket(packet, static_cast<size_t>(n), out))
        return Answer::Good;
    // A closed peer (n is 0), a hard socket error and a packet that does not decode all end here.
    return Answer::Bad;
}

// Rounds up, so 0.3 ms left gives 1 and poll does not return before the deadline. A passed
// deadline gives 0, never a negative value, which poll would take as no timeout.
int MsUntil(PeerClock::time_point deadline) {
    const auto left =
        std::chrono::ceil<std::chrono::milliseconds>(deadline - PeerClock::now()).count();
    return left > 0 ? static_cast<int>(left) : 0;
}

void Take(BusPeer& peer) {
    switch (ReadDescriptor(peer.fd, peer.descriptor)) {
    case Answer::Good:
        peer.answered = true;
        break;
    case Answer::Bad:
        close(peer.fd);
        // The -1 keeps later rounds from polling a closed descriptor.
        peer.fd = -1;
        break;
    case Answer::NotYet:
        break;
    }
}

} // namespace

int ConnectTo(const std::string& path) {
    sockaddr_un addr{};
    // The terminating NUL needs a byte too, hence >= and the size() + 1 copied below.
    if (path.size() >= sizeof(addr.sun_path))
        return -1;
    addr.sun_family = AF_UNIX;
    std::memcpy(addr.sun_path, path.c_str(), path.size() + 1);
    const int fd = socket(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (fd < 0)
        return -1;
    // A listening unix socket accepts into its backlog at once, so a
    // non-blocking connect either succeeds or fails here.
    if (connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) {
        close(fd);
        return -1;
    }
    return fd;
}

void GatherDescriptors(std::vector<BusPeer>& peers) {
    for (;;) {
        std::vector<pollfd> fds;
        std::vector<BusPeer*> waiting;
        auto latest = PeerClock::time_point::min();
        for (BusPeer& peer : peers) {
            if (peer.fd >= 0 && !peer.answered) {
                fds.push_back({peer.fd, POLLIN, 0});
                waiting.push_back(&peer);
                latest = std::max(latest, peer.answerBy);
            }
        }
        if (fds.empty())
            return;
        // With the deadline already past this still polls once, so answers already queued are
        // taken.
        const int n = poll(fds.data(), fds.size(), MsUntil(latest));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) // every silent peer is past its time
            return;
        // A hangup or error also sets revents; Take then closes that peer, which would otherwise
        // wake every following poll.
        for (size_t i = 0; i < fds.size(); ++i)
            if (fds[i].revents != 0)
                Take(*waiting[i]);
    }
}

bool DiscardQueued(int fd) {
    // Bounded, so a peer that floods cannot hold the caller here.
    for (int i = 0; i < 256; ++i) {
        uint8_t report[vhid::kMaxReportSize];
        const ssize_t n = recv(fd, report, sizeof report, MSG_DONTWAIT);
        if (n < 0)
            return errno == EAGAIN || errno == EWOULDBLOCK;
        if (n == 0)
            return false;
    }
    // After 256 packets the peer counts as connected, even if more are queued.
    return true;
}

} // namespace kx::hid
