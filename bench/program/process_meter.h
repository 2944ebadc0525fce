// What a running process has used, read from its own accounting in /proc:
// CPU time of its threads (ns) and their context switches (each one a wake-up
// or a preemption), per thread, so threads that end between two readings do
// not make the difference negative.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <sys/types.h>

namespace kx::bench {

struct ThreadUse {
    std::uint64_t cpuNs = 0;
    std::uint64_t switches = 0;
    std::string name;
};

struct ProcessUse {
    std::map<pid_t, ThreadUse> threads;
};

ProcessUse ReadProcessUse(pid_t pid);

// What the threads used between the two readings (threads that ended
// meanwhile count for what they had used up to the first reading only).
ThreadUse UsedBetween(const ProcessUse& before, const ProcessUse& after);

// One line per thread that used anything between the readings, busiest first:
// where a figure comes from.
void PrintThreads(const ProcessUse& before, const ProcessUse& after, double wallSeconds);

} // namespace kx::bench
