// A plain HTTP/1.1 server on 127.0.0.1 for tests: it accepts one request per
// connection, keeps the raw bytes of every request and answers each from a
// script the test gives (status, body, a delay before answering).
#pragma once

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstring>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace kx::test {

// Serves connections strictly one after another on a single background thread, so a delayed or
// trickled answer also holds up the next client. The constructor binds and listens before it
// starts that thread, which then takes each connection through reading, recording, asking the
// script and sending. Its waits are cut into short slices that check a shared stop flag, and this
// lets the destructor join it soon. A request is recorded under the mutex before its answer is
// sent, so a test that has the answer also finds the request.
struct HttpAnswer {
    int status = 200;
    std::string body;
    int delayMs = 0; // before the status line is sent
    // Above 0: the reply goes out one byte at a time, this many ms apart
    // (a server that is slow but never stalls).
    int trickleMs = 0;
};

struct HttpRequest {
    std::string raw;    // request line, headers and body as received
    std::string target; // "/api/updates"
    std::string body;
    // Every header line (without CR LF), in order.
    std::vector<std::string> headers;
    // Compares without regard to case and by prefix alone: "accept" also counts "Accept-Encoding:
    // gzip", while "accept:" counts just the one header name.
    int Count(const std::string& prefix) const {
        int n = 0;
        for (const auto& h : headers)
            if (strncasecmp(h.c_str(), prefix.c_str(), prefix.size()) == 0)
                ++n;
        return n;
    }
};

class HttpTestServer {
public:
    using Script = std::function<HttpAnswer(const HttpRequest&)>;

    explicit HttpTestServer(Script script) : m_script(std::move(script)) {
        // If a socket call below fails, the constructor returns with the port still 0 and no
        // thread started; the destructor copes with that state.
        m_listen = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        if (m_listen < 0 || bind(m_listen, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 ||
            listen(m_listen, 16) != 0)
            return;
        // The bind asked for port 0, so the kernel chose a free one; its number has to be read
        // back.
        socklen_t len = sizeof addr;
        getsockname(m_listen, reinterpret_cast<sockaddr*>(&addr), &len);
        m_port = ntohs(addr.sin_port);
        m_thread = std::thread([this] { Serve(); });
    }
    ~HttpTestServer() {
        // The order matters: the thread polls m_listen until it sees the flag, so the descriptor
        // may be closed only after the join.
        m_stop = true;
        if (m_thread.joinable())
            m_thread.join();
        if (m_listen >= 0)
            close(m_listen);
    }
    int Port() const { return m_port; }
    std::string Url(const std::string& path = "/api/") const {
        return "http://127.0.0.1:" + std::to_string(m_port) + path;
    }
    // Returns a copy, so the caller can walk it while the server thread appends.
    std::vector<HttpRequest> Requests() const {
        std::lock_guard lock(m_lock);
        return m_requests;
    }

private:
    // False on a time-out and on a poll error alike; a hang-up counts as readable, and recv() then
    // reports it.
    bool WaitReadable(int fd, int ms) {
        pollfd p{fd, POLLIN, 0};
        return poll(&p, 1, ms) > 0;
    }
    void Serve() {
        while (!m_stop) {
            if (!WaitReadable(m_listen, 20))
                continue;
            const int fd = accept4(m_listen, nullptr, nullptr, SOCK_CLOEXEC);
            if (fd < 0)
                continue;
            Handle(fd);
            close(fd);
        }
    }
    void Handle(int fd) {
        HttpRequest request;
        // npos means that the blank line ending the head has not arrived yet.
        size_t bodyAt = std::string::npos;
        size_t contentLength = 0;
        char buf[4096];
        while (!m_stop) {
            // With the blank line found at 96, bodyAt is 100; a Content-Length of 20 then
            // completes the request at 120 bytes. Without that header it is complete at the blank
            // line.
            if (bodyAt != std::string::npos && request.raw.size() >= bodyAt + contentLength)
                break;
            if (!WaitReadable(fd, 20))
                continue;
            const ssize_t n = recv(fd, buf, sizeof buf, 0);
            if (n <= 0)
                return;
            request.raw.append(buf, static_cast<size_t>(n));
            if (bodyAt == std::string::npos) {
                // Searches all bytes so far, because the four-byte terminator may be split between
                // two recv() calls.
                const size_t end = request.raw.find("\r\n\r\n");
                if (end == std::string::npos)
                    continue;
                bodyAt = end + 4;
                ParseHead(request, request.raw.substr(0, end));
                for (const auto& h : request.headers)
                    if (strncasecmp(h.c_str(), "Content-Length:", 15) == 0)
                        contentLength = std::stoul(h.substr(15));
            }
        }
        if (bodyAt == std::string::npos)
            return;
        request.body = request.raw.substr(bodyAt, contentLength);
        {
            std::lock_guard lock(m_lock);
            m_requests.push_back(request);
        }
        // Runs on the server thread with the lock released, so a script may itself call
        // Requests().
        const HttpAnswer answer = m_script(request);
        // Sleeps in steps of 10 ms to notice a stop; a delay of 25 becomes 30.
        for (int waited = 0; waited < answer.delayMs && !m_stop; waited += 10)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        const std::string reply = "HTTP/1.1 " + std::to_string(answer.status) +
                                  " Scripted\r\nContent-Type: application/json\r\n"
                                  "Content-Length: " +
                                  std::to_string(answer.body.size()) +
                                  "\r\nConnection: close\r\n\r\n" + answer.body;
        size_t sent = 0;
        while (sent < reply.size() && !m_stop) {
            const size_t part = answer.trickleMs > 0 ? 1 : reply.size() - sent;
            // MSG_NOSIGNAL turns a client that has gone into an error return instead of a SIGPIPE
            // that would end the test process.
            const ssize_t n = send(fd, reply.data() + sent, part, MSG_NOSIGNAL);
            if (n <= 0)
                return;
            sent += static_cast<size_t>(n);
            for (int waited = 0; waited < answer.trickleMs && !m_stop; waited += 10)
                std::this_thread::sleep_for(
                    std::chrono::milliseconds(std::min(10, answer.trickleMs)));
        }
    }
    static void ParseHead(HttpRequest& request, const std::string& head) {
        size_t at = 0;
        bool first = true;
        while (at <= head.size()) {
            size_t end = head.find("\r\n", at);
            if (end == std::string::npos)
                end = head.size();
            const std::string line = head.substr(at, end - at);
            if (first) {
                const size_t a = line.find(' ');
                // For "GET /api/updates HTTP/1.1" a is 3 and b is 16, which gives the 12
                // characters from index 4.
                const size_t b = line.find(' ', a + 1);
                if (a != std::string::npos)
                    request.target = line.substr(a + 1, b - a - 1);
                first = false;
            } else {
                request.headers.push_back(line);
            }
            // After the last line, which has no CR LF, this passes head.size() and ends the loop.
            at = end + 2;
        }
    }

    Script m_script;
    int m_listen = -1;
    int m_port = 0;
    std::atomic<bool> m_stop{false};
    std::thread m_thread;
    mutable std::mutex m_lock;
    std::vector<HttpRequest> m_requests;
};

// A loopback port nothing listens on (bound, then closed).
inline int RefusingPort() {
    const int fd = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
    socklen_t len = sizeof addr;
    getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len);
    close(fd);
    return ntohs(addr.sin_port);
}

} // namespace kx::test
