// Runs the project's programs as child processes for system tests.
#pragma once

#include <chrono>
#include <csignal>
#include <cstdio>
#include <fcntl.h>
#include <map>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace kx::test {

// Starts programs with fork and execv, either waiting for the end and handing back the status and
// output, or leaving the program running with a pipe to its standard input. The extra environment
// is set in the child after the fork, so the test's own stays as it was. The first argument must
// be a path, since execv does not search PATH, and a program that cannot be started shows up as
// exit status 127.
struct RunResult {
    int exitCode = -1;
    std::string out;
    std::string err;
};

namespace detail {
inline std::string Drain(int fd) {
    std::string text;
    char buf[4096];
    for (ssize_t n; (n = read(fd, buf, sizeof buf)) > 0;)
        text.append(buf, static_cast<size_t>(n));
    close(fd);
    return text;
}
inline void ApplyEnv(const std::map<std::string, std::string>& env) {
    for (const auto& [k, v] : env)
        setenv(k.c_str(), v.c_str(), 1);
}
// The pointers lead into the strings of args, so args must outlive the result and stay unchanged;
// execv needs the closing null pointer.
inline std::vector<char*> Argv(std::vector<std::string>& args) {
    std::vector<char*> argv;
    for (auto& a : args)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    return argv;
}
} // namespace detail

// Runs to completion; stdout and stderr are captured separately. `unset`
// names variables of this process the program must not see.
inline RunResult Run(std::vector<std::string> args,
                     const std::map<std::string, std::string>& env = {},
                     const std::vector<std::string>& unset = {}) {
    int out[2], err[2];
    if (pipe(out) != 0 || pipe(err) != 0)
        return {};
    const pid_t pid = fork();
    if (pid == 0) {
        dup2(out[1], 1);
        dup2(err[1], 2);
        close(out[0]);
        close(err[0]);
        for (const std::string& name : unset)
            unsetenv(name.c_str());
        detail::ApplyEnv(env);
        auto argv = detail::Argv(args);
        execv(argv[0], argv.data());
        _exit(127);
    }
    close(out[1]);
    close(err[1]);
    RunResult r;
    r.out = detail::Drain(out[0]); // small outputs: reading one after the other is fine
    r.err = detail::Drain(err[0]);
    int status = 0;
    waitpid(pid, &status, 0);
    r.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return r;
}

// A program left running with a pipe to its standard input; killed on destruction.
class Background {
public:
    explicit Background(std::vector<std::string> args,
                        const std::map<std::string, std::string>& env = {}) {
        int in[2];
        if (pipe(in) != 0)
            return;
        m_pid = fork();
        if (m_pid == 0) {
            dup2(in[0], 0);
            close(in[1]);
            const int null = open("/dev/null", O_WRONLY);
            dup2(null, 1);
            detail::ApplyEnv(env);
            auto argv = detail::Argv(args);
            execv(argv[0], argv.data());
            _exit(127);
        }
        close(in[0]);
        m_stdin = in[1];
    }
    ~Background() {
        if (m_stdin >= 0)
            close(m_stdin);
        if (m_pid > 0) {
            kill(m_pid, SIGTERM);
            waitpid(m_pid, nullptr, 0);
        }
    }
    void Say(const std::string& line) {
        const std::string text = line + "\n";
        (void)!write(m_stdin, text.data(), text.size());
    }
    bool Running() const { return m_pid > 0; }
    pid_t Pid() const { return m_pid; }
    bool Signal(int signal) const { return m_pid > 0 && kill(m_pid, signal) == 0; }
    // The wait status once the program has ended, or -1 if it still runs
    // after `ms`; what was the program is then no longer signalled or waited for.
    int WaitExit(int ms) {
        const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
        while (m_pid > 0) {
            int status = 0;
            if (waitpid(m_pid, &status, WNOHANG) == m_pid) {
                m_pid = -1;
                return status;
            }
            if (std::chrono::steady_clock::now() > end)
                return -1;
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        return -1;
    }

private:
    pid_t m_pid = -1;
    int m_stdin = -1;
};

} // namespace kx::test
