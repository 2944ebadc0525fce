/*
 * Limits how often events are applied by keeping just the latest one along with the callbacks of
 * all that wait for it. Post flushes directly when the period has passed and otherwise leaves it
 * to the single-shot timer.
 */
#include "app/game_light_queue.h"

namespace kx {

GameLightQueue::GameLightQueue(Check check, Apply apply, std::chrono::milliseconds period)
    : m_check(std::move(check)), m_apply(std::move(apply)), m_period(period) {
    m_timer.setSingleShot(true);
    QObject::connect(&m_timer, &QTimer::timeout, [this] { Flush(); });
}

void GameLightQueue::Post(const Event& event, Done done) {
    if (!m_check(event)) {
        if (done)
            done(false);
        return;
    }
    // Stored before the timer test, so a timer already running picks up this event.
    m_latest = event;
    if (done)
        m_waiting.push_back(std::move(done));
    if (m_timer.isActive())
        return;
    const auto due = m_lastApply + m_period;
    const auto now = std::chrono::steady_clock::now();
    if (now >= due) {
        Flush();
        return;
    }
    // Rounded up so the timer is not set short: 69.6 ms left becomes 70.
    m_timer.start(std::chrono::ceil<std::chrono::milliseconds>(due - now));
}

void GameLightQueue::Flush() {
    if (!m_latest)
        return;
    // Emptied before any callback runs, so a Post made from one starts a new batch.
    const Event event = *std::exchange(m_latest, std::nullopt);
    std::vector<Done> waiting = std::exchange(m_waiting, {});
    m_lastApply = std::chrono::steady_clock::now();
    ++m_applied;
    auto answer = [waiting = std::move(waiting)](bool ok) {
        for (const Done& done : waiting)
            done(ok);
    };
    // The device may have gone since the event was checked.
    if (!m_check(event))
        return answer(false);
    m_apply(event, std::move(answer));
}

} // namespace kx
