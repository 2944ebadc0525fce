// A program the benchmark runs beside it: its standard input takes lines, its
// standard output is read line by line; stopped (SIGTERM) on destruction.
#pragma once

#include <chrono>
#include <map>
#include <string>
#include <vector>

#include <sys/types.h>

namespace kx::bench {

class ChildProcess {
public:
    ChildProcess(std::vector<std::string> args, const std::map<std::string, std::string>& env,
                 bool quietOutput = false);
    ~ChildProcess();
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;

    pid_t Pid() const { return m_pid; }
    bool Running() const;
    void Say(const std::string& line);
    // The next output line starting with prefix, or "" after the time-out.
    std::string WaitForLine(const std::string& prefix, std::chrono::milliseconds timeout);

private:
    pid_t m_pid = -1;
    int m_in = -1;
    int m_out = -1;
    std::string m_buffer;
};

} // namespace kx::bench
