// Game light events from other programs, applied at most once a period: a
// flood of events costs one device and file write of the latest per period,
// and every caller hears the outcome of the write that carried its event or
// a later one.
#pragma once

#include <QTimer>
#include <chrono>
#include <functional>
#include <optional>
#include <vector>

namespace kx {

class GameLightQueue {
public:
    struct Event {
        int event = 0, kind = 0, mode = 0;
    };
    using Check = std::function<bool(const Event&)>; // may the event be applied at all
    using Done = std::function<void(bool ok)>;
    using Apply = std::function<void(const Event&, Done)>; // applies it; tells its outcome
    static constexpr std::chrono::milliseconds kPeriod{100};

    GameLightQueue(Check check, Apply apply, std::chrono::milliseconds period = kPeriod);

    // An event that fails the check is answered false at once and replaces
    // nothing; otherwise it is applied now or at the end of the period.
    void Post(const Event& event, Done done);
    int Applied() const { return m_applied; }

private:
    void Flush();

    Check m_check;
    Apply m_apply;
    std::chrono::milliseconds m_period;
    QTimer m_timer;
    std::optional<Event> m_latest;
    std::vector<Done> m_waiting;
    std::chrono::steady_clock::time_point m_lastApply{};
    int m_applied = 0;
};

} // namespace kx
