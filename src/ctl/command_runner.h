// Carries out one parsed command against the running program.
#pragma once

#include "ctl/command_line.h"

namespace kx::ctl {

enum ExitStatus { kExitOk = 0, kExitRefused = 1, kExitUsage = 2 };

// Prints the answer (or "kestrelixctl: " and the reason on stderr) and gives
// the exit status. `watch` returns only when the event loop ends.
int RunCommand(const Command& command);

} // namespace kx::ctl
