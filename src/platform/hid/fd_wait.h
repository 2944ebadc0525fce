// Waiting on a descriptor with a time-out that an abort descriptor can cut short.
#pragma once

namespace kx::hid {

enum class WaitResult { Ready, Timeout, Aborted, Failed };

// Waits until `fd` has `events` (POLLIN / POLLOUT), `abortFd` (may be -1) is
// readable, or `timeoutMs` passes (-1: for ever). An abort wins over readiness.
WaitResult WaitFd(int fd, short events, int abortFd, int timeoutMs);

} // namespace kx::hid
