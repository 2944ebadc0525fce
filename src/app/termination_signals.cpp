#include "app/termination_signals.h"

#include <QSocketNotifier>

#include <atomic>
#include <cerrno>
#include <sys/socket.h>
#include <unistd.h>

namespace kx {
namespace {

// The writing end of the pair, for the handler; -1 while none is installed.
std::atomic<int> g_writeFd{-1};
static_assert(std::atomic<int>::is_always_lock_free, "read from a signal handler");

extern "C" void OnTerminationSignal(int signal) {
    const int saved = errno;
    const int fd = g_writeFd.load();
    const auto byte = static_cast<unsigned char>(signal);
    // Non-blocking: when the pair is full a wake-up is already waiting.
    if (fd >= 0)
        (void)!write(fd, &byte, 1);
    errno = saved;
}

} // namespace

TerminationSignals::TerminationSignals(std::function<void(int)> stop) : m_stop(std::move(stop)) {
    if (g_writeFd.load() >= 0 ||
        socketpair(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0, m_fds) != 0)
        return;
    g_writeFd = m_fds[1];
    m_notifier = std::make_unique<QSocketNotifier>(m_fds[0], QSocketNotifier::Read);
    connect(m_notifier.get(), &QSocketNotifier::activated, this, [this] { Drain(); });
    struct sigaction action {};
    action.sa_handler = OnTerminationSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART; // the program's own blocking calls go on undisturbed
    m_ok = true;
    for (std::size_t i = 0; i < kSignals.size(); ++i) {
        if (sigaction(kSignals[i], &action, &m_previous[i]) != 0) {
            m_ok = false;
            continue;
        }
        // A signal the caller chose to ignore (nohup, a background job) stays ignored.
        if (m_previous[i].sa_handler == SIG_IGN)
            sigaction(kSignals[i], &m_previous[i], nullptr);
    }
}

TerminationSignals::~TerminationSignals() {
    if (m_fds[0] < 0)
        return;
    for (std::size_t i = 0; i < kSignals.size(); ++i)
        sigaction(kSignals[i], &m_previous[i], nullptr);
    g_writeFd = -1;
    m_notifier.reset();
    close(m_fds[0]);
    close(m_fds[1]);
}

void TerminationSignals::Drain() {
    unsigned char bytes[16];
    ssize_t n = 0;
    int first = 0;
    while ((n = read(m_fds[0], bytes, sizeof bytes)) > 0)
        if (first == 0)
            first = bytes[0];
    if (first == 0 || m_stopping)
        return;
    m_stopping = true;
    if (m_stop)
        m_stop(first);
}

} // namespace kx
