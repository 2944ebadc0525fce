// The transport shared by threads: live frames against configuration
// traffic, and a device that leaves in the middle of a transfer.
#include "emulated_keyboard.h"

#include "platform/debug_out.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <functional>
#include <future>
#include <thread>

namespace kx {
namespace {

using namespace proto;
using namespace std::chrono_literals;
using emu::DeviceModel;
using emu::MemoryArea;

class ConcurrencyTest : public test::EmulatedKeyboardTest {};

TEST_F(ConcurrencyTest, LiveChunkMeetingABusyTransportIsDropped) {
    auto kb = Emulate(DeviceModel::Keyboard);
    auto t = Connect(kb, kLinkWired);
    // The delay keeps StartConfig waiting for its reply, which leaves time to start the live
    // stream while the transport is taken.
    kb.firmware->SetReplyDelay(300ms);
    auto slow = std::async(std::launch::async, [&] { return t->StartConfig(); });
    // Streaming before the other thread holds the transport would send the frame normally, so the
    // test waits until the exchange has begun.
    while (!t->IsBusy())
        std::this_thread::yield();

    std::vector<std::string> lines;
    DebugOut::SetCapture([&](std::string_view line) { lines.emplace_back(line); });
    // 510 bytes are 9 * 56 + 6, which makes ten chunks and so ten dropped-chunk lines in the count
    // below.
    const std::vector<uint8_t> frame(510, 0x42);
    const int streamed = t->StreamLiveColors(frame.data(), 510);
    // The capture is taken off before the lines are counted, because the slow command may still
    // print from its own thread and would change the vector meanwhile.
    DebugOut::SetCapture(nullptr);

    EXPECT_EQ(streamed, 1) << "a dropped chunk counts as sent";
    EXPECT_EQ(slow.get(), 1);
    // The slow command's own lines may be captured too.
    EXPECT_EQ(std::count(lines.begin(), lines.end(), "放弃灯光数据"), 10) << "all chunks dropped";
    for (const Frame& f : kb.log->Requests())
        EXPECT_NE(f[kOffCommand], kCmdStreamLiveColors);
    // The frame was filled with 0x42, so a single delivered chunk would leave a non-zero byte
    // here.
    const auto shown = kb.core->Area(MemoryArea::Frame);
    EXPECT_TRUE(std::all_of(shown.begin(), shown.end(), [](uint8_t b) { return b == 0; }));
}

TEST_F(ConcurrencyTest, LiveStreamAndConfigurationNeverTakeEachOthersReplies) {
    auto kb = Emulate(DeviceModel::Keyboard);
    auto t = Connect(kb, kLinkWired);
    uint8_t info[kInfoSize];
    ASSERT_EQ(t->ReadDeviceInfo(info), 1);
    const int n = info[kInfoKeyCount];
    // Set before the second thread starts, since the reads in the loop take their length from it:
    // n * 3 bytes of defaults and n LED indexes.
    ASSERT_EQ(t->SetBlockSize(n * 3), 1);
    const auto defaults = kb.core->Area(MemoryArea::KeyDefaults);
    const auto leds = kb.core->Area(MemoryArea::LedIndexes);

    std::atomic<bool> stop{false};
    std::atomic<int> frames{0};
    std::atomic<int> failedFrames{0};
    std::thread stream([&] {
        std::vector<uint8_t> frame(n * 3);
        // The shade wraps from 255 to 0, so only the stop flag ends the loop.
        for (uint8_t shade = 0; !stop; ++shade) {
            std::fill(frame.begin(), frame.end(), shade);
            // The comparison adds 1 for a frame that did not return 1. Dropped chunks count as
            // sent, so being crowded out by configuration traffic is no failure here.
            failedFrames += t->StreamLiveColors(frame.data(), n * 3) != 1;
            ++frames;
        }
    });
    for (int round = 0; round < 40; ++round) {
        // Fresh zeroed buffers in each round keep the data of an earlier round from passing as a
        // new reply.
        uint8_t readInfo[kInfoSize] = {};
        std::vector<uint8_t> readDefaults(n * 3), readLeds(n);
        ASSERT_EQ(t->StartConfig(), 1) << round;
        ASSERT_EQ(t->ReadDeviceInfo(readInfo), 1) << round;
        ASSERT_EQ(t->ReadKeyDefaults(readDefaults.data()), 1) << round;
        ASSERT_EQ(t->ReadLedIndexes(readLeds.data()), 1) << round;
        ASSERT_EQ(t->EndConfig(1), 1) << round;
        EXPECT_TRUE(std::equal(std::begin(info), std::end(info), readInfo)) << round;
        EXPECT_EQ(readDefaults, defaults) << round;
        EXPECT_EQ(readLeds, leds) << round;
    }
    // The flag has to be set before the join, because the streaming thread does not end by itself.
    stop = true;
    stream.join();
    // Without at least one streamed frame, the zero failures below would prove nothing.
    EXPECT_GT(frames.load(), 0);
    EXPECT_EQ(failedFrames.load(), 0) << "no reply was read by the other thread's exchange";
}

// Which lock each command waits for: configuration writes (the shoot data among
// them) for the command lock, colour writes for the light lock only.
TEST_F(ConcurrencyTest, CommandsWaitForTheirOwnLock) {
    auto kb = Emulate(DeviceModel::Keyboard);
    auto t = Connect(kb, kLinkWired);
    const std::vector<uint8_t> data(56, 0x11);
    struct Case {
        const char* what;
        // A reference, because the test has to hold the transport's own mutex and a mutex cannot
        // be copied.
        std::mutex& held;
        std::function<int()> run;
        bool waits;
    };
    const Case cases[] = {
        {"shoot data behind the command lock", t->CommandLock(),
         [&] { return t->WriteShootData(data.data(), 56); }, true},
        {"macro data behind the command lock", t->CommandLock(),
         [&] { return t->WriteMacroData(data.data(), 56); }, true},
        {"colours past the command lock", t->CommandLock(),
         [&] { return t->WriteCustomColors(data.data(), 56, 0, 512); }, false},
        {"colours behind the light lock", t->LightLock(),
         [&] { return t->WriteCustomColors(data.data(), 56, 0, 512); }, true},
        {"shoot data past the light lock", t->LightLock(),
         [&] { return t->WriteShootData(data.data(), 56); }, false},
    };
    for (const Case& c : cases) {
        kb.log->Clear();
        std::unique_lock hold(c.held);
        // The command runs on another thread, since this one already owns the mutex and must not
        // lock it again.
        auto done = std::async(std::launch::async, c.run);
        // A command that should block is watched for 100 ms. One that should pass gets up to 5 s,
        // but the wait ends as soon as it is done, so the long limit costs nothing on success.
        const bool finished = done.wait_for(c.waits ? 100ms : 5s) == std::future_status::ready;
        EXPECT_EQ(finished, !c.waits) << c.what;
        // A waiting command has not sent anything yet. One that passed has sent its 56 bytes as a
        // single request.
        EXPECT_EQ(kb.log->Requests().size(), c.waits ? 0u : 1u) << c.what;
        // Released before get(), which would otherwise wait forever for a command blocked on this
        // mutex.
        hold.unlock();
        EXPECT_EQ(done.get(), 1) << c.what;
    }
}

TEST_F(ConcurrencyTest, DeviceLeavingMidTransferEndsItWithAFailure) {
    auto kb = Emulate(DeviceModel::Keyboard);
    auto t = Connect(kb, kLinkWired);
    kb.firmware->SetDropAfter(2);
    // 300 bytes need six chunks (5 * 56 + 20), so losing the device after two falls well inside
    // the transfer.
    const std::vector<uint8_t> macro(300, 0x5A);
    const int result = t->WriteMacroData(macro.data(), 300);
    // Either value is accepted. Both differ from the 1 of success and from the codes for a
    // refusing status byte.
    EXPECT_TRUE(result == -1 || result == 0) << result;
    EXPECT_FALSE(kb.device->Present());
    const auto memory = kb.core->Area(MemoryArea::Macro);
    EXPECT_EQ(std::count(memory.begin(), memory.end(), 0x5A), 2 * 56) << "two chunks arrived";
}

} // namespace
} // namespace kx
