/*
 * Feeds synthetic spectra to a MusicMapping and compares the band levels, the delivery rhythm and
 * the blocks built for the hooks with hand-computed integers. A message runs one pass for each
 * family entry given to the constructor, and a pass turns the old level L and the band's summed
 * change d into (L + d) / 20, truncated. State carries over from one message to the next, so the
 * order of OnSpectrum calls inside a test matters.
 */
#include "audio/music_mapping.h"

#include <gtest/gtest.h>

namespace kx::audio {
namespace {

using Family = MusicMapping::Family;

// The spectrum whose first band (entries 0..19) holds `each`.
SpectrumBlock FirstBand(int32_t each) {
    SpectrumBlock s{};
    for (int i = 0; i < kBandWidth; ++i)
        s[static_cast<size_t>(i)] = each;
    return s;
}

// All passes of one message see the same d: 20000 / 20 = 1000, then (1000 + 20000) / 20 = 1050,
// then 21050 / 20 = 1052, where the level settles.
TEST(MusicMapping, OnePassPerEntryOfTheFamily) {
    // A step from silence to 1000 in band 0: d sums to 20000 per pass.
    struct Case {
        int keyboardEntries;
        std::vector<int32_t> afterPasses;
    } cases[] = {{1, {1000}}, {2, {1050}}, {4, {1052}}};
    for (const Case& c : cases) {
        MusicMapping m(
            std::vector<Family>(static_cast<size_t>(c.keyboardEntries), Family::Keyboard));
        m.OnSpectrum(FirstBand(1000));
        EXPECT_EQ(m.KeyboardLevels()[0], c.afterPasses.back()) << c.keyboardEntries;
        EXPECT_EQ(m.KeyboardLevels()[1], 0);
    }
}

TEST(MusicMapping, ASteadyToneDecays) {
    MusicMapping one({Family::Keyboard});
    // 19980 in one pass gives 999, then the steady spectrum has no difference.
    one.OnSpectrum(FirstBand(999));
    ASSERT_EQ(one.KeyboardLevels()[0], 999);
    // With d at 0 a pass only divides by 20: 999, 49, 2, 0.
    for (int32_t expected : {49, 2, 0, 0}) {
        one.OnSpectrum(FirstBand(999));
        EXPECT_EQ(one.KeyboardLevels()[0], expected);
    }
    // With the four keyboard entries of the device list it is gone within one message.
    MusicMapping four(std::vector<Family>(4, Family::Keyboard));
    four.OnSpectrum(FirstBand(999));
    four.OnSpectrum(FirstBand(999));
    EXPECT_EQ(four.KeyboardLevels()[0], 0);
}

TEST(MusicMapping, AlternatingInputKeepsTheLevelUp) {
    MusicMapping m({Family::Keyboard});
    int32_t level = 0;
    for (int i = 0; i < 6; ++i) {
        // A fall from 1000 to 0 counts as much as a rise, so d is 20000 in each round.
        m.OnSpectrum(FirstBand(i % 2 ? 0 : 1000));
        level = (level + 20000) / 20;
        EXPECT_EQ(m.KeyboardLevels()[0], level) << i;
    }
}

TEST(MusicMapping, DeliversOnEveryThirdMessage) {
    MusicMapping m({Family::Keyboard, Family::Keyboard, Family::Mouse, Family::None, Family::Mouse,
                    Family::Keyboard});
    std::vector<int> keyboard, mouse;
    for (int message = 1; message <= 9; ++message) {
        // The rhythm counts messages, not list entries: three keyboard and two mouse entries still
        // share one rhythm.
        const MusicMapping::Delivery d = m.OnSpectrum(FirstBand(message * 10));
        if (d.keyboard)
            keyboard.push_back(message);
        if (d.mouse)
            mouse.push_back(message);
    }
    EXPECT_EQ(keyboard, (std::vector<int>{3, 6, 9}));
    EXPECT_EQ(mouse, (std::vector<int>{3, 6, 9}));
}

TEST(MusicMapping, BlocksForTheHooks) {
    MusicMapping m({Family::Keyboard, Family::Mouse});
    SpectrumBlock s{};
    for (size_t i = 0; i < s.size(); ++i)
        s[i] = static_cast<int32_t>(i / kBandWidth + 1) * 20; // band b: 20 (b + 1) per entry
    m.OnSpectrum(s);
    // Band b sums to 400 (b + 1), so one pass gives 20 (b + 1). The keyboard block holds bands 0
    // to 24, the mouse block bands 1 to 9, and the next slot of each stays 0.
    const MusicLevelsBlock kb = m.KeyboardBlock();
    const MusicLevelsBlock ms = m.MouseBlock();
    EXPECT_EQ(kb[0], 20);
    EXPECT_EQ(kb[24], 500);
    EXPECT_EQ(kb[25], 0);
    EXPECT_EQ(ms[0], 40); // the mouse's band 1 first
    EXPECT_EQ(ms[8], 200);
    EXPECT_EQ(ms[9], 0);
    EXPECT_EQ(MusicMapping::FamilyOfType(9), Family::Keyboard);
    EXPECT_EQ(MusicMapping::FamilyOfType(6), Family::Mouse);
    EXPECT_EQ(MusicMapping::FamilyOfType(3), Family::None);
}

} // namespace
} // namespace kx::audio
