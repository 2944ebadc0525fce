// A private D-Bus message bus (dbus-daemon) for tests: its own socket in a
// temporary folder, no activatable services, killed on destruction.
// Address() is empty when it did not start; the test then skips with Why().
#pragma once

#include "support/temp_dir.h"

#include <csignal>
#include <fcntl.h>
#include <fstream>
#include <poll.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

namespace kx::test {

class PrivateBus {
public:
    PrivateBus() {
        const char* binary = "/usr/bin/dbus-daemon";
        if (access(binary, X_OK) != 0) {
            m_why = "dbus-daemon is not installed";
            return;
        }
        const std::string config = m_dir / "bus.conf";
        std::ofstream(config) << "<busconfig><type>session</type>"
                              << "<listen>unix:path=" << (m_dir / "socket") << "</listen>"
                              << "<auth>EXTERNAL</auth><policy context=\"default\">"
                              << "<allow send_destination=\"*\" eavesdrop=\"true\"/>"
                              << "<allow eavesdrop=\"true\"/><allow own=\"*\"/>"
                              << "</policy></busconfig>\n";
        int fds[2];
        if (pipe(fds) != 0) {
            m_why = "no pipe";
            return;
        }
        const std::string configArg = "--config-file=" + config;
        const std::string fdArg = "--print-address=" + std::to_string(fds[1]);
        m_pid = fork();
        if (m_pid == 0) {
            close(fds[0]);
            const int null = open("/dev/null", O_WRONLY);
            dup2(null, 2); // its complaints about fd limits are no concern here
            execl(binary, "dbus-daemon", configArg.c_str(), "--nofork", fdArg.c_str(),
                  static_cast<char*>(nullptr));
            _exit(127);
        }
        close(fds[1]);
        // The address comes once the bus accepts connections.
        pollfd p{fds[0], POLLIN, 0};
        std::string address;
        while (poll(&p, 1, 10000) > 0) {
            char c = 0;
            if (read(fds[0], &c, 1) != 1 || c == '\n')
                break;
            address += c;
        }
        close(fds[0]);
        if (address.empty())
            m_why = "dbus-daemon did not start";
        m_address = address;
    }
    ~PrivateBus() {
        if (m_pid > 0) {
            kill(m_pid, SIGTERM);
            waitpid(m_pid, nullptr, 0);
        }
    }
    PrivateBus(const PrivateBus&) = delete;
    PrivateBus& operator=(const PrivateBus&) = delete;

    const std::string& Address() const { return m_address; }
    const std::string& Why() const { return m_why; }

private:
    TempDir m_dir;
    pid_t m_pid = -1;
    std::string m_address;
    std::string m_why;
};

} // namespace kx::test
