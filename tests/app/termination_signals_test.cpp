// The termination signals reach the UI thread's callback through the socket
// pair, once; an ignored signal stays ignored and the old handlers come back.
#include "app/termination_signals.h"

#include <QCoreApplication>
#include <gtest/gtest.h>

#include <chrono>
#include <thread>
#include <vector>

namespace kx {
namespace {

void Pump(int ms) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    while (std::chrono::steady_clock::now() < end) {
        QCoreApplication::processEvents();
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
}

sighandler_t Disposition(int signal) {
    struct sigaction now {};
    sigaction(signal, nullptr, &now);
    return now.sa_handler;
}

TEST(TerminationSignals, FirstSignalRunsTheCallbackOnceOnThisThread) {
    for (const int signal : TerminationSignals::kSignals) {
        SCOPED_TRACE(strsignal(signal));
        const sighandler_t before = Disposition(signal);
        std::vector<int> heard;
        std::thread::id ranOn;
        {
            TerminationSignals watch([&](int s) {
                heard.push_back(s);
                ranOn = std::this_thread::get_id();
            });
            ASSERT_TRUE(watch.Ok());
            // From another thread, as a signal may land on any of them.
            std::thread([signal] { kill(getpid(), signal); }).join();
            EXPECT_TRUE(heard.empty()) << "not inside the handler";
            Pump(100);
            EXPECT_EQ(heard, std::vector<int>{signal});
            EXPECT_EQ(ranOn, std::this_thread::get_id());
            // Shutdown is under way: more signals change nothing.
            raise(SIGTERM);
            raise(signal);
            Pump(50);
            EXPECT_EQ(heard, std::vector<int>{signal});
        }
        EXPECT_EQ(Disposition(signal), before) << "the old handler is back";
    }
}

TEST(TerminationSignals, AnIgnoredSignalStaysIgnored) {
    const sighandler_t before = signal(SIGHUP, SIG_IGN);
    std::vector<int> heard;
    {
        TerminationSignals watch([&](int s) { heard.push_back(s); });
        ASSERT_TRUE(watch.Ok());
        EXPECT_EQ(Disposition(SIGHUP), SIG_IGN);
        raise(SIGHUP);
        Pump(50);
        EXPECT_TRUE(heard.empty());
        raise(SIGINT);
        Pump(100);
        EXPECT_EQ(heard, std::vector<int>{SIGINT});
    }
    signal(SIGHUP, before);
}

TEST(TerminationSignals, OneAtATime) {
    TerminationSignals first([](int) {});
    TerminationSignals second([](int) {});
    EXPECT_TRUE(first.Ok());
    EXPECT_FALSE(second.Ok());
}

} // namespace
} // namespace kx
