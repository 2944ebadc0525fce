// Game light events arriving faster than the device and the disk should be
// written: the latest is applied at most once a period and every caller hears
// the outcome of the write that carried its event or a later one.
#include "app/game_light_queue.h"

#include <QCoreApplication>
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

namespace kx {
namespace {

using namespace std::chrono_literals;
using Event = GameLightQueue::Event;

void RunEventsFor(std::chrono::milliseconds span) {
    const auto end = std::chrono::steady_clock::now() + span;
    while (std::chrono::steady_clock::now() < end) {
        QCoreApplication::processEvents();
        std::this_thread::sleep_for(1ms);
    }
}

struct Recorder {
    std::vector<Event> applied;
    bool outcome = true;
    GameLightQueue queue{[](const Event& e) { return e.mode >= 0; },
                         [this](const Event& e, GameLightQueue::Done done) {
                             applied.push_back(e);
                             done(outcome);
                         },
                         100ms};
};

TEST(GameLightQueue, FloodAppliesTheLatestAtMostOncePerPeriodAndAnswersEveryone) {
    Recorder r;
    std::vector<int> answers;
    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < 2000; ++i) {
        r.queue.Post({0, 0, i}, [&answers](bool ok) { answers.push_back(ok ? 1 : 0); });
        if (i % 100 == 0)
            QCoreApplication::processEvents();
    }
    const auto posted = std::chrono::steady_clock::now() - start;
    RunEventsFor(300ms);
    ASSERT_FALSE(r.applied.empty());
    EXPECT_EQ(r.applied.front().mode, 0) << "the first event goes out at once";
    EXPECT_EQ(r.applied.back().mode, 1999) << "the latest is the one kept";
    EXPECT_LE(static_cast<int>(r.applied.size()), 2 + static_cast<int>(posted / 100ms))
        << "at most one write per period";
    EXPECT_EQ(answers.size(), 2000u);
    EXPECT_TRUE(std::all_of(answers.begin(), answers.end(), [](int a) { return a == 1; }));
}

TEST(GameLightQueue, OutcomesAndRefusals) {
    Recorder r;
    std::vector<bool> answers;
    auto record = [&answers](bool ok) { answers.push_back(ok); };
    r.queue.Post({0, 0, -1}, record); // refused by the check: answered at once, nothing applied
    ASSERT_EQ(answers, std::vector<bool>{false});
    EXPECT_TRUE(r.applied.empty());
    r.outcome = false; // the device or the disk did not take it
    r.queue.Post({0, 0, 3}, record);
    r.queue.Post({0, 0, -5}, record); // a refused event does not displace a waiting one
    r.queue.Post({0, 0, 4}, record);
    RunEventsFor(250ms);
    EXPECT_EQ(answers, (std::vector<bool>{false, false, false, false}));
    ASSERT_EQ(r.applied.size(), 2u);
    EXPECT_EQ(r.applied[1].mode, 4);
    r.outcome = true;
    RunEventsFor(120ms);
    r.queue.Post({1, 2, 7}, record);
    EXPECT_EQ(answers.back(), true) << "after a quiet period the event goes out at once";
}

} // namespace
} // namespace kx
