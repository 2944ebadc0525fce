// A private X server (Xvfb) for tests that need a real display: it picks a
// free display number itself and is killed on destruction. Display() is
// empty when Xvfb is missing or did not start; the test then skips.
#pragma once

#include <csignal>
#include <poll.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace kx::test {

class XvfbServer {
public:
    // extra: further server arguments, e.g. {"-extension", "RECORD"} to run without it.
    explicit XvfbServer(const std::string& screen = "1600x1000x24",
                        const std::vector<std::string>& extra = {}) {
        const char* binary = "/usr/bin/Xvfb";
        int fds[2];
        if (access(binary, X_OK) != 0 || pipe(fds) != 0)
            return;
        // Built before the fork: the child only closes and execs.
        const std::string fd = std::to_string(fds[1]);
        std::vector<const char*> argv = {"Xvfb",         "-displayfd", fd.c_str(), "-screen",
                                         "0",            screen.c_str(), "-nolisten", "tcp",
                                         "-noreset"};
        for (const std::string& a : extra)
            argv.push_back(a.c_str());
        argv.push_back(nullptr);
        m_pid = fork();
        if (m_pid == 0) {
            close(fds[0]);
            execv(binary, const_cast<char* const*>(argv.data()));
            _exit(127);
        }
        close(fds[1]);
        // Xvfb writes its display number once it accepts connections.
        pollfd p{fds[0], POLLIN, 0};
        std::string number;
        while (poll(&p, 1, 10000) > 0) {
            char c = 0;
            if (read(fds[0], &c, 1) != 1 || c == '\n')
                break;
            number += c;
        }
        close(fds[0]);
        if (!number.empty())
            m_display = ":" + number;
    }
    ~XvfbServer() {
        if (m_pid > 0) {
            kill(m_pid, SIGTERM);
            waitpid(m_pid, nullptr, 0);
        }
    }
    XvfbServer(const XvfbServer&) = delete;
    XvfbServer& operator=(const XvfbServer&) = delete;

    const std::string& Display() const { return m_display; }

private:
    pid_t m_pid = -1;
    std::string m_display;
};

} // namespace kx::test
