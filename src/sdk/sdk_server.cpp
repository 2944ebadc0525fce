/*
 * Serves all SDK clients from one thread built around poll. Start opens the listening socket and
 * an eventfd and then launches Run; Stop and Publish write to the eventfd to wake it. Run owns the
 * connections and its own copy of the device list, so the mutex guards just the handover of a
 * newly published list. Each turn takes in a new list, serves the clients, drops the finished ones
 * and accepts at most one newcomer.
 */
#include "sdk/sdk_server.h"

#include "platform/thread_name.h"
#include "sdk/sdk_connection.h"

#include <arpa/inet.h>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <memory>
#include <netinet/in.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

namespace kx::sdk {
namespace {

constexpr int kBacklog = 8;

// Reads errno, so it must be called before another system call can overwrite it.
std::string Reason(const char* what) {
    return std::string(what) + ": " + std::strerror(errno);
}

// A listening socket on the address, or -1 with the reason.
int Listen(const ServerOptions& o, std::uint16_t* port, std::string* why) {
    // Large enough for either address family; v4 and v6 are two views of the same bytes.
    sockaddr_storage addr{};
    socklen_t length = 0;
    auto* v4 = reinterpret_cast<sockaddr_in*>(&addr);
    auto* v6 = reinterpret_cast<sockaddr_in6*>(&addr);
    // Numeric addresses only, IPv4 tried first; no host name is looked up.
    if (::inet_pton(AF_INET, o.address.c_str(), &v4->sin_addr) == 1) {
        v4->sin_family = AF_INET;
        v4->sin_port = htons(o.port);
        length = sizeof *v4;
    } else if (::inet_pton(AF_INET6, o.address.c_str(), &v6->sin6_addr) == 1) {
        v6->sin6_family = AF_INET6;
        v6->sin6_port = htons(o.port);
        length = sizeof *v6;
    } else {
        *why = "not an IP address: " + o.address;
        return -1;
    }
    // Non-blocking, so accept4 cannot hang the loop if a waiting client vanishes between poll and
    // accept.
    const int fd = ::socket(addr.ss_family, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (fd < 0) {
        *why = Reason("socket");
        return -1;
    }
    const int on = 1;
    ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
    if (::bind(fd, reinterpret_cast<sockaddr*>(&addr), length) != 0 ||
        ::listen(fd, kBacklog) != 0) {
        *why = Reason(("listen on " + o.address + ":" + std::to_string(o.port)).c_str());
        ::close(fd);
        return -1;
    }
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &length);
    *port = ntohs(addr.ss_family == AF_INET ? v4->sin_port : v6->sin6_port);
    // The port was read back from the socket, so with a requested port of 0 the caller learns the
    // one the system chose.
    return fd;
}

// Reading an eventfd resets its counter, and the next read then fails because the descriptor is
// non-blocking, which ends the loop. Left undrained, it would make poll return at once every time.
void Drain(int fd) {
    std::uint64_t count = 0;
    while (::read(fd, &count, sizeof count) > 0) {
    }
}

} // namespace

// Stops a running server first, so it can be used to restart with new options. On failure no
// descriptor stays open and `why`, if given, receives the reason.
bool SdkServer::Start(const ServerOptions& options, std::string* why) {
    Stop();
    std::string reason;
    m_options = options;
    m_listen = Listen(m_options, &m_port, &reason);
    if (m_listen >= 0)
        m_wake = ::eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
    if (m_listen < 0 || m_wake < 0) {
        if (m_listen >= 0)
            ::close(m_listen), reason = Reason("eventfd");
        m_listen = -1;
        if (why)
            *why = reason;
        return false;
    }
    // Started last, since Run uses the options and both descriptors from its first turn.
    m_thread = std::jthread([this](std::stop_token stop) { Run(stop); });
    return true;
}

void SdkServer::Stop() {
    if (!m_thread.joinable())
        return;
    // The stop is requested before the wake-up is written, so the woken loop finds it set. The
    // descriptors are closed only after the join, while nothing polls them any more.
    m_thread.request_stop();
    const std::uint64_t one = 1;
    (void)!::write(m_wake, &one, sizeof one);
    m_thread.join();
    ::close(m_listen);
    ::close(m_wake);
    m_listen = m_wake = -1;
    m_port = 0;
}

void SdkServer::Publish(DeviceList devices) {
    {
        std::lock_guard lock(m_mutex);
        // A list not yet collected is replaced, so several quick calls may reach the thread as
        // just the newest one.
        m_published = std::move(devices);
    }
    const std::uint64_t one = 1;
    if (m_wake >= 0)
        (void)!::write(m_wake, &one, sizeof one);
}

void SdkServer::Run(std::stop_token stop) {
    NameThisThread("kx-sdk-server");
    DeviceList devices;
    std::vector<std::unique_ptr<Connection>> clients;
    std::vector<pollfd> fds;
    while (!stop.stop_requested()) {
        // The order is relied on below: wake-up at 0, listener at 1, client i at i + 2.
        fds.assign({{m_wake, POLLIN, 0}, {m_listen, POLLIN, 0}});
        std::optional<Connection::Clock::time_point> due;
        for (const auto& c : clients) {
            fds.push_back(
                {c->Fd(), static_cast<short>(POLLIN | (c->WantsWrite() ? POLLOUT : 0)), 0});
            if (const auto d = c->Deadline(); d && (!due || *d < *due))
                due = d;
        }
        // Without a deadline poll waits indefinitely. Otherwise the remainder is rounded up, so
        // 0.4 ms becomes 1 ms rather than a run of zero timeouts, and a deadline already past
        // gives 0.
        int timeout = -1;
        if (due)
            timeout = static_cast<int>(std::max<long long>(
                0, std::chrono::ceil<std::chrono::milliseconds>(*due - Connection::Clock::now())
                       .count()));
        // After an interrupted poll the loop goes on: the revents are still the zeros set above,
        // so the turn merely checks deadlines.
        if (::poll(fds.data(), fds.size(), timeout) < 0 && errno != EINTR)
            break;
        if (fds[0].revents & POLLIN) {
            Drain(m_wake);
            std::optional<DeviceList> fresh;
            {
                std::lock_guard lock(m_mutex);
                // The swap empties m_published and keeps the lock short; the old list is not
                // destroyed under it.
                fresh.swap(m_published);
            }
            if (fresh) {
                // Compared before the move below overwrites the old list. A list with the same
                // generation still replaces it, but clients are not told.
                const bool changed = fresh->generation != devices.generation;
                devices = std::move(*fresh);
                if (changed)
                    for (auto& c : clients)
                        if (!c->Queue(PacketId::DeviceListUpdated, {}))
                            c.reset();
            }
        }
        const auto now = Connection::Clock::now();
        // Dropped clients stay as null entries until the loop is over, because erasing one earlier
        // would pair the later clients with the wrong pollfd.
        for (std::size_t i = 0; i < clients.size(); ++i) {
            auto& c = clients[i];
            if (!c)
                continue;
            const short ev = fds[i + 2].revents;
            bool keep = c->InTime(now);
            if (keep && (ev & POLLOUT))
                keep = c->OnWritable();
            // Hang-ups and errors also go to OnReadable, where recv yields any remaining data and
            // then reports the close.
            if (keep && (ev & (POLLIN | POLLHUP | POLLERR)))
                keep = c->OnReadable(devices, m_host);
            if (!keep)
                c.reset();
        }
        // Done before accepting, so places freed in this turn count towards the client limit.
        std::erase(clients, nullptr);
        // New clients join after the loop above, as they have no pollfd yet. Others still waiting
        // keep the listener readable, so the next poll returns at once.
        if (fds[1].revents & POLLIN) {
            const int fd = ::accept4(m_listen, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
            if (fd >= 0 && clients.size() < kMaxClients)
                clients.push_back(std::make_unique<Connection>(fd, m_options));
            else if (fd >= 0)
                ::close(fd); // full: the client hears the close at once
        }
        m_clients = clients.size();
    }
    // Destroying the connections closes their sockets on this thread, before Stop's join returns.
    clients.clear();
    m_clients = 0;
}

} // namespace kx::sdk
