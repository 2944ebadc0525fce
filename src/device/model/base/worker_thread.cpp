#include "device/model/base/worker_thread.h"

#include "platform/thread_name.h"

namespace kx::model {

bool WorkerThread::Start(Body body, std::string name) {
    if (m_thread.joinable())
        return false;
    m_thread =
        std::jthread([this, body = std::move(body), name = std::move(name)](std::stop_token stop) {
            NameThisThread(name);
            body(stop, *this);
        });
    return true;
}

void WorkerThread::Stop() {
    if (!m_thread.joinable())
        return;
    m_thread.request_stop();
    { std::lock_guard lock(m_mutex); }
    m_wake.notify_all();
    m_thread.join();
    m_thread = std::jthread();
}

bool WorkerThread::Wait(std::stop_token stop, std::chrono::milliseconds duration) {
    return WaitUntil(stop, std::chrono::steady_clock::now() + duration);
}

bool WorkerThread::WaitUntil(std::stop_token stop, std::chrono::steady_clock::time_point until) {
    std::unique_lock lock(m_mutex);
    m_wake.wait_until(lock, stop, until, [this] { return m_woken; });
    m_woken = false;
    return !stop.stop_requested();
}

void WorkerThread::Wake() {
    {
        std::lock_guard lock(m_mutex);
        m_woken = true;
    }
    m_wake.notify_all();
}

} // namespace kx::model
