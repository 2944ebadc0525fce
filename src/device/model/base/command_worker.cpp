/*
 * Runs queued jobs one at a time on a thread that the first Enqueue starts. One mutex guards the
 * queue, the running flag and the thread handle, and no job runs while it is held.
 */
#include "device/model/base/command_worker.h"

#include "platform/thread_name.h"

namespace kx::model {

void CommandWorker::Enqueue(Job job) {
    {
        std::lock_guard lock(m_mutex);
        m_jobs.push_back(std::move(job));
        if (!m_thread.joinable()) {
            m_thread = std::jthread([this](std::stop_token stop) {
                NameThisThread("kx commands");
                Run(stop);
            });
            m_threadId = m_thread.get_id();
        }
    }
    m_wake.notify_one();
}

void CommandWorker::Stop() {
    std::jthread thread;
    {
        std::lock_guard lock(m_mutex);
        m_jobs.clear();
        // Moved out so the join happens without the lock, which Run needs to finish.
        thread = std::move(m_thread);
    }
    if (!thread.joinable())
        return;
    thread.request_stop();
    m_wake.notify_all();
    thread.join();
    std::lock_guard lock(m_mutex);
    m_threadId = {};
}

bool CommandWorker::Idle() const {
    std::lock_guard lock(m_mutex);
    return m_jobs.empty() && !m_running;
}

bool CommandWorker::WaitIdle(std::chrono::milliseconds timeout) const {
    const auto end = std::chrono::steady_clock::now() + timeout;
    while (!Idle()) {
        if (std::chrono::steady_clock::now() >= end)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return true;
}

void CommandWorker::Run(std::stop_token stop) {
    for (;;) {
        Job job;
        {
            std::unique_lock lock(m_mutex);
            // Cleared under the lock that also takes the next job, so Idle never sees a gap
            // between them.
            m_running = false;
            // This wait returns true while jobs remain, even after a stop request, so Stop empties
            // the queue first.
            if (!m_wake.wait(lock, stop, [this] { return !m_jobs.empty(); }))
                return;
            job = std::move(m_jobs.front());
            m_jobs.pop_front();
            m_running = true;
        }
        job();
    }
}

} // namespace kx::model
