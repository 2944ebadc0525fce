// A device worker thread that stops cooperatively: its loop waits on the stop
// request instead of sleeping, so Stop() returns within one pass.
#pragma once

#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <stop_token>
#include <string>
#include <thread>

namespace kx::model {

class WorkerThread {
public:
    using Body = std::function<void(std::stop_token stop, WorkerThread& self)>;

    WorkerThread() = default;
    ~WorkerThread() { Stop(); }
    WorkerThread(const WorkerThread&) = delete;
    WorkerThread& operator=(const WorkerThread&) = delete;

    // Starts the body unless it runs already; false when it did. The name is
    // what the system shows for the thread.
    bool Start(Body body, std::string name = "kx worker");
    // Requests the stop, wakes a waiting pass, joins. A body blocked elsewhere
    // must be released by its owner first (e.g. by closing its device).
    void Stop();
    bool Running() const { return m_thread.joinable(); }

    // Waits up to `duration`, or until woken; false when the stop was requested.
    bool Wait(std::stop_token stop, std::chrono::milliseconds duration);
    bool WaitUntil(std::stop_token stop, std::chrono::steady_clock::time_point until);
    // Ends the current wait early (or the next one, when none is under way).
    void Wake();

private:
    std::mutex m_mutex;
    std::condition_variable_any m_wake;
    bool m_woken = false;
    std::jthread m_thread;
};

} // namespace kx::model
