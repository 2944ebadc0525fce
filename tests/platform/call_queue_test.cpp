/*
 * Checks how calls from other threads reach the thread that drains the queue. Post only queues a
 * call, while Send also waits until it has run and returns false if a stop or a closed queue
 * prevents that. Nothing runs until the receiver calls RunPending or WaitAndRunPending, which
 * return how many calls they ran.
 */
#include "platform/call_queue.h"

#include <gtest/gtest.h>

#include <atomic>
#include <future>
#include <thread>

namespace kx {
namespace {

using namespace std::chrono_literals;

TEST(CallQueue, SendRunsOnTheReceiverAndWaitsForIt) {
    CallQueue queue;
    std::thread::id ranOn;
    std::stop_source stop;
    auto sender = std::async(std::launch::async, [&] {
        return queue.Send([&] { ranOn = std::this_thread::get_id(); }, stop.get_token());
    });
    EXPECT_EQ(sender.wait_for(50ms), std::future_status::timeout) << "nobody ran it yet";
    // Draining happens on the test's own thread, which is why ranOn must match it.
    while (queue.WaitAndRunPending(10ms) == 0) {
    }
    EXPECT_TRUE(sender.get());
    EXPECT_EQ(ranOn, std::this_thread::get_id());
}

TEST(CallQueue, StopReleasesSendAndTheCallNeverRunsLater) {
    CallQueue queue;
    std::stop_source stop;
    std::atomic<bool> ran{false};
    auto sender = std::async(std::launch::async,
                             [&] { return queue.Send([&] { ran = true; }, stop.get_token()); });
    std::this_thread::sleep_for(20ms);
    stop.request_stop();
    ASSERT_EQ(sender.wait_for(1s), std::future_status::ready);
    EXPECT_FALSE(sender.get());
    // The call refers to locals of the sender, so a Send that gave up has to take its call back.
    EXPECT_EQ(queue.RunPending(), 0u);
    EXPECT_FALSE(ran);
}

TEST(CallQueue, CloseDropsQueuedCallsAndRefusesNewOnes) {
    CallQueue queue;
    int wakeups = 0;
    queue.SetWakeup([&] { ++wakeups; });
    int ran = 0;
    queue.Post([&] { ++ran; });
    EXPECT_EQ(wakeups, 1);
    queue.Close();
    queue.Post([&] { ++ran; });
    // A default token can never be stopped, so only the closed queue can make this return.
    EXPECT_FALSE(queue.Send([&] { ++ran; }, std::stop_token()));
    EXPECT_EQ(queue.RunPending(), 0u);
    EXPECT_EQ(ran, 0);
}

TEST(CallQueue, CallsRunInTheOrderQueued) {
    CallQueue queue;
    std::vector<int> order;
    for (int i = 0; i < 5; ++i)
        queue.Post([&order, i] { order.push_back(i); });
    EXPECT_EQ(queue.RunPending(), 5u);
    EXPECT_EQ(order, (std::vector<int>{0, 1, 2, 3, 4}));
}

} // namespace
} // namespace kx
