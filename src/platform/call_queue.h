// Hands work from a worker thread to a receiving thread (the UI thread). The
// worker either waits for the call to have run (Send) or does not (Post). A
// waiting Send is released when the worker's stop is requested, so shutdown
// never deadlocks on a receiver that no longer runs the queue.
#pragma once

#include <chrono>
#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <stop_token>

namespace kx {

class CallQueue {
public:
    // Called (from any thread) whenever a call is queued, so the receiver can
    // schedule RunPending on its own thread (e.g. a queued Qt invocation).
    void SetWakeup(std::function<void()> wakeup);

    // True once `call` has run on the receiver; false when `stop` was requested
    // or the queue was closed first (the call is then dropped if not yet run).
    bool Send(std::function<void()> call, std::stop_token stop);
    void Post(std::function<void()> call);

    // Receiver side: runs every queued call, returns how many ran.
    size_t RunPending();
    // For receivers without an event loop: waits up to `timeout` for a call, then runs them.
    size_t WaitAndRunPending(std::chrono::milliseconds timeout);
    // Refuses further calls and drops queued ones; releases every waiting Send.
    void Close();

private:
    struct Item {
        std::function<void()> call;
        bool abandoned = false;
        bool done = false;
    };
    void Enqueue(std::shared_ptr<Item> item);

    std::mutex m_mutex;
    std::condition_variable_any m_changed;
    std::deque<std::shared_ptr<Item>> m_items;
    std::function<void()> m_wakeup;
    bool m_closed = false;
};

} // namespace kx
