// The device's command worker: one thread that runs the device's exchanges in
// the order they were asked for, so a slow or silent device delays its own
// commands and never the window. Results go back to the UI thread through the
// caller's continuation.
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>

namespace kx::model {

class CommandWorker {
public:
    using Job = std::function<void()>;

    CommandWorker() = default;
    ~CommandWorker() { Stop(); }
    CommandWorker(const CommandWorker&) = delete;
    CommandWorker& operator=(const CommandWorker&) = delete;

    // Queues the job behind every earlier one; the thread starts on first use.
    void Enqueue(Job job);
    // Drops what has not started, lets the running job end, joins. The owner
    // closes the device first when a job may wait on it.
    void Stop();
    // True when no job is queued or running.
    bool Idle() const;
    // Waits (without running the event loop) until idle; false when the time ran out.
    bool WaitIdle(std::chrono::milliseconds timeout) const;
    // True on the worker thread itself.
    bool OnWorker() const { return std::this_thread::get_id() == m_threadId; }

private:
    void Run(std::stop_token stop);

    mutable std::mutex m_mutex;
    std::condition_variable_any m_wake;
    std::deque<Job> m_jobs;
    bool m_running = false; // a job is under way
    std::thread::id m_threadId;
    std::jthread m_thread;
};

} // namespace kx::model
