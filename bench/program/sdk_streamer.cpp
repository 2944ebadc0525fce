/*
 * Acts as a lighting client over one loopback TCP socket. Start connects, makes each request
 * through Ask and waits for its reply, and has LedCount reduce each controller block to a number.
 * Only then does it launch the thread that runs Stream. From that point the thread uses the socket
 * and reads m_leds without a lock, so Stop has to join it before closing the descriptor.
 */
#include "sdk_streamer.h"

#include "sdk/byte_reader.h"
#include "sdk/sdk_session.h"

#include <arpa/inet.h>
#include <chrono>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace kx::bench {
namespace {

using namespace std::chrono_literals;
using sdk::PacketId;
using Bytes = std::vector<std::uint8_t>;

// A TCP read may return fewer bytes than asked for, so this loops until n bytes are in. It fails
// on a closed connection, an error or the receive timeout; n of zero succeeds without touching the
// socket, which suits packets with no body.
bool ReadAll(int fd, std::uint8_t* to, std::size_t n) {
    while (n > 0) {
        const ssize_t got = ::recv(fd, to, n, 0);
        if (got <= 0)
            return false;
        to += got, n -= static_cast<std::size_t>(got);
    }
    return true;
}

// The LED count of a controller-data block of protocol 4.
std::uint32_t LedCount(const Bytes& block) {
    // The LED count sits behind variable-length fields, so everything before it has to be read in
    // order and thrown away.
    sdk::ByteReader r(block);
    r.U32(), r.I32();
    for (int s = 0; s < 6; ++s) // name, vendor, description, version, serial, location
        r.String();
    const std::uint16_t modes = r.U16();
    r.I32();
    for (std::uint16_t m = 0; m < modes && r.Ok(); ++m) {
        r.String();
        for (int f = 0; f < 12; ++f) // value, flags, the ranges, speed ... colour mode
            r.U32();
        r.Colours();
    }
    const std::uint16_t zones = r.U16();
    for (std::uint16_t z = 0; z < zones && r.Ok(); ++z) {
        r.String();
        for (int f = 0; f < 4; ++f) // type, minimum, maximum, count
            r.U32();
        // The 16-bit value is a length in bytes: 536 means 134 reads, and 0 skips the loop.
        for (std::uint16_t cells = r.U16() / 4; cells > 0; --cells) // the matrix, 4 bytes a field
            r.U32();
        for (std::uint16_t segments = r.U16(); segments > 0 && r.Ok(); --segments)
            r.String(), r.U32(), r.U32(), r.U32();
    }
    const std::uint16_t leds = r.U16();
    // A block that ends early counts as 0 LEDs, and Stream then sends that controller an empty
    // colour list.
    return r.Ok() ? leds : 0;
}

} // namespace

bool SdkStreamer::Ask(std::uint32_t device, std::uint32_t id, const Bytes& body, Bytes* answer) {
    Bytes packet;
    sdk::AppendPacket(packet, device, static_cast<PacketId>(id), body);
    // MSG_NOSIGNAL turns a closed peer into an error return instead of a SIGPIPE that would end
    // the process.
    if (::send(m_fd, packet.data(), packet.size(), MSG_NOSIGNAL) !=
        static_cast<ssize_t>(packet.size()))
        return false;
    std::uint8_t header[sdk::kHeaderSize];
    for (;;) { // a device-list notice may come first
        if (!ReadAll(m_fd, header, sizeof header))
            return false;
        const auto h = sdk::ReadHeader(std::span<const std::uint8_t, sdk::kHeaderSize>(header));
        if (!h)
            return false;
        // The body is read even when the id is not the wanted one, so the next read starts on a
        // header.
        answer->assign(h->size, 0);
        if (!ReadAll(m_fd, answer->data(), answer->size()))
            return false;
        if (h->id == id)
            return true;
    }
}

std::string SdkStreamer::Start(double framesPerSecond) {
    m_fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    const timeval limit{2, 0};
    ::setsockopt(m_fd, SOL_SOCKET, SO_RCVTIMEO, &limit, sizeof limit);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(m_port);
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (::connect(m_fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0)
        return "no SDK server on port " + std::to_string(m_port);
    Bytes answer;
    // The second reply overwrites the first, so the size check covers only the controller count.
    if (!Ask(0, 40, {4, 0, 0, 0}, &answer) || !Ask(0, 0, {}, &answer) || answer.size() != 4)
        return "the SDK server did not answer";
    // Only the low two bytes are used: 3, 1, 0, 0 gives 259.
    const std::uint32_t count = answer[0] | answer[1] << 8;
    for (std::uint32_t d = 0; d < count; ++d) {
        if (!Ask(d, 1, {4, 0, 0, 0}, &answer))
            return "no controller data for device " + std::to_string(d);
        m_leds.push_back(LedCount(answer));
    }
    m_thread = std::jthread(
        [this, framesPerSecond](std::stop_token stop) { Stream(stop, framesPerSecond); });
    return {};
}

void SdkStreamer::Stream(std::stop_token stop, double framesPerSecond) {
    const auto period = std::chrono::duration_cast<std::chrono::steady_clock::duration>(
        std::chrono::duration<double>(1.0 / framesPerSecond));
    // Deadlines are added up rather than taken from the current time, so a late frame shortens the
    // next sleep and the average rate holds.
    auto due = std::chrono::steady_clock::now();
    Bytes packet, scratch(4096);
    for (std::uint32_t frame = 0; !stop.stop_requested(); ++frame) {
        packet.clear();
        for (std::uint32_t d = 0; d < m_leds.size(); ++d) {
            sdk::ByteWriter w;
            w.U32(0);
            std::vector<sdk::Rgb> colours(m_leds[d]);
            // Red and blue wrap at 256: in frame 250, LED 10 gets red 4 and blue 5.
            for (std::uint32_t k = 0; k < m_leds[d]; ++k)
                colours[k] = {static_cast<std::uint8_t>(frame + k), 0x40,
                              static_cast<std::uint8_t>(255 - frame)};
            w.Colours(colours);
            w.PatchU32(0, static_cast<std::uint32_t>(w.Size()));
            sdk::AppendPacket(packet, d, PacketId::UpdateLeds, w.Take());
        }
        if (::send(m_fd, packet.data(), packet.size(), MSG_NOSIGNAL) < 0)
            return;
        ++m_frames;
        // Draining without blocking keeps unread notices from filling the receive buffer.
        while (::recv(m_fd, scratch.data(), scratch.size(), MSG_DONTWAIT) > 0) {
        } // notices nobody asked for
        due += period;
        std::this_thread::sleep_until(due);
    }
}

void SdkStreamer::Stop() {
    // Assigning an empty jthread requests a stop and joins, so Stream has finished with m_fd
    // before it is closed. Resetting m_fd to -1 lets the destructor call this again.
    m_thread = {};
    if (m_fd >= 0)
        ::close(m_fd);
    m_fd = -1;
}

} // namespace kx::bench
