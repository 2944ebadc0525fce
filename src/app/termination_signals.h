// SIGTERM, SIGINT and SIGHUP (kill, Ctrl+C, the end of the session) end the
// program through its own shutdown path instead of killing it mid-write. The
// handler only writes the signal's number to a socket pair; the UI thread,
// woken by a notifier on the other end, runs the callback. One instance at a
// time; the previous handlers come back when it goes.
#pragma once

#include <QObject>

#include <array>
#include <csignal>
#include <functional>
#include <memory>

class QSocketNotifier;

namespace kx {

class TerminationSignals : public QObject {
public:
    static constexpr std::array<int, 3> kSignals = {SIGTERM, SIGINT, SIGHUP};

    // `stop` runs on this object's thread, once, for the first signal; later
    // ones find the shutdown under way and change nothing.
    explicit TerminationSignals(std::function<void(int signal)> stop);
    ~TerminationSignals() override;
    TerminationSignals(const TerminationSignals&) = delete;
    TerminationSignals& operator=(const TerminationSignals&) = delete;

    // False when the socket pair or a handler could not be set up; the
    // signals then keep their default action.
    bool Ok() const { return m_ok; }

private:
    void Drain();

    std::function<void(int)> m_stop;
    int m_fds[2] = {-1, -1};
    std::unique_ptr<QSocketNotifier> m_notifier;
    std::array<struct sigaction, kSignals.size()> m_previous{};
    bool m_ok = false;
    bool m_stopping = false;
};

} // namespace kx
