/*
 * Moves bytes between one non-blocking socket and the session. Incoming bytes fill the header,
 * then a body of the size it declares, and the complete packet goes to HandlePacket, whose answer
 * is appended to m_out. Flush sends from m_out until the socket takes no more, and the rest waits
 * for OnWritable. Partial packets and partial sends survive between calls in the members, and two
 * start times feed Deadline. A false result means the owner must drop the connection.
 */
#include "sdk/sdk_connection.h"

#include <cerrno>
#include <sys/socket.h>
#include <unistd.h>

namespace kx::sdk {
namespace {

// Packets handled per wake-up, so one busy client cannot starve the others.
constexpr int kPacketsPerTurn = 64;

enum class Got { Some, Nothing, Closed };

// Adds to what earlier calls gathered, so `have` carries over between wake-ups. It must be called
// with have < want: a zero-length recv returns 0, which would be taken for the peer closing.
Got Receive(int fd, std::uint8_t* to, std::size_t want, std::size_t& have) {
    const ssize_t n = ::recv(fd, to + have, want - have, MSG_DONTWAIT);
    if (n > 0) {
        have += static_cast<std::size_t>(n);
        return Got::Some;
    }
    if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR))
        return Got::Nothing;
    return Got::Closed;
}

} // namespace

// Takes ownership of the descriptor, which the destructor closes. The options are held by
// reference and must outlive the connection.
Connection::Connection(int fd, const ServerOptions& options) : m_fd(fd), m_options(options) {}

Connection::~Connection() {
    ::close(m_fd);
}

bool Connection::OnReadable(DeviceList& devices, IServerHost& host) {
    // Counts whole packets, not reads, so a packet arriving in pieces uses up one turn. Bytes left
    // in the socket after the last turn make poll report it again.
    for (int packets = 0; packets < kPacketsPerTurn;) {
        Got got;
        if (!m_header) {
            got = Receive(m_fd, m_headerBytes.data(), kHeaderSize, m_headerHave);
            // The clock starts at the first header byte and is not restarted by later ones, so
            // trickling single bytes does not extend the time a packet may take.
            if (got == Got::Some && !m_packetStart)
                m_packetStart = Clock::now();
            if (got == Got::Some && m_headerHave == kHeaderSize) {
                m_header = ReadHeader(m_headerBytes);
                if (!m_header || !IsClientPacket(m_header->id))
                    return false;
                m_body.assign(m_header->size, 0); // at most kMaxBodySize
                m_bodyHave = 0;
            }
        } else {
            got = m_bodyHave == m_body.size()
                      ? Got::Some
                      : Receive(m_fd, m_body.data(), m_body.size(), m_bodyHave);
        }
        if (got == Got::Closed)
            return false;
        // Tested on the same pass that completes the header, so a packet with size 0 is handled at
        // once without asking recv for zero bytes.
        if (m_header && m_bodyHave == m_body.size()) {
            if (!HandlePacket(devices, host))
                return false;
            ++packets;
            continue;
        }
        if (got == Got::Nothing)
            break;
    }
    return Flush();
}

bool Connection::HandlePacket(DeviceList& devices, IServerHost& host) {
    std::vector<std::uint8_t> answer;
    const bool ok = m_session.Handle(*m_header, m_body, devices, host, answer);
    // Cleared only after Handle has returned, since it was given references to the header and
    // body. The next pass then starts on a new header.
    m_header.reset();
    m_headerHave = 0;
    m_packetStart.reset();
    m_body.clear();
    if (!ok)
        return false;
    if (answer.empty())
        return true;
    // Bytes already sent do not count: with 1000 in m_out, 400 of them sent, and an answer of 500,
    // the limit is compared with 1100.
    if (m_out.size() - m_sent + answer.size() > m_options.unreadLimit)
        return false;
    // Must be asked before the append, after which WantsWrite would be true. Answers added behind
    // unsent ones leave the running clock alone.
    if (!WantsWrite())
        m_unreadSince = Clock::now();
    m_out.insert(m_out.end(), answer.begin(), answer.end());
    return true;
}

// Sends a packet that answers no request, with device 0 in its header. It may be called between
// two halves of an incoming packet, as it touches none of the reading state.
bool Connection::Queue(PacketId id, std::span<const std::uint8_t> body) {
    std::vector<std::uint8_t> packet;
    AppendPacket(packet, 0, id, body);
    if (m_out.size() - m_sent + packet.size() > m_options.unreadLimit)
        return false;
    if (!WantsWrite())
        m_unreadSince = Clock::now();
    m_out.insert(m_out.end(), packet.begin(), packet.end());
    return Flush();
}

bool Connection::OnWritable() {
    return Flush();
}

bool Connection::Flush() {
    while (WantsWrite()) {
        const ssize_t n =
            ::send(m_fd, m_out.data() + m_sent, m_out.size() - m_sent, MSG_DONTWAIT | MSG_NOSIGNAL);
        // A full socket buffer is no failure: the unsent bytes stay in m_out, and WantsWrite
        // remains true so that the server polls for POLLOUT.
        if (n < 0)
            return errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR;
        m_sent += static_cast<std::size_t>(n);
        m_unreadSince = Clock::now(); // it is reading: the clock starts again
    }
    m_out.clear();
    m_sent = 0;
    m_unreadSince.reset();
    return true;
}

// The earlier of the two limits, or nothing when neither clock runs. With a stall limit of 10 s, a
// packet begun at 3 s and an answer unread since 1 s, it is 11 s.
std::optional<Connection::Clock::time_point> Connection::Deadline() const {
    std::optional<Clock::time_point> due;
    for (const auto& since : {m_packetStart, m_unreadSince})
        if (since && (!due || *since + m_options.stallLimit < *due))
            due = *since + m_options.stallLimit;
    return due;
}

bool Connection::InTime(Clock::time_point now) const {
    const auto due = Deadline();
    return !due || now < *due;
}

} // namespace kx::sdk
