// Which panel control changes which of the keyboard's nine settings, and
// whether the change travels to the keyboard's record.
#include "device/model/keyboard/keyboard_settings.h"

#include <gtest/gtest.h>

namespace kx::model {
namespace {

// These values differ from the results expected in the cases below, so a control that changed
// nothing would be noticed.
KeyboardSystemSettings Base() {
    KeyboardSystemSettings s;
    s.repeat = 40;
    s.repeatDelay = 1;
    s.pollingRate = 3;
    s.pollingRate24G = 2;
    s.sleep = 1;
    return s;
}

TEST(KeyboardSettingsPanel, EachControlChangesItsOwnValue) {
    using S = KeyboardSystemSettings;
    // After the control's name, an input carries its checked state, the slider value, the index of
    // the first selected sleep option (-1 for none) and whether a polling rate is meant for 2.4
    // GHz. The member pointer names the one field that should move, so a single loop can check
    // them all.
    const struct {
        SettingInput input;
        std::uint16_t S::*field;
        std::uint16_t expected;
        bool writeRecord;
    } cases[] = {
        {{"polling_rate_option_5", true, 0, -1, false}, &S::pollingRate, 5, true},
        {{"polling_rate_option_6", true, 0, -1, true}, &S::pollingRate24G, 6, true},
        {{"dormancy_set_option_4", true, 0, 4, false}, &S::sleep, 4, true},
        // The first selected sleep option counts, not the one that sent the change.
        {{"dormancy_set_option_2", false, 0, 3, false}, &S::sleep, 3, true},
        {{"dormancy_set_option_2", false, 0, -1, false}, &S::sleep, 0, true},
        {{"winlockflag_option", true, 0, -1, false}, &S::winFlag, 1, true},
        {{"wflag_option", true, 0, -1, false}, &S::wFlag, 1, true},
        {{"6flag_option", true, 0, -1, false}, &S::key6Flag, 1, true},
        {{"closeProgram_check", true, 0, -1, false}, &S::closeApp, 1, false},
        {{"repeat_delay_check_3", true, 0, -1, false}, &S::repeatDelay, 3, false},
        {{"repeat_rate_slider", false, 77, -1, false}, &S::repeat, 77, false},
    };
    for (const auto& c : cases) {
        const auto change = ApplySettingInput(Base(), c.input);
        // Fatal, because the lines below dereference the result.
        ASSERT_TRUE(change) << c.input.name;
        EXPECT_EQ(change->settings.*c.field, c.expected) << c.input.name;
        EXPECT_EQ(change->writeRecord, c.writeRecord) << c.input.name;
        // Nothing else moves.
        KeyboardSystemSettings rest = change->settings;
        // Putting the expected field back to its base value leaves a settings object that must
        // equal the base; any other field the control touched would show up here.
        rest.*c.field = Base().*c.field;
        EXPECT_EQ(rest, Base()) << c.input.name;
    }
}

// The names cover an index one past the last option (7, 5 and 4), a missing or non-numeric index,
// controls that belong elsewhere, and a valid name with an extra character. Each must give an
// empty result, not a change with default values.
TEST(KeyboardSettingsPanel, ForeignAndOutOfRangeControlsAreNotSettings) {
    for (const char* name :
         {"polling_rate_option_7", "polling_rate_option_", "polling_rate_option_x",
          "dormancy_set_option_5", "repeat_delay_check_4", "pointer_speed_slider", "deng_Op_tab",
          "winlockflag_option2"})
        EXPECT_FALSE(ApplySettingInput(Base(), {name, true, 0, -1, false})) << name;
}

TEST(KeyboardSettingsPanel, ValuesOutsideThePanelAreHeldToIt) {
    KeyboardSystemSettings s;
    s.repeat = 500;
    s.repeatDelay = 9;
    s.pollingRate = 7;
    s.pollingRate24G = 0xFFFF;
    s.sleep = 5;
    // Flags are reduced to 0 or 1 and not reset: 2 and 300 both become 1, while 0 stays 0.
    s.key6Flag = 2;
    s.wFlag = 0;
    s.winFlag = 300;
    s.closeApp = 1;
    const KeyboardSystemSettings c = ClampSettings(s);
    EXPECT_EQ(c.repeat, 500) << "the slider's range is the skin's";
    EXPECT_EQ(c.repeatDelay, 0) << "shown as the first option, and now meaning it";
    // The record leaves the keyboard's own bytes for these (see KeyboardRecord).
    EXPECT_EQ(c.pollingRate, 7);
    EXPECT_EQ(c.pollingRate24G, 0xFFFF);
    EXPECT_EQ(c.sleep, 5);
    EXPECT_EQ(c.key6Flag, 1);
    EXPECT_EQ(c.wFlag, 0);
    EXPECT_EQ(c.winFlag, 1);
    EXPECT_EQ(c.closeApp, 1);
    // Settings already within range must come through unchanged.
    EXPECT_EQ(ClampSettings(Base()), Base());
}

} // namespace
} // namespace kx::model
