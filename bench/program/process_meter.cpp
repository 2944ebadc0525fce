/*
 * Adds up per-thread CPU time and context switches from /proc, and subtracts two such readings
 * thread by thread.
 */
#include "process_meter.h"

#include <filesystem>
#include <fstream>
#include <string>

namespace kx::bench {

ProcessUse ReadProcessUse(pid_t pid) {
    ProcessUse use;
    std::error_code ec;
    const std::filesystem::path tasks = "/proc/" + std::to_string(pid) + "/task";
    // If the process is gone, ec takes the error and the loop body does not run, so the result is
    // empty.
    for (const auto& task : std::filesystem::directory_iterator(tasks, ec)) {
        ThreadUse t;
        std::ifstream sched(task.path() / "schedstat");
        // The first number in schedstat is the time spent on a CPU, in nanoseconds.
        sched >> t.cpuNs;
        std::ifstream status(task.path() / "status");
        for (std::string line; std::getline(status, line);) {
            if (line.rfind("voluntary_ctxt_switches:", 0) == 0 ||
                line.rfind("nonvoluntary_ctxt_switches:", 0) == 0)
                t.switches += std::stoull(line.substr(line.find(':') + 1));
        }
        use.threads[static_cast<pid_t>(std::stol(task.path().filename().string()))] = t;
    }
    return use;
}

ThreadUse UsedBetween(const ProcessUse& before, const ProcessUse& after) {
    ThreadUse used;
    for (const auto& [tid, now] : after.threads) {
        const auto it = before.threads.find(tid);
        // A thread started after the first reading counts from zero, so its whole use is included.
        const ThreadUse then = it == before.threads.end() ? ThreadUse{} : it->second;
        used.cpuNs += now.cpuNs - then.cpuNs;
        used.switches += now.switches - then.switches;
    }
    return used;
}

} // namespace kx::bench
