/*
 * Passes calls from worker threads to a receiver through one deque guarded by a mutex. Enqueue
 * adds an item, notifies the shared condition variable and then runs the wakeup; RunPending takes
 * items from the front, runs them in order and marks them done, which lets a waiting Send return.
 * After Close, new items are dropped and blocked senders are released.
 */
#include "platform/call_queue.h"

namespace kx {

void CallQueue::SetWakeup(std::function<void()> wakeup) {
    std::lock_guard lock(m_mutex);
    m_wakeup = std::move(wakeup);
}

void CallQueue::Enqueue(std::shared_ptr<Item> item) {
    std::function<void()> wakeup;
    {
        std::lock_guard lock(m_mutex);
        if (m_closed)
            return;
        m_items.push_back(std::move(item));
        // Copied under the lock but called after it, so a wakeup that runs the queue at once does
        // not lock m_mutex twice.
        wakeup = m_wakeup;
    }
    m_changed.notify_all();
    if (wakeup)
        wakeup();
}

bool CallQueue::Send(std::function<void()> call, std::stop_token stop) {
    auto item = std::make_shared<Item>();
    item->call = std::move(call);
    Enqueue(item);
    std::unique_lock lock(m_mutex);
    // Testing m_closed also covers an item that Enqueue refused, which nothing would ever mark
    // done.
    m_changed.wait(lock, stop, [&] { return item->done || m_closed; });
    if (!item->done)
        item->abandoned = true; // never run it once its sender has gone
    return item->done;
}

void CallQueue::Post(std::function<void()> call) {
    auto item = std::make_shared<Item>();
    item->call = std::move(call);
    Enqueue(std::move(item));
}

size_t CallQueue::RunPending() {
    size_t ran = 0;
    for (;;) {
        std::shared_ptr<Item> item;
        {
            std::lock_guard lock(m_mutex);
            if (m_items.empty())
                return ran;
            item = std::move(m_items.front());
            m_items.pop_front();
            if (item->abandoned)
                continue;
        }
        // Runs unlocked, so the call may itself Post.
        item->call();
        ++ran;
        {
            std::lock_guard lock(m_mutex);
            item->done = true;
        }
        m_changed.notify_all();
    }
}

size_t CallQueue::WaitAndRunPending(std::chrono::milliseconds timeout) {
    {
        std::unique_lock lock(m_mutex);
        m_changed.wait_for(lock, timeout, [this] { return !m_items.empty() || m_closed; });
    }
    return RunPending();
}

void CallQueue::Close() {
    {
        std::lock_guard lock(m_mutex);
        m_closed = true;
        m_items.clear();
    }
    m_changed.notify_all();
}

} // namespace kx
