// Misbehaving peers on a virtual bus folder: real listening SEQPACKET sockets,
// served by a thread of their own, that greet each accepted connection with
// fixed bytes (or nothing), hang up, or stay silent until told to answer.
#pragma once

#include <cstring>
#include <mutex>
#include <poll.h>
#include <string>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace kx::test {

class StubBusPeers {
public:
    enum class After { StayConnected, HangUp };

    StubBusPeers() : m_wake(eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK)) {}
    ~StubBusPeers() {
        Stop();
        for (const Listener& l : m_listeners)
            close(l.fd);
        for (int fd : m_accepted)
            close(fd);
        close(m_wake);
    }

    // Listens at `path`; each accepted connection gets `greeting` (none when empty).
    bool Add(const std::string& path, std::vector<uint8_t> greeting,
             After after = After::StayConnected) {
        sockaddr_un addr{};
        if (path.size() >= sizeof addr.sun_path)
            return false;
        addr.sun_family = AF_UNIX;
        std::memcpy(addr.sun_path, path.c_str(), path.size() + 1);
        const int fd = socket(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
        if (fd < 0 || bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 ||
            listen(fd, 64) != 0) {
            close(fd);
            return false;
        }
        m_listeners.push_back({fd, std::move(greeting), after});
        return true;
    }

    void Start() {
        m_thread = std::thread([this] { Serve(); });
    }

    // Sends `bytes` on every connection accepted so far; how many got them.
    int AnswerAll(const std::vector<uint8_t>& bytes) {
        std::lock_guard lock(m_mutex);
        int sent = 0;
        for (int fd : m_accepted)
            sent += send(fd, bytes.data(), bytes.size(), MSG_NOSIGNAL) > 0;
        return sent;
    }

    size_t AcceptedCount() {
        std::lock_guard lock(m_mutex);
        return m_accepted.size();
    }

private:
    struct Listener {
        int fd;
        std::vector<uint8_t> greeting;
        After after;
    };

    void Stop() {
        if (!m_thread.joinable())
            return;
        const uint64_t one = 1;
        (void)!write(m_wake, &one, sizeof one);
        m_thread.join();
    }

    void Serve() {
        std::vector<pollfd> fds{{m_wake, POLLIN, 0}};
        for (const Listener& l : m_listeners)
            fds.push_back({l.fd, POLLIN, 0});
        while (poll(fds.data(), fds.size(), -1) >= 0 && !(fds[0].revents & POLLIN)) {
            for (size_t i = 1; i < fds.size(); ++i)
                if (fds[i].revents & POLLIN)
                    Accept(m_listeners[i - 1]);
        }
    }

    void Accept(const Listener& l) {
        const int fd = accept4(l.fd, nullptr, nullptr, SOCK_CLOEXEC);
        if (fd < 0)
            return;
        if (!l.greeting.empty())
            (void)!send(fd, l.greeting.data(), l.greeting.size(), MSG_NOSIGNAL);
        if (l.after == After::HangUp) {
            close(fd);
            return;
        }
        std::lock_guard lock(m_mutex);
        m_accepted.push_back(fd);
    }

    int m_wake;
    std::vector<Listener> m_listeners;
    std::mutex m_mutex;
    std::vector<int> m_accepted;
    std::thread m_thread;
};

} // namespace kx::test
