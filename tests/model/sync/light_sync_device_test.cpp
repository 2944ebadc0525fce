// The light synchronisation over device pages: a step reaches every light of
// the devices that take part (transport open and synchronised) and no other,
// and its thread steps on its own and tells when a device leaves.
#include "device/model/base/corvanta_usb_device.h"
#include "device/model/sync/light_sync.h"

#include <QCoreApplication>
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

namespace kx::model {
namespace {

bool WaitFor(const std::function<bool()>& done, int ms = 5000) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    while (!done()) {
        if (std::chrono::steady_clock::now() > end)
            return false;
        QCoreApplication::processEvents();
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return true;
}

class LightSyncDeviceTest : public ::testing::Test {
protected:
    LightSyncDeviceTest() {
        // One page per family: type, lights.
        const std::pair<std::uint32_t, int> pages[kPageCount] = {
            {kTypeMouse, 15}, {kTypeKeyboard, 170}, {kTypeMousePad, 15}, {kTypeHeadset, 13}};
        for (int p = 0; p < kPageCount; ++p) {
            auto& d = m_devices[static_cast<std::size_t>(p)];
            d.SetDeviceType(pages[p].first);
            d.SetLightCount(pages[p].second);
            d.SetSoftwareLightControl(false); // nothing to send to: no device behind them
            m_lists[static_cast<std::size_t>(p)] = {&d};
        }
        m_sync.SetDevices(m_lists);
        LightSetting light;
        light.mode = 18; // the keyboard's static
        light.brightness = 2;
        light.red = 40, light.green = 50, light.blue = 60;
        EXPECT_TRUE(m_sync.TakeSetting(kTypeKeyboard, light));
    }
    CCorvantaUSBDevice& Page(int page) { return m_devices[static_cast<std::size_t>(page)]; }
    void TakePart(int page, bool open, bool synchronised) {
        Page(page).CommandTransport().SetOpen(open);
        Page(page).CommandTransport().SetSynchronised(synchronised);
    }
    bool AllLightsShow(int page, const PerKeyColor& c) {
        for (int i = 0; i < Page(page).GetLightCount(); ++i)
            if (Page(page).GetPreviewColor(i) != c)
                return false;
        return true;
    }

    std::array<CCorvantaUSBDevice, kPageCount> m_devices;
    LightSync::DeviceLists m_lists;
    LightSync m_sync;
};

TEST_F(LightSyncDeviceTest, AStepReachesEveryLightOfTheDevicesTakingPartOnly) {
    TakePart(kPageMouse, true, true);
    TakePart(kPageKeyboard, true, true);
    TakePart(kPageMousePad, false, true); // gone: its transport is closed
    TakePart(kPageHeadset, true, false);  // left the synchronisation
    const std::vector<CCorvantaUSBDevice*> order = {&Page(kPageMouse), &Page(kPageKeyboard)};
    EXPECT_EQ(m_sync.TakingPart(), order);

    const std::optional<PerKeyColor> color = m_sync.RunStep(1000);
    ASSERT_TRUE(color);
    EXPECT_EQ(*color, (PerKeyColor{40, 50, 60, 135}));
    EXPECT_TRUE(AllLightsShow(kPageMouse, *color));
    EXPECT_TRUE(AllLightsShow(kPageKeyboard, *color));
    EXPECT_TRUE(AllLightsShow(kPageMousePad, {}));
    EXPECT_TRUE(AllLightsShow(kPageHeadset, {}));
}

TEST_F(LightSyncDeviceTest, TheWriteOrderIsMicePadsHeadsetsKeyboards) {
    for (int p = 0; p < kPageCount; ++p)
        TakePart(p, true, true);
    const std::vector<CCorvantaUSBDevice*> order = {&Page(kPageMouse), &Page(kPageMousePad),
                                                    &Page(kPageHeadset), &Page(kPageKeyboard)};
    EXPECT_EQ(m_sync.TakingPart(), order);
    TakePart(kPageMouse, false, false);
    TakePart(kPageKeyboard, false, false);
    TakePart(kPageMousePad, true, false);
    EXPECT_EQ(m_sync.TakingPart(), std::vector<CCorvantaUSBDevice*>{&Page(kPageHeadset)});
}

// A still effect is written and sent once, then only now and then.
TEST_F(LightSyncDeviceTest, ARepeatedColourIsNotWrittenAgainUntilTheRefresh) {
    TakePart(kPageMouse, true, true);
    const PerKeyColor color = *m_sync.RunStep(0);
    const PerKeyColor other{1, 2, 3, 4};
    Page(kPageMouse).SetPreviewColor(0, other);
    for (int i = 1; i < LightSync::kRepeatRefresh; ++i)
        EXPECT_EQ(m_sync.RunStep(0), color);
    EXPECT_EQ(Page(kPageMouse).GetPreviewColor(0), other) << "the repeats wrote nothing";
    m_sync.RunStep(0);
    EXPECT_TRUE(AllLightsShow(kPageMouse, color)) << "the refresh writes it again";

    // A device joining, or the setting taken again, is shown at once.
    Page(kPageMouse).SetPreviewColor(0, other);
    TakePart(kPageHeadset, true, true);
    m_sync.RunStep(0);
    EXPECT_TRUE(AllLightsShow(kPageMouse, color));
    EXPECT_TRUE(AllLightsShow(kPageHeadset, color));
    Page(kPageHeadset).SetPreviewColor(3, other);
    LightSetting same;
    same.mode = 18;
    same.brightness = 2;
    same.red = 40, same.green = 50, same.blue = 60;
    ASSERT_TRUE(m_sync.TakeSetting(kTypeKeyboard, same));
    m_sync.RunStep(0);
    EXPECT_TRUE(AllLightsShow(kPageHeadset, color));
}

TEST_F(LightSyncDeviceTest, ThreadStepsWhileDevicesTakePartAndTellsWhoLeaves) {
    std::atomic<int> changes{0};
    m_sync.SetTakingPartChanged([&changes] { ++changes; });
    m_sync.Start();
    ASSERT_TRUE(m_sync.Running());
    LightSetting light;
    light.mode = 2; // the keyboard's spectrum, speed 4: a step per 16 ms
    light.speed = 4;
    light.brightness = 4;
    ASSERT_TRUE(m_sync.TakeSetting(kTypeKeyboard, light));
    TakePart(kPageMouse, true, true);
    TakePart(kPageMousePad, true, true);
    m_sync.Wake();
    ASSERT_TRUE(WaitFor([&] { return changes.load() >= 1; }));
    ASSERT_TRUE(WaitFor([&] { return m_sync.Setting().spectrumPosition >= 5; }))
        << "the thread runs the steps";
    // Both pages show the same hue after a step.
    const PerKeyColor shown = Page(kPageMouse).GetPreviewColor(0);
    EXPECT_EQ(shown.alpha, 255);
    TakePart(kPageMouse, true, false);
    ASSERT_TRUE(WaitFor([&] { return changes.load() >= 2; })) << "the mouse left";
    m_sync.Stop();
    EXPECT_FALSE(m_sync.Running());
    const std::uint8_t stopped = m_sync.Setting().spectrumPosition;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_EQ(m_sync.Setting().spectrumPosition, stopped) << "no step after the stop";
    const PerKeyColor last = Page(kPageMousePad).GetPreviewColor(14);
    const Rgb hue = WheelColor(stopped);
    EXPECT_EQ(last, (PerKeyColor{hue.red, hue.green, hue.blue, 255}));
}

} // namespace
} // namespace kx::model
