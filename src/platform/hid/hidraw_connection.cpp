/*
 * Reads and writes one collection's reports over a descriptor that also delivers those of its
 * neighbours. Read hands out what m_kept holds before it waits on the node, then takes reports one
 * at a time through ReadOne, which tells own, foreign, empty, gone and failed apart. Write first
 * moves queued reports into m_kept through KeepQueuedReports, then leaves the sending and its
 * time-out to m_writer. m_reading guards m_kept and m_scratch; a write only tries that lock, so it
 * never waits for a read.
 */
#include "platform/hid/hidraw_connection.h"

#include "platform/hid/fd_wait.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>

namespace kx::hid {

HidrawConnection::HidrawConnection(std::shared_ptr<HidrawFile> file, HidrawCollection collection)
    : m_file(std::move(file)), m_collection(std::move(collection)), m_writer(m_file) {}

bool HidrawConnection::Mine(uint8_t reportId) const {
    const auto& ids = m_collection.reportIds;
    return std::find(ids.begin(), ids.end(), reportId) != ids.end();
}

// One report without waiting.
HidrawConnection::Take HidrawConnection::ReadOne(uint8_t* buffer, size_t capacity,
                                                 size_t& received) {
    received = 0;
    // Unnumbered reports come without an id byte; present them with id 0 in front.
    const bool numbered = m_collection.usesReportIds;
    // With a capacity of 65, an 8-byte unnumbered report is read into buffer[1] to buffer[8] under
    // a limit of 64, and received becomes 9. This needs a capacity of at least 2, which Read
    // checks.
    uint8_t* into = numbered ? buffer : buffer + 1;
    ssize_t n;
    do
        n = m_file->kernel->Read(m_file->fd, into, numbered ? capacity : capacity - 1);
    while (n == -EINTR);
    // An empty queue shows up as EAGAIN only on a non-blocking descriptor; on a blocking one,
    // KeepQueuedReports would hang here.
    if (n == -EAGAIN || n == 0)
        return Take::Empty;
    if (n == -EIO || n == -ENODEV)
        return Take::Gone;
    if (n < 0)
        return Take::Failed;
    if (!numbered) {
        buffer[0] = 0;
        received = static_cast<size_t>(n) + 1;
        return Take::Mine;
    }
    if (!Mine(buffer[0]))
        return Take::Other;
    received = static_cast<size_t>(n);
    return Take::Mine;
}

IoStatus HidrawConnection::Read(uint8_t* buffer, size_t capacity, size_t& received, int timeoutMs,
                                int abortFd) {
    received = 0;
    if (capacity < 2)
        return IoStatus::Failed;
    std::lock_guard reading(m_reading);
    // Kept reports left the kernel's queue earlier, so they go out first to preserve the order.
    // One longer than capacity is cut, and its rest is lost with the pop.
    if (!m_kept.empty()) {
        const std::vector<uint8_t>& kept = m_kept.front();
        received = std::min(capacity, kept.size());
        std::memcpy(buffer, kept.data(), received);
        m_kept.pop_front();
        return IoStatus::Ok;
    }
    const PollCall poll = [kernel = m_file->kernel.get()](pollfd* fds, nfds_t n, int ms) {
        return kernel->Poll(fds, n, ms);
    };
    using Clock = std::chrono::steady_clock;
    const auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
    for (;;) {
        // Worked out anew each round, so a stream of foreign reports cannot stretch the wait: 30
        // ms into a 100 ms time-out, 70 remain.
        int left = timeoutMs;
        if (timeoutMs >= 0)
            left = static_cast<int>(std::max<long long>(
                0, std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now())
                       .count()));
        const WaitResult w = WaitFd(poll, m_file->fd, POLLIN, abortFd, left);
        if (w == WaitResult::Timeout || w == WaitResult::Aborted)
            return IoStatusOf(w);
        // A node that reports an error is asked why: EIO once the device is gone.
        switch (ReadOne(buffer, capacity, received)) {
        case Take::Mine:
            return IoStatus::Ok;
        case Take::Gone:
            return IoStatus::Gone;
        case Take::Failed:
            return IoStatus::Failed;
        case Take::Other: // a report of the interface's other collections
        case Take::Empty:
            // Going round again after a failed wait could spin on a node that keeps reporting an
            // error.
            if (w == WaitResult::Failed)
                return IoStatus::Failed;
            break;
        }
    }
}

void HidrawConnection::KeepQueuedReports() {
    std::unique_lock reading(m_reading, std::try_to_lock);
    if (!reading.owns_lock())
        return; // a read is waiting: it takes the reports as they come
    // The bound ends the loop even if reports arrive as fast as they are taken.
    for (size_t n = 0; n < kHidrawRingSlots; ++n) {
        size_t received = 0;
        const Take t = ReadOne(m_scratch.data(), m_scratch.size(), received);
        if (t == Take::Mine) {
            m_kept.emplace_back(m_scratch.begin(), m_scratch.begin() + received);
            // The 64th entry pushes out the oldest, so at most 63 stay, as many as the kernel's
            // ring holds.
            if (m_kept.size() >= kHidrawRingSlots)
                m_kept.pop_front();
        } else if (t != Take::Other) {
            return;
        }
    }
}

IoStatus HidrawConnection::Write(const uint8_t* report, size_t length, size_t& sent, int timeoutMs,
                                 int abortFd) {
    sent = 0;
    KeepQueuedReports();
    const IoStatus status = m_writer.Write(report, length, timeoutMs, abortFd);
    if (status == IoStatus::Ok)
        sent = length;
    return status;
}

} // namespace kx::hid
