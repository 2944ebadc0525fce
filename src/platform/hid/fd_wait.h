// Waiting on a descriptor with a time-out that an abort descriptor can cut short.
#pragma once

#include "platform/hid/hid_backend.h"

#include <functional>
#include <poll.h>

namespace kx::hid {

enum class WaitResult { Ready, Timeout, Aborted, Failed };

// Waits until `fd` has `events` (POLLIN / POLLOUT), `abortFd` (may be -1) is
// readable, or `timeoutMs` passes (-1: for ever). An abort wins over readiness.
WaitResult WaitFd(int fd, short events, int abortFd, int timeoutMs);

// The same through another poll(): returns the ready count, or -errno.
using PollCall = std::function<int(pollfd* fds, nfds_t count, int timeoutMs)>;
WaitResult WaitFd(const PollCall& pollCall, int fd, short events, int abortFd, int timeoutMs);

// What a wait that did not end ready means for the read or write that waited.
inline IoStatus IoStatusOf(WaitResult w) {
    switch (w) {
    case WaitResult::Timeout:
        return IoStatus::Timeout;
    case WaitResult::Aborted:
        return IoStatus::Aborted;
    default:
        return IoStatus::Failed;
    }
}

} // namespace kx::hid
