/*
 * Starts a program with pipes on its standard input and output and talks to it in lines. The
 * constructor forks and keeps the parent's two pipe ends; Say writes to one, and WaitForLine
 * gathers from the other in m_buffer, which carries leftover text from call to call. The
 * destructor closes both ends before it stops and reaps the child.
 */
#include "child_process.h"

#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

namespace kx::bench {

ChildProcess::ChildProcess(std::vector<std::string> args,
                           const std::map<std::string, std::string>& env, bool quietOutput) {
    int in[2], out[2];
    if (pipe(in) != 0 || pipe(out) != 0)
        return;
    m_pid = fork();
    if (m_pid == 0) {
        dup2(in[0], 0);
        dup2(quietOutput ? open("/dev/null", O_WRONLY) : out[1], 1);
        const int null = open("/dev/null", O_WRONLY);
        dup2(null, 2);
        close(in[1]);
        close(out[0]);
        for (const auto& [k, v] : env)
            setenv(k.c_str(), v.c_str(), 1);
        std::vector<char*> argv;
        for (auto& a : args)
            argv.push_back(a.data());
        argv.push_back(nullptr);
        execv(argv[0], argv.data());
        // Reached only if execv failed; _exit skips the exit handlers and stdio buffers copied
        // from the parent.
        _exit(127);
    }
    // Without closing its copy of out[1], the parent would never read end of file.
    close(in[0]);
    close(out[1]);
    m_in = in[1];
    m_out = out[0];
}

ChildProcess::~ChildProcess() {
    if (m_in >= 0)
        close(m_in);
    if (m_out >= 0)
        close(m_out);
    // A failed fork leaves -1 here, and kill(-1) would signal every process it may.
    if (m_pid > 0) {
        kill(m_pid, SIGTERM);
        waitpid(m_pid, nullptr, 0);
    }
}

bool ChildProcess::Running() const {
    return m_pid > 0 && waitpid(m_pid, nullptr, WNOHANG) == 0;
}

void ChildProcess::Say(const std::string& line) {
    const std::string text = line + "\n";
    (void)!write(m_in, text.data(), text.size());
}

// Lines without the prefix are dropped; text after the match stays in m_buffer for the next call.
std::string ChildProcess::WaitForLine(const std::string& prefix,
                                      std::chrono::milliseconds timeout) {
    const auto end = std::chrono::steady_clock::now() + timeout;
    for (;;) {
        for (std::size_t nl; (nl = m_buffer.find('\n')) != std::string::npos;) {
            std::string line = m_buffer.substr(0, nl);
            m_buffer.erase(0, nl + 1);
            if (line.rfind(prefix, 0) == 0)
                return line;
        }
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            end - std::chrono::steady_clock::now());
        if (left.count() <= 0)
            return {};
        pollfd p{m_out, POLLIN, 0};
        if (poll(&p, 1, static_cast<int>(left.count())) <= 0)
            return {};
        char buf[4096];
        const ssize_t n = read(m_out, buf, sizeof buf);
        if (n <= 0)
            return {};
        m_buffer.append(buf, static_cast<std::size_t>(n));
    }
}

} // namespace kx::bench
