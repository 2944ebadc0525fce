/*
 * Polls one descriptor, together with an optional abort descriptor, until a deadline and turns the
 * outcome into a WaitResult. The short overload passes the system's poll, with errors as -errno,
 * to the overload that holds the loop.
 */
#include "platform/hid/fd_wait.h"

#include <cerrno>
#include <chrono>
#include <poll.h>

namespace kx::hid {

WaitResult WaitFd(int fd, short events, int abortFd, int timeoutMs) {
    static const PollCall system = [](pollfd* fds, nfds_t count, int wait) {
        const int n = poll(fds, count, wait);
        return n >= 0 ? n : -errno;
    };
    return WaitFd(system, fd, events, abortFd, timeoutMs);
}

WaitResult WaitFd(const PollCall& pollCall, int fd, short events, int abortFd, int timeoutMs) {
    using Clock = std::chrono::steady_clock;
    const auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs < 0 ? 0 : timeoutMs);
    for (;;) {
        pollfd fds[2] = {{fd, events, 0}, {abortFd, POLLIN, 0}};
        int wait = -1;
        if (timeoutMs >= 0) {
            auto left =
                std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
            // Worked out again on each round, so signals do not lengthen the wait: an EINTR 30 ms
            // into a 100 ms wait leaves 70 ms.
            wait = left.count() > 0 ? static_cast<int>(left.count()) : 0;
        }
        const int n = pollCall(fds, abortFd >= 0 ? 2 : 1, wait);
        if (n < 0) {
            if (n == -EINTR)
                continue;
            return WaitResult::Failed;
        }
        if (n == 0)
            return WaitResult::Timeout;
        if (abortFd >= 0 && (fds[1].revents & POLLIN))
            return WaitResult::Aborted;
        // Tested before the error bits, so data left behind by a hang-up still counts as ready.
        if (fds[0].revents & events)
            return WaitResult::Ready;
        if (fds[0].revents & (POLLERR | POLLHUP | POLLNVAL))
            return WaitResult::Failed;
    }
}

} // namespace kx::hid
