/*
 * Takes snapshots of a process's threads from /proc and turns two of them into a difference.
 * ReadProcessUse fills a map from thread id to running totals; UsedBetween sums the growth over
 * the process, and PrintThreads shows it thread by thread. The totals count from each thread's
 * start, so a single reading says nothing about a period.
 */
#include "process_meter.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace kx::bench {

ProcessUse ReadProcessUse(pid_t pid) {
    ProcessUse use;
    std::error_code ec;
    const std::filesystem::path tasks = "/proc/" + std::to_string(pid) + "/task";
    // With the error_code overload a process that has already gone yields an empty map instead of
    // an exception.
    for (const auto& task : std::filesystem::directory_iterator(tasks, ec)) {
        ThreadUse t;
        std::ifstream sched(task.path() / "schedstat");
        // The first field of schedstat is the time spent on the CPU, in nanoseconds.
        sched >> t.cpuNs;
        std::getline(std::ifstream(task.path() / "comm"), t.name);
        std::ifstream status(task.path() / "status");
        for (std::string line; std::getline(status, line);) {
            // rfind with position 0 tests for a prefix. Both kinds are added: 120 voluntary and 5
            // nonvoluntary switches give 125.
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
        // A thread that started after the first reading is compared with zeros, so its whole use
        // counts.
        const ThreadUse then = it == before.threads.end() ? ThreadUse{} : it->second;
        used.cpuNs += now.cpuNs - then.cpuNs;
        used.switches += now.switches - then.switches;
    }
    return used;
}

void PrintThreads(const ProcessUse& before, const ProcessUse& after, double wallSeconds) {
    std::vector<ThreadUse> used;
    for (const auto& [tid, now] : after.threads) {
        const auto it = before.threads.find(tid);
        const ThreadUse then = it == before.threads.end() ? ThreadUse{} : it->second;
        // Threads that neither ran nor switched are left out of the table.
        if (now.switches != then.switches || now.cpuNs != then.cpuNs)
            used.push_back({now.cpuNs - then.cpuNs, now.switches - then.switches, now.name});
    }
    std::sort(used.begin(), used.end(),
              [](const ThreadUse& a, const ThreadUse& b) { return a.switches > b.switches; });
    for (const ThreadUse& t : used)
        std::printf("    %-16s %7.3f %% of a core  %7.1f wake-ups/s\n", t.name.c_str(),
                    100.0 * t.cpuNs / 1e9 / wallSeconds, t.switches / wallSeconds);
}

} // namespace kx::bench
