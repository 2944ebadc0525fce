#include "process_meter.h"

#include <filesystem>
#include <fstream>
#include <string>

namespace kx::bench {

ProcessUse ReadProcessUse(pid_t pid) {
    ProcessUse use;
    std::error_code ec;
    const std::filesystem::path tasks = "/proc/" + std::to_string(pid) + "/task";
    for (const auto& task : std::filesystem::directory_iterator(tasks, ec)) {
        ++use.threads;
        std::ifstream sched(task.path() / "schedstat");
        std::uint64_t ns = 0;
        if (sched >> ns)
            use.cpuNs += ns;
        std::ifstream status(task.path() / "status");
        for (std::string line; std::getline(status, line);) {
            if (line.rfind("voluntary_ctxt_switches:", 0) == 0 ||
                line.rfind("nonvoluntary_ctxt_switches:", 0) == 0)
                use.switches += std::stoull(line.substr(line.find(':') + 1));
        }
    }
    return use;
}

} // namespace kx::bench
