/*
 * Runs the blocking write on a worker thread while the caller waits on an eventfd, so that a
 * time-out or abort takes effect even when the kernel does not return. The caller leaves a job in
 * the shared state, and the thread takes it, writes it unlocked, stores the result and signals.
 * One mutex guards the job and its flags, and `busy` admits one job at a time. Both sides own the
 * state, so it outlives the writer if the thread is still in the kernel.
 */
#include "platform/hid/hidraw_writer.h"
#include "platform/thread_name.h"

#include "platform/hid/fd_wait.h"

#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <sys/eventfd.h>
#include <unistd.h>
#include <vector>

namespace kx::hid {

struct HidrawWriter::State {
    explicit State(std::shared_ptr<HidrawFile> f)
        : file(std::move(f)), doneFd(eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK)) {}
    ~State() {
        if (doneFd >= 0)
            close(doneFd);
    }
    // One read resets the eventfd's counter to zero. The descriptor is non-blocking, so draining
    // it with no signal pending returns at once.
    void DrainDone() {
        uint64_t count = 0;
        (void)!read(doneFd, &count, sizeof count);
    }

    const std::shared_ptr<HidrawFile> file;
    const int doneFd; // readable once a write has left the kernel
    std::mutex mutex;
    std::condition_variable wake;
    std::vector<uint8_t> job;
    bool queued = false; // the job waits for the thread
    bool busy = false;   // queued, or in the kernel
    bool stop = false;
    uint64_t started = 0;
    uint64_t finished = 0;
    ssize_t result = 0;
};

namespace {

// A short count is a failure too: 63 bytes taken of a 64-byte report gives Failed.
IoStatus StatusOfWrite(ssize_t n, size_t length) {
    if (n == static_cast<ssize_t>(length))
        return IoStatus::Ok;
    if (n == -ENODEV || n == -EIO)
        return IoStatus::Gone;
    return IoStatus::Failed;
}

} // namespace

HidrawWriter::HidrawWriter(std::shared_ptr<HidrawFile> file)
    : m_state(std::make_shared<State>(std::move(file))) {}

HidrawWriter::~HidrawWriter() {
    if (!m_thread.joinable())
        return;
    bool inKernel;
    {
        std::lock_guard lock(m_state->mutex);
        m_state->stop = true;
        m_state->queued = false;
        // Read under the lock that sets `stop`: when false, the thread is outside the kernel and
        // will see `stop`, so a join is brief.
        inKernel = m_state->busy;
    }
    m_state->wake.notify_one();
    // The thread owns what it still uses; it ends when the kernel lets go.
    if (inKernel)
        m_thread.detach();
    else
        m_thread.join();
}

void HidrawWriter::Run(std::shared_ptr<State> s) {
    NameThisThread("kx hid writer");
    std::unique_lock lock(s->mutex);
    for (;;) {
        s->wake.wait(lock, [&] { return s->queued || s->stop; });
        if (s->stop)
            return;
        s->queued = false;
        const std::vector<uint8_t> job = std::move(s->job);
        // Holding the lock through the system call would make the caller's time-out and the
        // destructor wait for the driver.
        lock.unlock();
        const ssize_t n = s->file->kernel->Write(s->file->fd, job.data(), job.size());
        lock.lock();
        s->result = n;
        ++s->finished;
        s->busy = false;
        const uint64_t one = 1;
        (void)!write(s->doneFd, &one, sizeof one);
    }
}

IoStatus HidrawWriter::Write(const uint8_t* report, size_t length, int timeoutMs, int abortFd) {
    State& s = *m_state;
    if (s.doneFd < 0)
        return IoStatus::Failed;
    using Clock = std::chrono::steady_clock;
    // One deadline covers both waits below: of 1000 ms, 300 spent on an earlier write leave 700
    // for this one. A negative time-out never reads it.
    const auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
    const auto left = [&] {
        if (timeoutMs < 0)
            return kInfiniteTimeout;
        const auto ms =
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
        return ms > 0 ? static_cast<int>(ms) : 0;
    };
    uint64_t ticket = 0;
    for (;;) {
        {
            std::lock_guard lock(s.mutex);
            if (!s.busy) {
                s.DrainDone();
                s.job.assign(report, report + length);
                s.queued = s.busy = true;
                ticket = ++s.started;
                break;
            }
        }
        if (const WaitResult w = WaitFd(s.doneFd, POLLIN, abortFd, left()); w != WaitResult::Ready)
            return IoStatusOf(w);
        // Drained before `busy` is looked at again; the other order could swallow the signal of a
        // write ending in between.
        s.DrainDone();
    }
    if (!m_thread.joinable())
        m_thread = std::thread(Run, m_state);
    // No wake-up is lost if the thread is not waiting yet, since it tests `queued` before it
    // sleeps.
    s.wake.notify_one();
    for (;;) {
        const WaitResult w = WaitFd(s.doneFd, POLLIN, abortFd, left());
        std::lock_guard lock(s.mutex);
        if (s.finished >= ticket)
            return StatusOfWrite(s.result, length);
        if (w != WaitResult::Ready) {
            if (s.queued) { // never started: it must not reach the device later
                s.queued = s.busy = false;
            }
            return IoStatusOf(w);
        }
        s.DrainDone();
    }
}

} // namespace kx::hid
