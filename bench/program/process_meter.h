// What a running process has used, read from its own accounting in /proc:
// CPU time of all its threads (ns) and their context switches (each one a
// wake-up or a preemption).
#pragma once

#include <cstdint>
#include <sys/types.h>

namespace kx::bench {

struct ProcessUse {
    std::uint64_t cpuNs = 0;
    std::uint64_t switches = 0;
    int threads = 0;
};

ProcessUse ReadProcessUse(pid_t pid);

} // namespace kx::bench
