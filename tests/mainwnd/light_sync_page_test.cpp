// The light synchronisation in the main window with all four emulated
// devices: "deng_same_mode" imposes the selected device's effect on every
// open device (its mode, panel, profile and onboard record), each step
// reaches every device's own output in the same colour, the selector marks
// follow who takes part, and a device's own light change takes it out.
#include "main_wnd_fixture.h"

#include "device/model/base/preview_effects.h"
#include "device/model/headset/corvanta_di6533_device.h"
#include "device/model/mouse/corvanta_mouse_device.h"
#include "device/model/mousepad/corvanta_mouse_pad_device.h"
#include "device/model/sync/light_sync.h"
#include "device/protocol/headset_defs.h"
#include "firmware/headset/headset_model.h"
#include "panels/light_control_ui.h"
#include "profile/json_helpers.h"

namespace kx::test {
namespace {

using emu::DeviceModel;
using model::CCorvantaUSBDevice;

// A page number names a device on both sides: it finds the window's entry and it is the key of
// m_devices.
constexpr int kPages[] = {kPageKeyboard, kPageMouse, kPageMousePad, kPageHeadset};

// Checks compare two sides of each device: what the application holds (Device, EntryOf, the
// panels) and what the emulated hardware received (m_devices). The sides meet only after queued
// commands have run, so the helpers that change something end with SettleAll.
class LightSyncPageTest : public MainWndTest {
protected:
    LightSyncPageTest() {
        m_devices[kPageKeyboard] = Emulate(DeviceModel::Keyboard);
        m_devices[kPageMouse] = Emulate(DeviceModel::Mouse);
        m_devices[kPageMousePad] = Emulate(DeviceModel::MousePad);
        m_devices[kPageHeadset] = Emulate(DeviceModel::Headset);
        // EXPECT and not ASSERT, because a fatal assertion returns from its function and does not
        // compile in a constructor. After a timeout the setup therefore goes on to Select.
        EXPECT_TRUE(WaitUntil(
            [this] {
                for (int page : kPages)
                    if (!Connected(page))
                        return false;
                return true;
            },
            15000));
        Select(kPageKeyboard);
    }
    // Null when the page has no entry. SettleAll, Synchronised and the test bodies dereference the
    // result unchecked, so they need the page's device to be present.
    CCorvantaUSBDevice* Device(int page) const {
        panels::CDeviceOptionUI* e = EntryOf(page);
        return e ? e->GetDevice() : nullptr;
    }
    panels::CDeviceOptionUI* EntryOf(int page) const {
        return m_wnd->Entry(m_wnd->EntryOfPage(page));
    }
    // True once the device is open, shown, has no command waiting and runs its preview. A device
    // found by Device implies a non-null entry, which is why the null test must stay first in the
    // condition.
    bool Connected(int page) const {
        CCorvantaUSBDevice* d = Device(page);
        if (!d || !EntryOf(page)->IsShown() || !d->CommandTransport().IsOpen() ||
            d->CommandsPending())
            return false;
        // The keyboard also needs its key slots, as tests read the LED map and the preview colour
        // at position 0.
        if (auto* kb = dynamic_cast<model::CCorvantaKeyboardDevice*>(d))
            return kb->PreviewRunning() && kb->KeySlotCount() > 0;
        if (auto* mouse = dynamic_cast<model::CCorvantaMouseDevice*>(d))
            return mouse->PreviewRunning();
        // The headset has no branch of its own and ends up here too. The constructor's wait can
        // succeed only if the headset's class derives from the pad's, otherwise the cast yields
        // null and the page never counts as connected.
        auto* pad = dynamic_cast<model::CCorvantaMousePadDevice*>(d);
        return pad && pad->PreviewRunning();
    }
    // Synchronising takes its effect from the selected device, so a test selects the source page
    // first. The constructor leaves the keyboard selected.
    void Select(int page) {
        m_wnd->ShowEntry(m_wnd->EntryOfPage(page), true, true);
        ASSERT_EQ(m_wnd->SelectedDevice(), Device(page));
    }
    // Waits for the command queues only. Live frames go out on each device's push timer, so a test
    // that follows changing colours has to wait for those separately.
    void SettleAll() {
        for (int page : kPages)
            EXPECT_TRUE(Device(page)->WaitForCommands()) << page;
    }
    // Gives the selected device a light setting as the lighting panel would.
    void SetLight(int page, LightSetting light) {
        // The order runs from the device's record to its profile and then to the hardware. The
        // panel is set by hand at the end because no control was operated that would have left it
        // showing these values.
        CCorvantaUSBDevice* d = Device(page);
        d->SetLightSettingRecord(light);
        d->SaveProfile();
        d->ApplyLightSettings();
        m_wnd->LightPanelOf(d)->SetLightInfo(light);
        SettleAll();
    }
    // Pages share control names such as "deng_same_mode", so the search is confined to the page of
    // the given device.
    ui::CControlUI* Control(int page, const char* name) const {
        return m_wnd->GetPaintManager().FindSubControlByName(Device(page),
                                                             QString::fromLatin1(name));
    }
    // Sends the notification straight to the control without a mouse event. Nothing here looks at
    // whether the control is visible or enabled, so tests that care check visibility themselves.
    void Click(int page, const char* name) {
        ui::CControlUI* c = Control(page, name);
        ASSERT_NE(c, nullptr) << name;
        m_wnd->GetPaintManager().SendNotify(c, QStringLiteral("click"));
        SettleAll();
    }
    // The flag on the device's own transport. The entry's mark is a separate state that can change
    // later, hence the waits on EntryOf(page)->IsSynchronised() after a device leaves.
    bool Synchronised(int page) const { return Device(page)->CommandTransport().IsSynchronised(); }
    // The mode index the onboard record of the device holds (its current profile's).
    int StoredModeValue(int page) const {
        const std::vector<std::uint8_t> area =
            m_devices.at(page).core->Area(emu::MemoryArea::Profile);
        // The pad and the headset hold several records, and byte 0 gives the index of the current
        // one. With index 2 the mode is read at 2 * kRecordStride + 1; the keyboard and the mouse
        // are read at byte 1.
        const std::size_t base =
            page == kPageMousePad || page == kPageHeadset ? area[0] * proto::pad::kRecordStride : 0;
        return area[base + 1];
    }
    // Translates a mode number, which is an index into the device's name list, into the value its
    // record stores. The mask matches the single byte StoredModeValue reads. An unknown mode gives
    // -1, which no stored byte (0 to 255) can equal, so a failed lookup fails the comparison.
    int ModeValue(int page, std::uint8_t mode) const {
        const LightNameLists* names = nullptr;
        if (auto* kb = dynamic_cast<model::CCorvantaKeyboardDevice*>(Device(page)))
            names = &kb->LightNames();
        else if (auto* mouse = dynamic_cast<model::CCorvantaMouseDevice*>(Device(page)))
            names = &mouse->LightNames();
        else if (auto* pad = dynamic_cast<model::CCorvantaMousePadDevice*>(Device(page)))
            names = &pad->LightNames();
        return names && mode < names->modes.size() ? names->modes[mode].value & 0xFF : -1;
    }
    // What each device shows of one colour: the first light's bytes of its
    // live frame (the keyboard's at the LED of position 0), the headset's
    // first lamp's levels.
    std::array<std::uint8_t, 3> Shown(int page) const {
        if (page == kPageHeadset) {
            auto* hs = dynamic_cast<emu::HeadsetFirmware*>(m_devices.at(page).firmware);
            const auto levels = hs->LampLevels();
            return {levels[0][0], levels[0][1], levels[0][2]};
        }
        const std::vector<std::uint8_t> frame =
            m_devices.at(page).core->Area(emu::MemoryArea::Frame);
        std::size_t at = 0;
        // A frame has three bytes per LED, in red, green, blue order. If position 0 were wired to
        // LED 5, its colour would be at bytes 15 to 17.
        if (page == kPageKeyboard)
            at = 3u * Keyboard()->Maps().ledOf[0];
        return {frame[at], frame[at + 1], frame[at + 2]};
    }
    // The colour's alpha carries the brightness and is scaled into each channel before it is sent.
    // The headset's levels are then capped, not rescaled: two channels above kLampLevelMax both
    // show as kLampLevelMax.
    static std::array<std::uint8_t, 3> Expected(int page, const PerKeyColor& c) {
        auto level = [&](std::uint8_t v) {
            const std::uint8_t s = model::Scaled(v, c.alpha);
            return page == kPageHeadset ? std::min(s, proto::hs::kLampLevelMax) : s;
        };
        return {level(c.red), level(c.green), level(c.blue)};
    }
    // Red, green and blue all differ, so channels swapped on the way to a device would show up in
    // the comparisons.
    static LightSetting Light(std::uint8_t mode) {
        LightSetting l;
        l.mode = mode;
        l.brightness = 3;
        l.speed = 4;
        l.direction = 1;
        l.red = 200;
        l.green = 40;
        l.blue = 120;
        return l;
    }

    // The const helpers use at(), which throws for a page without a device, where operator[] would
    // insert an empty one.
    std::map<int, EmulatedDevice> m_devices;
};

TEST_F(LightSyncPageTest, KeyboardStaticTurnsEveryDeviceStaticInItsColour) {
    SetLight(kPageKeyboard, Light(18));
    ASSERT_TRUE(Control(kPageKeyboard, "deng_same_mode")->IsVisible())
        << "offered with four devices connected";
    Click(kPageKeyboard, "deng_same_mode");
    // Each device numbers its modes itself: static is 18 on the keyboard and 3 on the other three.
    // On the keyboard 3 is breathing, so a mode number copied unchanged between devices would be a
    // different effect.
    const std::pair<int, std::uint8_t> modes[] = {
        {kPageKeyboard, 18}, {kPageMouse, 3}, {kPageMousePad, 3}, {kPageHeadset, 3}};
    for (const auto& [page, mode] : modes) {
        CCorvantaUSBDevice* d = Device(page);
        EXPECT_TRUE(Synchronised(page)) << page;
        const LightSetting light = d->GetLightSettingRecord();
        EXPECT_EQ(light.mode, mode) << page;
        EXPECT_EQ(light.brightness, 3) << page;
        EXPECT_EQ(light.red, 200) << page;
        EXPECT_EQ(light.blue, 120) << page;
        EXPECT_EQ(m_wnd->LightPanelOf(d)->GetMode(), mode) << "the panel shows it: " << page;
        EXPECT_EQ(m_wnd->LightPanelOf(d)->GetBrightness(), 3) << page;
        EXPECT_EQ(StoredModeValue(page), ModeValue(page, mode)) << "the device's record: " << page;
        EXPECT_TRUE(EntryOf(page)->IsSynchronised()) << "its entry is marked: " << page;
    }
    // The mouse's profile file took it too.
    auto* mouse = dynamic_cast<model::CCorvantaMouseDevice*>(Device(kPageMouse));
    ASSERT_NE(mouse, nullptr);
    EXPECT_EQ(mouse->GetLightSettingRecord().green, 40);

    // Every device shows the keyboard's colour at its brightness.
    model::LightSync& sync = m_wnd->LightSynchronisation();
    // Stopping the thread first leaves the step below as the only source of new colours, so the
    // returned colour is the one the devices should show.
    sync.Stop();
    const std::optional<PerKeyColor> color = sync.RunStep(CCorvantaUSBDevice::TickMs());
    ASSERT_TRUE(color);
    // The channels stay as set and the brightness is in the alpha: level 3 gives 195.
    EXPECT_EQ(*color, (PerKeyColor{200, 40, 120, 195}));
    SettleAll();
    for (int page : kPages) {
        // The preview keeps the unscaled colour with its alpha, while the device's output has the
        // alpha already worked in. That is why only the second check goes through Expected.
        EXPECT_EQ(Device(page)->GetPreviewColor(0), *color) << page;
        EXPECT_EQ(Shown(page), Expected(page, *color)) << page;
    }
}

TEST_F(LightSyncPageTest, EveryDeviceGetsTheSameColourInTheSameStep) {
    LightSetting light = Light(3); // the keyboard's breathing, in changing hues
    light.multicolor = 1;
    SetLight(kPageKeyboard, light);
    Click(kPageKeyboard, "deng_same_mode");
    for (int page : kPages)
        ASSERT_TRUE(Synchronised(page)) << page;
    model::LightSync& sync = m_wnd->LightSynchronisation();
    sync.Stop(); // the test runs the steps
    std::vector<std::array<std::uint8_t, 3>> seen;
    for (int step = 0; step < 12; ++step) {
        const std::optional<PerKeyColor> color = sync.RunStep(CCorvantaUSBDevice::TickMs());
        ASSERT_TRUE(color);
        SettleAll();
        // Each device sends its frame on its own push timer (and drops one
        // while busy): the step's colour arrives with the next push.
        for (int page : kPages) {
            // The result of the wait is dropped on purpose: after a timeout the comparison below
            // fails and prints both colours with the step and page.
            WaitUntil([&] { return Shown(page) == Expected(page, *color); }, 2000);
            EXPECT_EQ(Shown(page), Expected(page, *color)) << "step " << step << " page " << page;
        }
        // One device is enough here, since the loop above has compared each page with the same
        // step's colour.
        seen.push_back(Shown(kPageMouse));
    }
    EXPECT_NE(seen.front(), seen.back()) << "the colour breathes";
}

TEST_F(LightSyncPageTest, TheThreadKeepsTheDevicesBreathingInStep) {
    SetLight(kPageKeyboard, Light(3));
    Click(kPageKeyboard, "deng_same_mode");
    // Unlike the tests that call Stop, this one leaves the thread running and only watches its
    // position. Any difference from the start counts, so it doesn't matter which way the breath is
    // moving.
    const std::uint8_t start = m_wnd->LightSynchronisation().Setting().breathPosition;
    ASSERT_TRUE(WaitUntil([&] {
        return m_wnd->LightSynchronisation().Setting().breathPosition != start;
    })) << "the thread steps";
    auto* hs = dynamic_cast<emu::HeadsetFirmware*>(m_devices[kPageHeadset].firmware);
    // Counted after the position has moved, so the reports sent when the synchronisation began
    // cannot satisfy the wait.
    const std::uint64_t lamps = hs->LampReportCount();
    ASSERT_TRUE(WaitUntil([&] { return hs->LampReportCount() > lamps; }))
        << "the headset's lamps follow";
}

TEST_F(LightSyncPageTest, AModeWithoutASharedEffectChangesNothing) {
    SetLight(kPageKeyboard, Light(19)); // per-key colours
    const LightSetting mouseBefore = Device(kPageMouse)->GetLightSettingRecord();
    EXPECT_FALSE(Control(kPageKeyboard, "deng_same_mode")->IsVisible());
    // The button is hidden in this mode, so the window's method is called directly to show that it
    // refuses as well.
    m_wnd->Synchronise(); // as if clicked
    SettleAll();
    for (int page : kPages) {
        EXPECT_FALSE(Synchronised(page)) << page;
        EXPECT_FALSE(EntryOf(page)->IsSynchronised()) << page;
    }
    EXPECT_EQ(Device(kPageMouse)->GetLightSettingRecord(), mouseBefore);
    EXPECT_EQ(Device(kPageKeyboard)->GetLightSettingRecord().mode, 19);
}

TEST_F(LightSyncPageTest, ASyncFromThePadGivesTheKeyboardItsOwnMode) {
    Select(kPageMousePad);
    SetLight(kPageMousePad, Light(1)); // the pad's spectrum
    Click(kPageMousePad, "deng_same_mode");
    // The effect is carried over, not the number: spectrum is 1 on the pad, the mouse and the
    // headset but 2 on the keyboard.
    EXPECT_EQ(Device(kPageKeyboard)->GetLightSettingRecord().mode, 2);
    EXPECT_EQ(Device(kPageMouse)->GetLightSettingRecord().mode, 1);
    EXPECT_EQ(Device(kPageHeadset)->GetLightSettingRecord().mode, 1);
    EXPECT_EQ(m_wnd->LightSynchronisation().Setting().effect, model::SyncEffect::Spectrum);
}

TEST_F(LightSyncPageTest, ADevicesOwnLightChangeTakesItOut) {
    SetLight(kPageKeyboard, Light(18));
    Click(kPageKeyboard, "deng_same_mode");
    Select(kPageMouse);
    auto* slider = dynamic_cast<ui::CSliderUI*>(Control(kPageMouse, "deng_light_slider"));
    ASSERT_NE(slider, nullptr);
    // The value is set before the notification, so that the handler finds the new one. It goes
    // from 3 to 1, a real change of the mouse's brightness.
    slider->SetValue(1);
    m_wnd->GetPaintManager().SendNotify(slider, QStringLiteral("valuechanged"));
    SettleAll();
    EXPECT_FALSE(Synchronised(kPageMouse));
    EXPECT_EQ(Device(kPageMouse)->GetLightSettingRecord().brightness, 1);
    for (int page : {kPageKeyboard, kPageMousePad, kPageHeadset})
        EXPECT_TRUE(Synchronised(page)) << page;
    ASSERT_TRUE(WaitUntil([this] { return !EntryOf(kPageMouse)->IsSynchronised(); }))
        << "its mark goes with it";
    EXPECT_TRUE(EntryOf(kPageKeyboard)->IsSynchronised());
    model::LightSync& sync = m_wnd->LightSynchronisation();
    const auto part = sync.TakingPart();
    // Both checks are needed: the mouse is gone from the list, and the three others are still in
    // it.
    EXPECT_EQ(std::count(part.begin(), part.end(), Device(kPageMouse)), 0);
    EXPECT_EQ(part.size(), 3u);

    // The last two leave: one device alone is no synchronisation to mark.
    for (int page : {kPageMousePad, kPageHeadset})
        Device(page)->CommandTransport().SetSynchronised(false);
    // Mark and flag part here. The keyboard's entry loses its mark because no partner is left, yet
    // its transport still counts as synchronised.
    ASSERT_TRUE(WaitUntil([this] { return !EntryOf(kPageKeyboard)->IsSynchronised(); }));
    EXPECT_TRUE(Synchronised(kPageKeyboard));
}

TEST_F(LightSyncPageTest, UnpluggingDownToOneDeviceEndsTheSynchronisation) {
    SetLight(kPageKeyboard, Light(23));
    Click(kPageKeyboard, "deng_same_mode");
    // Device(page) may be null for these pages from here on, so the checks below ask about the
    // keyboard alone and SettleAll is not called.
    for (int page : {kPageMouse, kPageMousePad, kPageHeadset})
        m_devices[page].device->Unplug();
    ASSERT_TRUE(WaitUntil([this] { return m_wnd->ConnectedEntries() == 1; }));
    // Here the flag itself is cleared, unlike when the other devices merely leave the
    // synchronisation and stay connected.
    EXPECT_FALSE(Synchronised(kPageKeyboard));
    EXPECT_FALSE(EntryOf(kPageKeyboard)->IsSynchronised());
    EXPECT_FALSE(Control(kPageKeyboard, "deng_same_mode")->IsVisible());
}

} // namespace
} // namespace kx::test
