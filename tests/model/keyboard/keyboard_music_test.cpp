#include "device/model/keyboard/keyboard_music.h"
#include "device/model/keyboard/keyboard_wave.h"

#include <gtest/gtest.h>

#include <set>
#include <utility>

namespace kx::model {
namespace {

using CellSet = std::set<std::pair<int, int>>; // (column, row)

// Wide and tall keys fill several cells of the map; a picture decides such a
// key by the last of its cells drawn, so the checks look at single-cell keys.
bool SingleCell(int column, int row) {
    const std::uint8_t p = KeyColumns()[column][row];
    if (p >= kFirstLamp)
        return false;
    int cells = 0;
    for (const auto& col : KeyColumns())
        for (std::uint8_t q : col)
            cells += q == p;
    return cells == 1;
}

// One keyboard's music inputs and drawing state, stepped from a known start.
struct Music {
    KeyboardMusicState m;
    KeyboardLightState st;
    Levels levels{};
    std::array<PerKeyColor, kLightPositions> colours{};
    LightSetting light;
    AudioLightSetting audio;

    explicit Music(int subMode) {
        light.mode = 29;
        light.brightness = 4;
        light.direction = 1;
        audio.audioMode = static_cast<std::uint8_t>(subMode);
        audio.fgRed = 200;
        audio.bkBlue = 50;
        ResetMusicInputs(m);
    }
    void Deliver(const std::array<int, kMusicBands>& bands) {
        TakeMusicLevels(m, bands.data(), static_cast<int>(bands.size()), false);
    }
    void Step() { MusicRhythmStep(m, st, levels, light, audio, colours); }
    // Cells of the key map lit by the last step (level 255).
    CellSet Lit() const {
        CellSet lit;
        for (int c = 0; c < static_cast<int>(kKeyColumns); ++c)
            for (int r = 0; r < static_cast<int>(kKeyRows); ++r) {
                if (SingleCell(c, r) && levels[KeyColumns()[c][r]] == 255)
                    lit.insert({c, r});
            }
        return lit;
    }
};

std::array<int, kMusicBands> All(int level) {
    std::array<int, kMusicBands> a;
    a.fill(level);
    return a;
}

// The cells of the map that hold keys, filtered.
template <typename F> CellSet Cells(F keep) {
    CellSet s;
    for (int c = 0; c < static_cast<int>(kKeyColumns); ++c)
        for (int r = 0; r < static_cast<int>(kKeyRows); ++r)
            if (SingleCell(c, r) && keep(c, r))
                s.insert({c, r});
    return s;
}

TEST(KeyboardMusic, SilenceCurves) {
    struct Case {
        std::int64_t level;
        int g, u;
    } cases[] = {{0, 600, 600}, {1000, 300, 300}, {2000, 0, 0},
                 {2003, 0, 0},  {2004, 500, -1},  {1'000'000'000, 500, -299'999'400}};
    for (const Case& c : cases) {
        EXPECT_EQ(MusicG(c.level), c.g) << c.level;
        EXPECT_EQ(MusicU(c.level), c.u) << c.level;
    }
}

TEST(KeyboardMusic, LitCellsOfEachPictureForSilenceMidAndFull) {
    struct Case {
        const char* name;
        int subMode;
        int level;
        CellSet lit;
    };
    const Case cases[] = {
        {"rising columns, silence", 0, 0, {}},
        {"rising columns, 2000", 0, 2000, Cells([](int, int r) { return r >= 1; })},
        {"rising columns, 2004", 0, 2004, Cells([](int, int) { return true; })},
        {"rising columns, 1000", 0, 1000, Cells([](int, int r) { return r >= 4; })},
        {"mirrored bars, silence", 1, 0, {}},
        {"mirrored bars, 2000", 1, 2000,
         Cells([](int c, int) { return (c >= 2 && c <= 8) || (c >= 9 && c <= 19); })},
        // Groups sum 2, 3, 3, 4, 5 and 7 levels, divided by 3: with 3000 each the
        // first group (row 5) is 2000, the others 3000 and more (G = 500).
        {"horizontal bars, silence", 5, 0, {}},
        {"horizontal bars, 3000 each", 5, 3000,
         Cells([](int c, int r) { return r == 5 ? c <= 20 : c == 0; })},
        {"split bars, silence (odd rows keep column 0)", 6, 0,
         Cells([](int c, int r) { return r % 2 == 1 && c == 0; })},
        // Groups of 2, 2, 3, 4, 5, 5 levels of 2004: 1336 (n = 7) for rows 0 and 1,
        // G = 500 (n = 19) below.
        {"split bars, 2004", 6, 2004, Cells([](int c, int r) {
             const int n = r < 2 ? 7 : 19;
             return r % 2 == 1 ? c <= 23 - n : c >= n;
         })},
    };
    for (const Case& c : cases) {
        Music music(c.subMode);
        music.Deliver(All(c.level));
        music.Step();
        EXPECT_EQ(music.Lit(), c.lit) << c.name;
    }
}

TEST(KeyboardMusic, HorizontalBarGroupLevels) {
    // Row 5 takes the first group (levels 0 and 1): 3000 + 3000 over 3 is 2000,
    // lighting columns 0 to 20; 2004 and more give G = 500 and column 0 only.
    struct Case {
        int each;
        int lastLit;
    } cases[] = {{3000, 20}, {3006, 0}};
    for (const Case& c : cases) {
        Music music(5);
        std::array<int, kMusicBands> bands{};
        bands[0] = bands[1] = c.each;
        music.Deliver(bands);
        music.Step();
        EXPECT_EQ(music.Lit(), Cells([&](int col, int r) { return r == 5 && col <= c.lastLit; }))
            << c.each;
    }
}

TEST(KeyboardMusic, AfterTheLevelsStopColumnsDrainFromTheTop) {
    Music music(0);
    music.Deliver(All(2004));
    music.Step();
    const std::uint8_t top = KeyColumns()[12][0];
    const std::uint8_t below = KeyColumns()[12][1];
    ASSERT_TRUE(SingleCell(12, 0) && SingleCell(12, 1));
    ASSERT_EQ(music.levels[below], 255);
    music.Step(); // the store was cleared by the first step: silence
    // The top row always fades; a cell below waits while the one above is lit.
    EXPECT_LT(music.levels[top], 255);
    EXPECT_GT(music.levels[top], 9);
    EXPECT_EQ(music.colours[top].red, 200); // still the foreground while above 9
    EXPECT_EQ(music.levels[below], 255);
    for (int i = 0; i < 200; ++i)
        music.Step();
    EXPECT_TRUE(music.Lit().empty());
    EXPECT_EQ(music.colours[below], (PerKeyColor{0, 0, 50, 255}));
}

TEST(KeyboardMusic, UnlitCellsShowTheBackgroundAtFullBrightness) {
    Music music(0);
    music.Step();
    const std::uint8_t p = KeyColumns()[5][2];
    EXPECT_EQ(music.colours[p], (PerKeyColor{0, 0, 50, 255}));
    music.Deliver(All(2004));
    music.Step();
    EXPECT_EQ(music.colours[p], (PerKeyColor{200, 0, 0, 255 * 255 / 256}));
}

TEST(KeyboardMusic, RingsLightFromTheCentreWithLoudness) {
    Music silent(3);
    silent.Step();
    int lit = 0;
    for (std::size_t p = 0; p < kLightPositions; ++p)
        lit += RingOf(static_cast<std::uint8_t>(p)) != kNoRing && silent.levels[p] == 255;
    EXPECT_EQ(lit, 0);
    EXPECT_EQ(silent.st.phase, 20); // the phase advances by m = 20 in silence

    Music loud(3);
    loud.Deliver(All(2000));
    loud.Step();
    for (std::size_t p = 0; p < kLightPositions; ++p) {
        if (RingOf(static_cast<std::uint8_t>(p)) != kNoRing) {
            EXPECT_EQ(loud.levels[p], 255) << p;
        }
    }
    EXPECT_EQ(loud.st.phase, 0);
}

TEST(KeyboardMusic, BeatTriggerOnlyInItsMode) {
    KeyboardMusicState m;
    const std::array<int, kMusicBands> loud = All(2000); // t = 25 per delivery
    EXPECT_FALSE(TakeMusicLevels(m, loud.data(), 25, true));
    EXPECT_FALSE(TakeMusicLevels(m, loud.data(), 25, true));
    EXPECT_EQ(m.beatSum, 50u);
    EXPECT_EQ(m.levels, (std::array<std::int32_t, kMusicBands>{})); // taken by the beat
    EXPECT_TRUE(TakeMusicLevels(m, loud.data(), 25, true));
    EXPECT_EQ(m.beatSum, 0u);

    KeyboardMusicState other;
    for (int i = 0; i < 5; ++i)
        EXPECT_FALSE(TakeMusicLevels(other, loud.data(), 25, false));
    EXPECT_EQ(other.beatSum, 0u);
    EXPECT_EQ(other.levels[24], 2000);
}

TEST(KeyboardMusic, HooksTakeAtMostWhatTheyAreGiven) {
    KeyboardMusicState m;
    const std::array<int, kMusicBands> loud = All(777);
    TakeMusicLevels(m, loud.data(), 25, false);
    const int three[] = {1, 2, 3};
    TakeMusicLevels(m, three, 3, false);
    EXPECT_EQ(m.levels[2], 3);
    EXPECT_EQ(m.levels[3], 0); // not a leftover of the earlier delivery
    TakeMusicLevels(m, loud.data(), -4, false);
    EXPECT_EQ(m.levels[0], 0);
    TakeMusicLevels(m, nullptr, 500, false);
    EXPECT_EQ(m.levels[0], 0);

    const int screen[] = {0x1234, 0x56, 0x78};
    TakeMusicColours(m, screen, 3);
    EXPECT_EQ(m.colours, (std::array<std::int32_t, 6>{0x1234, 0x56, 0x78, 0, 0, 0}));
}

TEST(KeyboardMusic, ScreenColourModeFillsTheWholeBuffer) {
    KeyboardMusicState m;
    const int screen[] = {0x1FF, 0x80, 0x10, 5, 5, 5};
    TakeMusicColours(m, screen, 6);
    LightSetting s;
    s.brightness = 2;
    std::array<PerKeyColor, kLightPositions> out{};
    MusicColorStep(m, s, out);
    for (const PerKeyColor& c : out)
        ASSERT_EQ(c, (PerKeyColor{0xFF, 0x80, 0x10, BrightnessAlpha(2)}));
}

TEST(KeyboardMusic, BeatRipplesFadeEveryPositionAndTurnTheColourWheel) {
    Music music(2);
    music.audio.sevenColor = 1;
    music.levels.fill(255);
    music.st.colorIndex.fill(190);
    music.Step();
    for (std::size_t p = 0; p < kLightPositions; ++p) {
        ASSERT_EQ(music.levels[p], 215) << p;
        ASSERT_EQ(music.st.colorIndex[p], 7) << p;
    }
    EXPECT_EQ(music.colours[100].red, WheelColor(7).red);
}

TEST(KeyboardMusic, UnknownSubModeDrawsNothing) {
    Music music(7);
    music.colours.fill({1, 2, 3, 4});
    music.Deliver(All(2004));
    music.Step();
    EXPECT_EQ(music.colours[0], (PerKeyColor{1, 2, 3, 4}));
    EXPECT_TRUE(music.Lit().empty());
}

} // namespace
} // namespace kx::model
