/*
 * Runs a ScreenSampler against a private X server painted in one colour and checks what its thread
 * reports. SolidScreen starts the server and points DISPLAY at it, so it has to exist before the
 * sampler starts. The sampler's callback stores its results in a Received, which the test thread
 * polls under the same mutex. In each test the Received is declared before the sampler and
 * therefore outlives the callback that refers to it.
 */
#include "platform/debug_out.h"
#include "platform/screen/screen_sampler.h"
#include "support/process.h"
#include "support/xvfb.h"

#include <gtest/gtest.h>

#include <mutex>
#include <thread>

namespace kx::audio {
namespace {

using namespace std::chrono_literals;

// What the sampler thread delivered.
struct Received {
    std::mutex mutex;
    std::vector<ScreenColours> passes;
    void Add(const ScreenColours& c) {
        std::lock_guard lock(mutex);
        passes.push_back(c);
    }
    size_t Count() {
        std::lock_guard lock(mutex);
        return passes.size();
    }
    // Compares only the latest pass, so results from before a change of area or colour don't count
    // once a newer one has arrived. The lock is released before each sleep; otherwise Add could
    // hardly get in.
    bool WaitFor(const ScreenColours& want, std::chrono::milliseconds timeout) {
        const auto end = std::chrono::steady_clock::now() + timeout;
        while (std::chrono::steady_clock::now() < end) {
            {
                std::lock_guard lock(mutex);
                if (!passes.empty() && passes.back() == want)
                    return true;
            }
            std::this_thread::sleep_for(10ms);
        }
        return false;
    }
};

// A private X server whose root shows one solid colour.
class SolidScreen {
public:
    SolidScreen(const char* colour, std::vector<std::string> extra = {})
        : m_x("800x600x24", extra) {
        // Without a server m_ok stays false and DISPLAY is left alone; the tests then skip
        // themselves.
        if (m_x.Display().empty())
            return;
        m_ok = test::Run({"/usr/bin/xsetroot", "-solid", colour}, {{"DISPLAY", m_x.Display()}})
                   .exitCode == 0;
        setenv("DISPLAY", m_x.Display().c_str(), 1);
    }
    // The body runs before m_x is destroyed, so DISPLAY stops naming the server before the server
    // goes away.
    ~SolidScreen() { unsetenv("DISPLAY"); }
    bool Ok() const { return m_ok; }

private:
    test::XvfbServer m_x;
    bool m_ok = false;
};

TEST(ScreenSampler, ASolidScreenGivesItsColourWithoutDeviation) {
    // Once with shared memory, once with the plain transfer a server without it needs.
    const std::vector<std::vector<std::string>> servers = {{}, {"-extension", "MIT-SHM"}};
    for (const auto& extra : servers) {
        SolidScreen screen("#336699", extra);
        if (!screen.Ok())
            GTEST_SKIP() << "Xvfb or xsetroot is missing";
        Received got;
        ScreenSampler sampler([&](const ScreenColours& c) { got.Add(c); });
        ASSERT_TRUE(sampler.Start());
        // The transfer method is already settled when Start returns. Only the server started
        // without extra arguments offers the extension.
        EXPECT_EQ(sampler.UsesSharedMemory(), extra.empty());
        EXPECT_TRUE(got.WaitFor({0x33, 0x66, 0x99, 0, 0, 0}, 3s));
        sampler.Stop();
        EXPECT_FALSE(sampler.Running());
    }
}

TEST(ScreenSampler, TinyAndOffScreenAreasAreSafe) {
    SolidScreen screen("#804020");
    if (!screen.Ok())
        GTEST_SKIP() << "Xvfb or xsetroot is missing";
    Received got;
    ScreenSampler sampler([&](const ScreenColours& c) { got.Add(c); });
    sampler.SetArea(5, 5, 1, 1);
    ASSERT_TRUE(sampler.Start());
    EXPECT_TRUE(got.WaitFor({0x80, 0x40, 0x20, 0, 0, 0}, 3s));
    sampler.SetArea(798, 598, 50, 50); // clipped to the 2 x 2 corner
    // Both areas show the same colour, so an older pass would satisfy the wait too. The pause
    // gives a pass over the new area time to become the latest one.
    std::this_thread::sleep_for(100ms);
    EXPECT_TRUE(got.WaitFor({0x80, 0x40, 0x20, 0, 0, 0}, 3s));

    // Nothing of the area is on the screen: no pass has points, nothing is sent,
    // and the thread still sleeps between passes.
    sampler.SetArea(5000, 5000, 10, 10);
    // A pass begun on the old area may still deliver; it has to finish before the count is taken.
    std::this_thread::sleep_for(150ms);
    const size_t before = got.Count();
    std::this_thread::sleep_for(300ms);
    EXPECT_EQ(got.Count(), before);
    EXPECT_TRUE(sampler.Running());
}

TEST(ScreenSampler, PassesAreThrottled) {
    SolidScreen screen("#000000");
    if (!screen.Ok())
        GTEST_SKIP() << "Xvfb or xsetroot is missing";
    Received got;
    ScreenSampler sampler([&](const ScreenColours& c) { got.Add(c); });
    ASSERT_TRUE(sampler.Start());
    std::this_thread::sleep_for(1s);
    sampler.Stop();
    // About 30 a second; far from the thousand an unthrottled loop would make.
    EXPECT_GE(got.Count(), 5u);
    EXPECT_LE(got.Count(), 40u);
}

TEST(ScreenSampler, WithoutADisplayItSaysSoOnceAndStaysOff) {
    unsetenv("DISPLAY");
    std::vector<std::string> lines;
    DebugOut::SetCapture([&](std::string_view l) { lines.emplace_back(l); });
    ScreenSampler sampler([](const ScreenColours&) {});
    EXPECT_FALSE(sampler.Start());
    EXPECT_FALSE(sampler.Start());
    EXPECT_FALSE(sampler.Running());
    // The capture refers to the local vector, so it has to be removed before the test returns.
    DebugOut::SetCapture(nullptr);
    // Two failed starts leave a single line.
    EXPECT_EQ(lines.size(), 1u);
}

} // namespace
} // namespace kx::audio
