// Keyboard lighting against the emulated keyboard: the per-key colour groups
// of mode 19 both ways, the live stream of the music modes, a busy transport.
#include "model/keyboard/keyboard_page_fixture.h"

#include "device/model/keyboard/keyboard_live_frame.h"

#include "profile/json_helpers.h"
#include "profile/light_config.h"

#include <algorithm>
#include <fstream>
#include <future>
#include <thread>

namespace kx::model::test {
namespace {

using emu::DeviceModel;
using namespace std::chrono_literals;
constexpr int kSlots = emu::kKeyboardSlots;
// Distance in bytes between the starts of two colour groups in the device's memory; group 3 begins
// at 1536.
constexpr int kGroupStride = 512;

// Record 0 of the onboard profiles with the given light fields.
void SetDeviceLight(emu::KeyboardCore& core, std::uint8_t mode, std::uint8_t brightness, Rgb rgb,
                    std::uint8_t group) {
    // Starts from what the device already holds, so fields other than those set below keep their
    // values. Only the first 64 bytes, one record, are kept and written back.
    std::vector<std::uint8_t> rec = core.Area(emu::MemoryArea::Profile);
    rec.resize(64);
    rec[0] = 0;
    rec[record::kMode] = mode;
    rec[record::kBrightness] = brightness;
    rec[record::kRed] = rgb.red;
    rec[record::kGreen] = rgb.green;
    rec[record::kBlue] = rgb.blue;
    rec[record::kCustomGroup] = group;
    WriteMemory(core, proto::kCmdWriteProfileData, 0, rec);
}

std::vector<bool> OwnedLeds(const KeyMaps& maps) {
    // The size of 256 covers any value of a byte, so kNoLed is a valid index as well. Its entry is
    // only ever set to false, and positions without an LED therefore mark nothing.
    std::vector<bool> owned(256, false);
    for (std::uint8_t led : maps.ledOf)
        owned[led] = led != kNoLed;
    return owned;
}

int CountOf(const std::vector<Request>& requests, std::uint8_t command) {
    int n = 0;
    for (const Request& r : requests)
        n += r.command == command;
    return n;
}

// Drives the page against an emulated keyboard. Tests that use Connect have no preview thread and
// move the buffer themselves; those that need the thread call Attach and OnConnected directly.
class LightingTest : public KeyboardPageTest {
protected:
    // Connects and stops the preview thread, so the test alone moves the buffer.
    void Connect(const kx::test::EmulatedDevice& d) {
        ASSERT_TRUE(Attach(d));
        m_page->OnConnected();
        Settle();
        // Stopped last, after the work of connecting has settled. With the thread still running, a
        // test could not tell its own changes to the buffer from those of an animation step.
        m_page->StopThreads();
    }
    // One live frame, sent from a thread of its own as the preview thread does.
    int Stream() {
        // The wait on get() makes the call synchronous for the test, while the frame itself goes
        // out from another thread.
        return std::async(std::launch::async, [this] { return m_page->StreamLiveFrame(); }).get();
    }
    void ApplyMode(std::uint8_t mode, std::uint8_t brightness = 4) {
        // Begins with the current setting, so colour, speed and direction stay as they are. The
        // profile is written first because applying takes the setting from there.
        LightSetting s = m_page->GetLightSetting();
        s.mode = mode;
        s.brightness = brightness;
        m_page->Profile().WriteLightInfo(s);
        m_page->ApplyLightSettings();
        Settle();
    }
};

TEST_F(LightingTest, ModeNineteenReadsAndWritesItsGroupAtGroupTimes512) {
    constexpr int kGroup = 3;
    auto d = Emulate(DeviceModel::Keyboard);
    std::vector<std::uint8_t> group(kSlots * 3);
    // Multiplying by 7 makes neighbouring bytes differ, and the values repeat only after 256
    // bytes, so a colour read from the wrong LED nearby is noticed.
    for (std::size_t i = 0; i < group.size(); ++i)
        group[i] = static_cast<std::uint8_t>(i * 7 + 1);
    // The device gets its colours and its mode before Connect, since the page reads them while
    // connecting.
    WriteMemory(*d.core, proto::kCmdWriteCustomColors, kGroup * kGroupStride, group);
    SetDeviceLight(*d.core, 19, 4, {10, 20, 30}, kGroup);
    // Group 2 ends just below group 3 in memory. It is kept here to show at the end that writes to
    // group 3 did not spill over.
    const std::vector<std::uint8_t> otherGroup = d.core->Area(emu::MemoryArea::Colors, 2);
    Connect(d);
    ASSERT_EQ(m_page->PreviewMode(), 19);

    // The order to expect on connecting: the group is read in chunks, written back in chunks, and
    // the configuration is ended once.
    std::vector<Request> expected;
    Chunks(expected, proto::kCmdReadCustomColors, kSlots * 3, proto::kChunkWired,
           kGroup * kGroupStride);
    Chunks(expected, proto::kCmdWriteCustomColors, kSlots * 3, proto::kChunkWired,
           kGroup * kGroupStride);
    expected.push_back({proto::kCmdEndConfig, 0, 0});
    std::vector<Request> seen;
    // Requests for other data are passed over. An end of configuration counts only after a colour
    // request, because one may belong to earlier settings.
    for (const Request& r : Summary(d.log->Requests()))
        if (r.command == proto::kCmdReadCustomColors || r.command == proto::kCmdWriteCustomColors ||
            (!seen.empty() && r.command == proto::kCmdEndConfig))
            seen.push_back(r);
    // Cuts off what follows the expected exchange. The min keeps a list that is too short from
    // being padded, so it still fails by its length.
    seen.resize(std::min(seen.size(), expected.size()));
    EXPECT_EQ(seen, expected);

    // Q's colour came from its LED's bytes and went into the profile's group.
    constexpr int kQ = 43;
    // The key's position and its LED are different numbers: the buffer and the profile go by
    // position, the device's bytes by LED, at 3 * led.
    const std::size_t led = m_page->Maps().ledOf[kQ];
    const PerKeyColor q = m_page->GetPreviewColor(kQ);
    EXPECT_EQ((Rgb{q.red, q.green, q.blue}),
              (Rgb{group[3 * led], group[3 * led + 1], group[3 * led + 2]}));
    const std::vector<PerKeyColor> stored = m_page->Profile().ReadProfileColors(kGroup, 170);
    EXPECT_EQ((Rgb{stored[kQ].red, stored[kQ].green, stored[kQ].blue}),
              (Rgb{q.red, q.green, q.blue}));
    // ... and saved: the next apply must not send the group's old colours back.
    ASSERT_FALSE(m_page->Profile().GetProfilePath().empty());
    // A second profile object loads the file from disk, so the comparison cannot be satisfied by
    // colours that exist only in the page's memory.
    CKeyboardProfiledata saved;
    saved.LoadDevice(m_page->Profile().GetProfilePath());
    const std::vector<PerKeyColor> onDisk = saved.ReadProfileColors(kGroup, 170);
    EXPECT_EQ((Rgb{onDisk[kQ].red, onDisk[kQ].green, onDisk[kQ].blue}),
              (Rgb{q.red, q.green, q.blue}));
    // Written back as read at every LED a position owns; the others are zero.
    const std::vector<std::uint8_t> back = d.core->Area(emu::MemoryArea::Colors, kGroup);
    const std::vector<bool> owned = OwnedLeds(m_page->Maps());
    // The table sent back is built from positions, so bytes of an LED without a position come back
    // as zero even though the group held a pattern there.
    for (std::size_t i = 0; i < group.size(); ++i)
        ASSERT_EQ(back[i], owned[i / 3] ? group[i] : 0) << "byte " << i;

    // Painting Q gives it the fixed colour, on the device at its LED.
    m_page->PaintKey(kQ);
    Settle();
    const std::vector<std::uint8_t> after = d.core->Area(emu::MemoryArea::Colors, kGroup);
    EXPECT_EQ((Rgb{after[3 * led], after[3 * led + 1], after[3 * led + 2]}), (Rgb{10, 20, 30}));
    EXPECT_EQ(m_page->Profile().ReadProfileColors(kGroup, 170)[kQ].red, 10);
    EXPECT_EQ(d.core->Area(emu::MemoryArea::Colors, 2), otherGroup) << "other groups untouched";
}

// A profile's group may colour keys this keyboard does not have (another
// layout's, or the template's): they stay dark in the picture, as they are
// on the device, however the group comes in (here: again after a relink).
TEST_F(LightingTest, KeysWithoutAnLedShowNoColourFromTheProfilesGroup) {
    auto d = Emulate(DeviceModel::Keyboard);
    Connect(d);
    m_page->SelectCustomGroup(5);
    // All 170 positions get a colour, whether or not this keyboard has an LED for them.
    m_page->Profile().WriteProfileColors(std::vector<PerKeyColor>(170, {200, 10, 10, 255}), 5);
    // Leaving mode 19 and returning makes the group come in from the profile again.
    ApplyMode(1);
    ApplyMode(19);
    const std::vector<bool> owned = OwnedLeds(m_page->Maps());
    int withLed = 0, without = 0;
    for (int p = 0; p < 126; ++p) {
        const std::uint8_t led = m_page->Maps().ledOf[std::size_t(p)];
        const PerKeyColor c = m_page->GetPreviewColor(p);
        // A key has a light only if it has an LED number and that number is below the page's slot
        // count. Either one missing puts it in the dark branch.
        if (led != kNoLed && led < m_page->KeySlotCount()) {
            ++withLed;
            EXPECT_EQ((Rgb{c.red, c.green, c.blue}), (Rgb{200, 10, 10})) << "key " << p;
        } else {
            ++without;
            EXPECT_EQ((Rgb{c.red, c.green, c.blue}), (Rgb{0, 0, 0})) << "key " << p;
        }
    }
    // Both counts must be above zero, or one of the two branches would have checked nothing.
    EXPECT_GT(withLed, 0);
    EXPECT_GT(without, 0) << "the emulated keyboard lacks some keys of the picture";
}

TEST_F(LightingTest, PaintingOutsideModeNineteenChangesNothing) {
    auto d = Emulate(DeviceModel::Keyboard);
    Connect(d);
    ApplyMode(1);
    // Cleared after the mode has been applied, so whatever the log holds later was caused by
    // painting.
    d.log->Clear();
    const PerKeyColor before = m_page->GetPreviewColor(43);
    m_page->PaintKey(43);
    Settle();
    EXPECT_EQ(m_page->GetPreviewColor(43), before);
    EXPECT_TRUE(d.log->Requests().empty());
}

TEST_F(LightingTest, ProfileGroupIsLoadedAndSentWhenModeNineteenIsApplied) {
    auto d = Emulate(DeviceModel::Keyboard);
    Connect(d);
    m_page->SelectCustomGroup(5);
    std::vector<PerKeyColor> colors(170, {0, 0, 0, 255});
    // One key differs from an otherwise black group, so its colour can have come only from this
    // entry of the profile.
    colors[43] = {90, 80, 70, 255};
    m_page->Profile().WriteProfileColors(colors, 5);
    d.log->Clear();
    // Writing the profile does not show the colours by itself; applying mode 19 brings the group
    // into the preview, sends it to the device and records the group's number.
    ApplyMode(19);
    EXPECT_EQ(m_page->GetPreviewColor(43), (PerKeyColor{90, 80, 70, 255}));
    const std::vector<std::uint8_t> g = d.core->Area(emu::MemoryArea::Colors, 5);
    const std::size_t led = m_page->Maps().ledOf[43];
    EXPECT_EQ((Rgb{g[3 * led], g[3 * led + 1], g[3 * led + 2]}), (Rgb{90, 80, 70}));
    EXPECT_EQ(m_page->Record()[record::kCustomGroup], 5);
    EXPECT_EQ(m_page->Profile().ReadColorGroupIndex(), 5);
}

TEST_F(LightingTest, MusicModesStreamTheBufferToTheKeyboardsFrame) {
    for (std::uint8_t mode : {std::uint8_t{29}, std::uint8_t{30}}) {
        auto d = Emulate(DeviceModel::Keyboard);
        Connect(d);
        ApplyMode(mode);
        // Red equals the position, which reveals a colour sent to the wrong LED. Green and blue
        // are the same everywhere.
        for (int p = 0; p < 170; ++p)
            m_page->SetPreviewColor(p, {static_cast<std::uint8_t>(p), 200, 100, 255});
        d.log->Clear();
        EXPECT_EQ(Stream(), proto::kResultOk);
        // Exactly one frame: three bytes per LED slot, cut into chunks for the wired connection.
        std::vector<Request> expected;
        Chunks(expected, proto::kCmdStreamLiveColors, kSlots * 3, proto::kChunkWired);
        EXPECT_EQ(Summary(d.log->Requests()), expected) << int(mode);
        const std::vector<std::uint8_t> frame = d.core->Area(emu::MemoryArea::Frame);
        for (int p : {0, 43, 75, 108, 110}) {
            const std::size_t led = m_page->Maps().ledOf[static_cast<std::size_t>(p)];
            ASSERT_NE(led, kNoLed);
            // Alpha scaling applies to the live frame even at 255, so the expected value goes
            // through Scaled too. Position 0 has red 0, and there the green check is the one that
            // shows the colour arrived.
            EXPECT_EQ(frame[3 * led], Scaled(static_cast<std::uint8_t>(p), 255)) << p;
            EXPECT_EQ(frame[3 * led + 1], Scaled(200, 255)) << p;
        }
        // LEDs that no position owns get nothing.
        const std::vector<bool> owned = OwnedLeds(m_page->Maps());
        for (std::size_t led = 0; led < kSlots; ++led)
            if (!owned[led]) {
                EXPECT_EQ(frame[3 * led], 0) << led;
            }
        // Closes this pass's connection before the loop attaches the next emulated keyboard.
        m_page->CloseCommand();
    }
}

// Frames whose first chunk reached the keyboard.
long FramesIn(const std::vector<proto::Frame>& requests) {
    // A frame goes out in several chunks, and counting the one at offset 0 counts each frame once.
    return std::count_if(requests.begin(), requests.end(), [](const proto::Frame& f) {
        return f[proto::kOffCommand] == proto::kCmdStreamLiveColors &&
               f[proto::kOffOffsetLow] == 0 && f[proto::kOffOffsetHigh] == 0;
    });
}

TEST_F(LightingTest, ThePreviewThreadStreamsTheMusicModesWhateverTheWindowDoes) {
    auto d = Emulate(DeviceModel::Keyboard);
    // Connect is not used here because it would stop the preview thread, which is what this test
    // observes.
    ASSERT_TRUE(Attach(d));
    m_page->OnConnected(); // the preview thread runs
    Settle();
    ApplyMode(30);
    d.log->Clear();
    // This thread, the window's, neither pushes nor handles events meanwhile.
    std::this_thread::sleep_for(500ms);
    // A low bound for half a second, so that a slow machine does not fail the test.
    EXPECT_GE(FramesIn(d.log->Requests()), 5) << "no stream without the window's push";
    ApplyMode(18);
    // Gives a frame already on its way time to finish before the log is cleared; otherwise it
    // would be counted against mode 18.
    std::this_thread::sleep_for(50ms);
    d.log->Clear();
    std::this_thread::sleep_for(200ms);
    EXPECT_EQ(FramesIn(d.log->Requests()), 0) << "a mode the keyboard renders gets no frames";
    m_page->StopThreads();
}

TEST_F(LightingTest, TheWindowsPushSendsNoFrame) {
    auto d = Emulate(DeviceModel::Keyboard);
    Connect(d);
    for (std::uint8_t mode : {std::uint8_t{1}, std::uint8_t{30}}) {
        ApplyMode(mode);
        d.log->Clear();
        // With the preview thread stopped, a live frame in the log could only come from this push.
        // Mode 30 is the telling case, as it is one that streams.
        m_page->PushPreview();
        EXPECT_EQ(CountOf(Summary(d.log->Requests()), proto::kCmdStreamLiveColors), 0);
    }
}

TEST_F(LightingTest, BusyTransportDropsTheFrameWithoutBlockingThePush) {
    auto d = Emulate(DeviceModel::Keyboard);
    Connect(d);
    ApplyMode(30);
    // White on the keys makes a frame that got through visible in the device's memory, which is
    // expected to stay all zero.
    for (int p = 0; p < 126; ++p)
        m_page->SetPreviewColor(p, {255, 255, 255, 255});
    // The late reply keeps the transport occupied by the read started below for about 400 ms.
    d.firmware->SetReplyDelay(400ms);
    d.log->Clear();
    auto slowRead = std::async(std::launch::async, [&] {
        std::uint8_t index = 0;
        return m_page->CommandTransport().ReadProfileData(&index, 1, 0);
    });
    // Without this wait the frame might be sent before the read has taken the transport, and
    // nothing would be dropped.
    ASSERT_TRUE(WaitUntil([&] { return m_page->CommandTransport().IsBusy(); }));
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(Stream(), proto::kResultOk) << "a dropped chunk counts as sent";
    // 150 ms lies well below the reply delay of 400 ms, so a frame that waited for the read would
    // exceed it.
    EXPECT_LT(std::chrono::steady_clock::now() - start, 150ms) << "the frame did not wait";
    // The read has to finish before the log and the frame memory are examined; it must also
    // succeed despite the frame dropped beside it.
    EXPECT_EQ(slowRead.get(), proto::kResultOk);
    EXPECT_EQ(CountOf(Summary(d.log->Requests()), proto::kCmdStreamLiveColors), 0);
    EXPECT_EQ(d.core->Area(emu::MemoryArea::Frame), std::vector<std::uint8_t>(emu::kLiveFrameSize))
        << "nothing reached the frame";

    // Removes the delay, so the transport is free and replies at once for the next frame.
    d.firmware->ClearFaults();
    Stream();
    EXPECT_EQ(d.core->Area(emu::MemoryArea::Frame)[0], Scaled(255, 255)) << "the next frame lands";
}

TEST_F(LightingTest, PreviewThreadAnimatesTheAppliedModeUnderItsOverlays) {
    auto d = Emulate(DeviceModel::Keyboard);
    ASSERT_TRUE(Attach(d));
    m_page->OnConnected();
    Settle();
    // A profile whose "LightList" keeps Q dark whatever the mode.
    Json::Value root = json::ParseJsonFile(paths::DefaultDataFolder() / "keyboard.Json");
    Json::Value& list = root["Device"][0]["LightList"];
    list = Json::Value(Json::arrayValue);
    // Null elements fill the list up to index 43, because the index is the key's position. They
    // leave their keys to the mode.
    for (int i = 0; i < 44; ++i)
        list.append(Json::Value());
    list[43]["LEDREGMode"] = 4;
    const std::filesystem::path file = DataFolder() / "overlay.Json";
    std::filesystem::create_directories(DataFolder());
    std::ofstream(file) << root;
    m_page->Profile().LoadDevice(file);
    // The profile was loaded above without being applied; this step puts its overlays and mode 17
    // into use.
    ApplyMode(17);
    // Position 51 is the centre of the rings and has alpha 255 at brightness 4. Waiting for it
    // shows that the thread has begun to draw the mode.
    ASSERT_TRUE(WaitUntil([&] { return m_page->GetPreviewColor(51).alpha == 255; }));
    const PerKeyColor first = m_page->GetPreviewColor(51);
    EXPECT_TRUE(WaitUntil([&] { return !(m_page->GetPreviewColor(51) == first); }))
        << "the rings move";
    // Reads while the thread keeps drawing. Q has to be dark in all 20 samples, so a step's
    // picture must not be visible before its overlays are applied.
    for (int i = 0; i < 20; ++i) {
        EXPECT_EQ(m_page->GetPreviewColor(43), PerKeyColor{});
        std::this_thread::sleep_for(2ms);
    }
}

TEST_F(LightingTest, MusicColoursTravelAsThreeWordsInRecordOrder) {
    // mode 2, background 10 20 30, foreground 40 50 60, seven colours, colour type
    const std::array<int, 3> words = {0x1E140A02, 0x013C3228, 0x01};
    m_page->SetAudioLight(words[0], words[1], words[2]);
    const AudioLightSetting expected{2, 10, 20, 30, 40, 50, 60, 1, 1};
    EXPECT_EQ(m_page->Profile().ReadAudioLightInfo(), expected);
    EXPECT_EQ(m_page->GetAudioLight(), words);
    // Clears the page's values first, so the checks below cannot pass on what the first call left
    // behind.
    m_page->SetAudioLight(0, 0, 0);
    m_page->Profile().WriteAudioLightInfo(expected);
    m_page->ApplyLightSettings();
    Settle();
    EXPECT_EQ(m_page->AudioLight(), expected);
    EXPECT_EQ(m_page->GetAudioLight(), words) << "taken from the profile on apply";
}

TEST_F(LightingTest, CustomEffectsPlayAfterTheBuiltInModes) {
    // The shipped configuration, installed in the user's folder.
    ASSERT_TRUE(InstallLightConfig(DataFolder(), paths::DefaultDataFolder()));
    m_page->SetProfileName("");
    m_page->SetProfileFiles();
    // The list is read here from the default folder, independently of the page, which works from
    // the copy installed for the user.
    const std::vector<CustomEffect> effects = CustomEffectsOf(
        json::ParseJsonFile(paths::DefaultDataFolder() / std::string(kLightConfigName)),
        kKindKeyboard);
    ASSERT_GE(effects.size(), 2u);
    const auto file = [&](std::size_t k) {
        return ReadEffectFile(*EffectFilePath(paths::DefaultDataFolder(), effects[k].guid));
    };
    // Mode numbers from kKeyboardBuiltInModes upwards select custom effects: that number plus k is
    // effect k, counted from 0.
    ApplyMode(kKeyboardBuiltInModes); // the first effect
    const std::vector<LightEffectStep> steps = m_page->EffectSteps();
    ASSERT_FALSE(steps.empty());
    EXPECT_EQ(steps, file(0));
    // If the first two effects were equal, the check for the second could not tell whether the
    // page had switched.
    ASSERT_NE(file(0), file(1));
    // No preview thread has been started in this test, so one step is run by hand to draw the
    // effect's first step.
    m_page->RunPreviewStep(kKeyboardBuiltInModes);
    const PerKeyColor c = m_page->GetPreviewColor(43);
    EXPECT_EQ((Rgb{c.red, c.green, c.blue}), (Rgb{steps[0].red, steps[0].green, steps[0].blue}));
    ApplyMode(kKeyboardBuiltInModes + 1);
    EXPECT_EQ(m_page->EffectSteps(), file(1)) << "the second effect";

    // Mode 0, which the keyboard holds a custom effect as, goes on with the effect it has.
    ApplyMode(0);
    EXPECT_EQ(m_page->EffectSteps(), file(1));
    // The effects are numbered from 0, so adding their count gives the first number without an
    // effect. The page then has no steps to play and the buffer goes dark, instead of the previous
    // effect carrying on as it does for mode 0.
    ApplyMode(static_cast<std::uint8_t>(kKeyboardBuiltInModes + effects.size())); // no such effect
    m_page->RunPreviewStep(kKeyboardBuiltInModes);
    EXPECT_EQ(m_page->GetPreviewColor(43), PerKeyColor{}) << "dark";
}

} // namespace
} // namespace kx::model::test
