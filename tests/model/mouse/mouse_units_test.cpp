// The mouse's pure pieces: the DPI scale of both sensor kinds, the onboard
// record, the button slots with compact macro numbers, and the first steps
// of the preview effects.
#include "device/model/mouse/mouse_buttons.h"
#include "device/model/mouse/mouse_dpi.h"
#include "device/model/mouse/mouse_light_effects.h"
#include "device/model/mouse/mouse_record.h"

#include <gtest/gtest.h>

namespace kx::model {
namespace {

using namespace proto::mouse;

// One row holds two separate checks, from a position to the DPI shown and from typed text to a
// position. They need not be each other's inverse.
struct DpiCase {
    const char* what;
    SensorScale scale;
    int position;
    int shown;
    const char* typed;
    int typedPosition;
};

TEST(MouseDpi, ShownAndTypedFollowTheSensor) {
    // Counts 50 DPI a step from 100: position 10 shows 100 + 10 * 50 = 600, and the top position
    // 200 shows 10100.
    const SensorScale plain{0x1234, 50, 200, 100};
    // Counts 100 DPI a step from 100 up to position 48, then 200. Position 60 shows 4900 + 12 *
    // 200 = 7300.
    const SensorScale coarse{kSensorCoarseTop, 100, 100, 100};
    // Typed text between two steps goes to the lower one, so 625 gives position 10. Text that is
    // no number gives 0, while a number too long for an integer still gives the top.
    const DpiCase cases[] = {
        {"plain step", plain, 10, 600, "625", 10},
        {"below the base", plain, 0, 100, "50", 0},
        {"empty edit", plain, 0, 100, "", 0},
        {"not a number", plain, 0, 100, "12a", 0},
        {"coarse above 48", coarse, 60, 7300, "7300", 59},
        {"coarse at 48", coarse, 48, 4900, "4900", 48},
        {"beyond the sensor is its top", coarse, 100, 15300, "99999", 100},
        {"far beyond any number", plain, 200, 10100, "99999999999999999999", 200},
    };
    for (const DpiCase& c : cases) {
        EXPECT_EQ(DpiOfPosition(c.scale, c.position), c.shown) << c.what;
        EXPECT_EQ(PositionOfText(c.scale, c.typed), c.typedPosition) << c.what;
    }
    // Above position 48 a typed value does not come back unchanged: 7300 becomes position 59,
    // which shows 7100.
    EXPECT_EQ(DpiOfPosition(coarse, PositionOfText(coarse, "7300")), 7100);
    EXPECT_EQ(PositionOfDpi(SensorScale{}, 5000), 0) << "no information block read yet";
}

// The place in the list is the page's mode and the last value is the mouse's number, so page mode
// 5 is 25 on the mouse and 27 read from it is page mode 7.
std::vector<LightModeEntry> Modes() {
    std::vector<LightModeEntry> modes;
    for (int i = 0; i < 12; ++i)
        modes.push_back({"m", true, 20 + i});
    return modes;
}

TEST(MouseRecord, CarriesStagesColoursAndZerosPastTheList) {
    const auto modes = Modes();
    MouseRecordSource s;
    s.light = {5, 3, 1, 1, 1, 10, 20, 30};
    s.modes = &modes;
    // The first stage's 300 and 301 go out low byte first, as 0x2C 0x01 and 0x2D 0x01. The third
    // stage's values are all nonzero up to its end, apart from the second byte.
    s.stages = {{1, 0, 300, 301, 1, 2, 3}, {0, 1, 4, 5, 6, 7, 8}, {1, 0, 9, 9, 9, 9, 9}};
    s.activeStage = 2;
    s.reportRate = 3;
    s.corrections = {{4, 2, 0, "Off"}, {10, 6, 1, "Strong"}};
    s.screenWidth = 2560;
    s.screenHeight = 1440;
    const Record r = BuildMouseRecord(s);
    const std::vector<std::uint8_t> head(r.begin(), r.begin() + 23);
    EXPECT_EQ(head, (std::vector<std::uint8_t>{0, 25, 3, 3, 1,    1,    10,   20,   30, 0, 0, 3,
                                               2, 0,  1, 0, 0x2C, 0x01, 0x2D, 0x01, 1,  2, 3}));
    // Stages start at byte 14 and take nine bytes each, so three of them end at byte 40. The room
    // for two more, bytes 41 to 58, must be zero and not hold leftovers.
    for (std::size_t i = 41; i <= 58; ++i)
        EXPECT_EQ(r[i], 0) << "byte " << i;
    EXPECT_EQ(r[59], 1);
    EXPECT_EQ(r[60] | r[61] << 8, 2560);
    EXPECT_EQ(r[62] | r[63] << 8, 1440);
    // Of the two corrections the one marked 1 is sent, with its second number ahead of its first:
    // 6, then 10.
    EXPECT_EQ(r[64], 6) << "the selected correction";
    EXPECT_EQ(r[65], 10);

    struct ModeCase {
        std::uint8_t mode;
        std::uint8_t sent;
    };
    // The list has twelve modes, so three custom effects take the page modes 12 to 14. Mode 14 is
    // the last that is replaced and 15 the first that is not.
    s.customEffects = 3;
    for (const ModeCase c : {ModeCase{14, 20}, // a custom effect goes as the first mode
                             ModeCase{15, 15}, // beyond the custom effects: as read
                             ModeCase{0x90, 0x90}}) {
        s.light.mode = c.mode;
        EXPECT_EQ(BuildMouseRecord(s)[rec::kMode], c.sent) << int(c.mode);
    }
}

// Reading starts from the current setting and takes over only what the record holds in range. A
// damaged byte therefore leaves the page's value as it was.
TEST(MouseRecord, ReadingMapsTheModeAndRangeChecksBytes) {
    const auto modes = Modes();
    Record r{};
    r[rec::kMode] = 27;
    r[rec::kBrightness] = 2;
    r[rec::kSpeed] = 1;
    r[rec::kActiveStage] = 4;
    LightSetting current;
    current.direction = 1;
    current.speed = 2;
    MouseRecordReading read = ReadMouseRecord(r, modes, current);
    EXPECT_EQ(read.light.mode, 7);
    // A speed byte of 1 on the mouse is 3 on the page, so the value cannot be copied across as it
    // stands.
    EXPECT_EQ(read.light.speed, 3);
    EXPECT_EQ(read.light.direction, 1) << "the direction is not taken from the mouse";
    EXPECT_EQ(read.activeStage, 4);

    r[rec::kMode] = 0x90; // no entry has it: kept as read, and sent back as read
    r[rec::kSpeed] = 9;
    r[rec::kBrightness] = 200;
    r[rec::kActiveStage] = 9;
    read = ReadMouseRecord(r, modes, current);
    EXPECT_EQ(read.light.mode, 0x90);
    // Speed 9 and brightness 200 are out of range, so the current values stay. A stage past the
    // last gives no value, which keeps it apart from a valid stage 0.
    EXPECT_EQ(read.light.speed, 2);
    EXPECT_EQ(read.light.brightness, current.brightness);
    EXPECT_FALSE(read.activeStage);
}

// Slots are found by matching each position's code in the device's default table. The left
// button's code is second in that table, so position 0 gets slot 1.
TEST(MouseButtons, SlotsFollowTheDeviceAndMacrosAreCompact) {
    // The device lists right before left and has no M8 slot.
    const std::vector<std::uint8_t> defaults = {0x10, 0x02, 0,    0x10, 0x01, 0,    0x10, 0x04,
                                                0,    0x10, 0x10, 0,    0x10, 0x08, 0};
    const SlotTable slots = MouseSlotTable(defaults, 5);
    EXPECT_EQ(slots[0], 1);
    EXPECT_EQ(slots[1], 0);
    EXPECT_EQ(slots[4], 4);
    EXPECT_EQ(slots[9], kNoSlot);

    std::vector<KeyListEntry> keys(kMouseButtonCount);
    keys[0].current = {0x70, 7, 1}; // macro 7 on the left button
    keys[1].current = {0x70, 3, 1};
    keys[2].current = {0x70, 7, 1};
    keys[9].current = {0x70, 5, 1}; // no slot: sends nothing, uses nothing
    // Macro 7 is on two buttons but listed once, and macro 5 is left out because its position has
    // no slot.
    EXPECT_EQ(UsedMacros(keys, slots, 5, 10), (std::vector<int>{7, 3})) << "in position order";
    // The table is in slot order, so it starts with the right button. That one holds macro 3,
    // second in the used list and sent as 1; the next two slots hold macro 7, sent as 0.
    const auto table = AssembleKeyTable(defaults, slots, 5, keys, 10);
    EXPECT_EQ(std::vector<std::uint8_t>(table.begin(), table.begin() + 9),
              (std::vector<std::uint8_t>{0x70, 1, 1, 0x70, 0, 1, 0x70, 0, 1}));
}

// For mode 0 the threshold falls from 8 at speed 0 to 1 at speed 4, so a higher speed means a
// lower threshold.
TEST(MouseEffects, StepThresholds) {
    EXPECT_EQ(MouseStepThreshold(0, 4), 1);
    EXPECT_EQ(MouseStepThreshold(0, 0), 8);
    EXPECT_EQ(MouseStepThreshold(5, 2), 2 * MouseStepThreshold(9, 2));
    EXPECT_EQ(MouseStepThreshold(11, 0), 2);
    EXPECT_EQ(MouseStepThreshold(14, 3), 0);
    EXPECT_EQ(MouseStepThreshold(1, 9), 8) << "a speed byte out of range counts as 0";
}

// Carries everything an effect step reads or changes. Levels gives a view into the array of the
// same object, so what a step does to the levels can be read from the fixture afterwards.
struct Fixture {
    MouseEffectState st;
    std::array<std::uint8_t, 170> levels{};
    std::vector<PerKeyColor> out = std::vector<PerKeyColor>(kMouseLights);
    LightSetting light{0, 4, 4, 1, 0, 200, 100, 50};
    AudioLightSetting audio{0, 1, 2, 3, 200, 210, 220, 0, 0};
    LightLevels Levels() { return LightLevels(levels.data(), kMouseLights); }
};

TEST(MouseEffects, WaveAndPatternFirstSteps) {
    Fixture f;
    MouseWaveStep(f.st, f.light, f.out);
    EXPECT_EQ(f.st.wave, 1);
    // Alpha is scaled with whole numbers: 255 * 27 / 256 gives 26 and, for column 1, 255 * 49 /
    // 256 gives 48.
    EXPECT_EQ(f.out[0].alpha, 255 * 27 / 256) << "column 0 at curve index 2";
    EXPECT_EQ(f.out[1].alpha, 255 * 49 / 256) << "column 1 seven further";
    EXPECT_EQ(f.out[0].red, 200);

    Fixture p;
    PatternRing ring{};
    ring[0] = 1;
    // The step uses the ring first and turns it afterwards. The mark at place 0 lights column 0
    // now and waits at place 1 for the next step.
    MousePatternStep(p.st, ring, p.Levels(), 5, p.light, p.out);
    EXPECT_GT(p.levels[0], 0) << "the ring lit column 0";
    EXPECT_EQ(ring[1], 1) << "and turned";
}

TEST(MouseEffects, ReactiveFadeFallsBy15) {
    Fixture f;
    std::minstd_rand random(1);
    MouseReactivePress(f.st, f.Levels(), random);
    MouseReactiveStep(f.st, f.Levels(), f.light, f.out);
    // The press sets the level to 255 and one step takes off 15. The alpha then comes from the
    // lowered level: 255 * 240 / 256 = 239.
    EXPECT_EQ(f.levels[3], 240);
    EXPECT_EQ(f.out[3].alpha, 255 * 240 / 256) << "a step fades, then shows the level";
    EXPECT_EQ(f.out[3].red, 200) << "one colour without the multicolour flag";
    // From 240 it takes 16 steps to reach zero. The four beyond that show that the level stays
    // there and does not wrap round in its byte.
    for (int i = 0; i < 20; ++i)
        MouseReactiveStep(f.st, f.Levels(), f.light, f.out);
    EXPECT_EQ(f.levels[3], 0);
    EXPECT_EQ(f.out[3].alpha, 0);
}

// Each block starts from a fresh fixture, because a step leaves levels and music state behind.
// Silence means something different in each audio mode.
TEST(MouseEffects, MusicSilentStates) {
    Fixture rings;
    rings.audio.audioMode = 1;
    MouseMusicStep(rings.st, rings.Levels(), rings.light, rings.audio, rings.out);
    for (const PerKeyColor& c : rings.out)
        EXPECT_EQ(c, (PerKeyColor{1, 2, 3, 255})) << "silence shows the background";

    Fixture columns;
    columns.audio.audioMode = 3;
    columns.levels.fill(0);
    MouseMusicStep(columns.st, columns.Levels(), columns.light, columns.audio, columns.out);
    for (const PerKeyColor& c : columns.out)
        EXPECT_EQ(c.alpha, 0) << "silence lights no column";

    Fixture bars;
    MouseMusicStep(bars.st, bars.Levels(), bars.light, bars.audio, bars.out);
    for (std::size_t led = 0; led < kMouseLights; ++led)
        EXPECT_EQ(bars.levels[led], 0) << "a silent band lights nothing";
    const int loud[9] = {2000, 2000, 2000, 2000, 2000, 2000, 2000, 2000, 2000};
    // The hook stores the nine band values in the music state, and the next step draws from them.
    // The step before it ran without sound, which is why it left the levels at zero.
    MouseMusicHook(bars.st.music, loud, 9, false);
    MouseMusicStep(bars.st, bars.Levels(), bars.light, bars.audio, bars.out);
    EXPECT_EQ(bars.levels[4], 255) << "a band at 2000 lights place 2 on";
    EXPECT_EQ(bars.levels[6], 0) << "but not place 0";

    Fixture still;
    still.audio.audioMode = 2;
    // The light is given a colour first, so a step that wrote anything to it in this mode would be
    // noticed.
    still.out[0] = {9, 9, 9, 9};
    MouseMusicStep(still.st, still.Levels(), still.light, still.audio, still.out);
    EXPECT_EQ(still.out[0], (PerKeyColor{9, 9, 9, 9}));
}

} // namespace
} // namespace kx::model
