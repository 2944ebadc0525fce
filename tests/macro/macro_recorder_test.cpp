/*
 * Drives a macro recorder with hand-made key and button events, their times given as plain
 * numbers, and compares the rows it ends up with. Linux key codes are first turned into a row of
 * the key table, and that row into a macro event. A recording gets its placement and delay mode
 * when it starts; inserting beside a row or replacing one also needs a selection. Rows are
 * flattened into short strings, so that order, direction and delay are checked together.
 */
#include "macro/macro_key_table.h"
#include "macro/macro_recorder.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

namespace kx {
namespace {

constexpr int kA = 30, kB = 48, kC = 46, kLShift = 42;

// Rows as "name:down|up:delay", the way a reviewer reads a macro.
std::vector<std::string> Describe(const MacroRecorder& r) {
    std::vector<std::string> out;
    for (const MacroActionRow& row : r.Rows())
        out.push_back(row.event ? row.nameKey + (row.event->down ? ":down:" : ":up:") +
                                      std::to_string(row.event->delay)
                                : row.nameKey);
    return out;
}

// Builds a ready-made row for tests that need content before recording starts. The code must be in
// the key table, since the lookup gives -1 for others and that would index far outside it.
MacroActionRow KeyRow(int evdev, bool down, int delay) {
    const int row = MacroKeyRowOfEvdev(evdev);
    MacroEvent e = MacroKeyEvent(row, down);
    e.delay = delay;
    return {e, MacroKeyTable()[static_cast<std::size_t>(row)].nameKey, false};
}

// A modifier's button value is a single bit, such as 0x01 for left Ctrl and 0x10 for right Ctrl,
// while an ordinary key carries its USB HID usage, such as 0x28 for Enter.
TEST(MacroKeyTable, LinuxCodesReachTheirRows) {
    struct Case {
        int evdev;
        int type;
        int button;
    } cases[] = {
        {69, kMacroKey, 0x53},          // Num Lock, not Pause
        {119, kMacroKey, 0x48},         // Pause
        {28, kMacroKey, 0x28},          // Enter
        {96, kMacroKey, 0x58},          // keypad Enter
        {98, kMacroKey, 0x54},          // keypad /, not /
        {53, kMacroKey, 0x38},          // /
        {29, kMacroModifierKey, 0x01},  // left Ctrl
        {97, kMacroModifierKey, 0x10},  // right Ctrl
        {54, kMacroModifierKey, 0x20},  // right Shift
        {100, kMacroModifierKey, 0x40}, // right Alt
        {126, kMacroModifierKey, 0x80}, // right Meta
        {99, kMacroKey, 0x46},          // Print
        {127, kMacroKey, 0x65},         // Menu
        {86, kMacroKey, 0x64},          // the 102nd key
        {89, kMacroKey, 0x87},          // Ro
        {124, kMacroKey, 0x89},         // Yen
        {121, kMacroKey, 0x85},         // keypad comma
        {122, kMacroKey, 0x90},         // Hangeul
        {123, kMacroKey, 0x91},         // Hanja
    };
    for (const Case& c : cases) {
        const int row = MacroKeyRowOfEvdev(c.evdev);
        ASSERT_GE(row, 0) << c.evdev;
        const MacroEvent e = MacroKeyEvent(row, true);
        EXPECT_EQ(e.type, c.type) << c.evdev;
        EXPECT_EQ(e.button, c.button) << c.evdev;
    }
    EXPECT_EQ(MacroKeyRowOfEvdev(113), -1); // mute: not a macro key
    EXPECT_EQ(MacroKeyRowOfEvdev(0), -1);
}

// Sets drop duplicates, so their sizes match the row count only if no two rows share a Linux code
// or a key code. The lookup in the loop checks that each code leads back to its own row.
TEST(MacroKeyTable, EveryRowHasItsOwnCodeAndKeyCode) {
    std::set<int> codes;
    std::set<std::array<std::uint8_t, 3>> keyCodes;
    for (int row = 0; row < kMacroKeyRows; ++row) {
        codes.insert(MacroKeyTable()[static_cast<std::size_t>(row)].evdev);
        keyCodes.insert(MacroKeyCode(row));
        EXPECT_EQ(MacroKeyRowOfEvdev(MacroKeyTable()[static_cast<std::size_t>(row)].evdev), row);
    }
    EXPECT_EQ(codes.size(), static_cast<std::size_t>(kMacroKeyRows));
    EXPECT_EQ(keyCodes.size(), static_cast<std::size_t>(kMacroKeyRows));
    EXPECT_EQ(MacroKeyCode(MacroKeyRowOfEvdev(kLShift)), (std::array<std::uint8_t, 3>{0x20, 2, 0}));
    EXPECT_EQ(MacroKeyCode(MacroKeyRowOfEvdev(kA)), (std::array<std::uint8_t, 3>{0x20, 0, 4}));
}

// The control's name picks the placement and, by its ending, the delay mode. A checked box turns
// the star button and a record-time control from real time to the fixed delay, while constant-time
// gives the fixed delay even when unchecked.
TEST(MacroRecordingTrigger, ControlsChooseModeAndDelay) {
    struct Case {
        const char* control;
        bool checked;
        RecordPlacement placement;
        DelayMode delay;
        int hookMode;
    } cases[] = {
        {"macro_btn_starredio", false, RecordPlacement::Append, DelayMode::RealTime, 4},
        {"macro_btn_starredio", true, RecordPlacement::Append, DelayMode::Fixed, 4},
        {"redio_previous_record_time", true, RecordPlacement::Before, DelayMode::Fixed, 8},
        {"redio_previous_ignore_time", false, RecordPlacement::Before, DelayMode::None, 8},
        {"redio_later_constant_time", false, RecordPlacement::After, DelayMode::Fixed, 16},
        {"redio_later_record_time", false, RecordPlacement::After, DelayMode::RealTime, 16},
        {"macro_action_edit", true, RecordPlacement::Replace, DelayMode::None, 32},
    };
    for (const Case& c : cases) {
        const auto t = RecordingTriggerOf(c.control, c.checked);
        ASSERT_TRUE(t) << c.control;
        EXPECT_EQ(t->placement, c.placement) << c.control;
        EXPECT_EQ(t->delay, c.delay) << c.control;
        EXPECT_EQ(HookModeOf(t->placement), c.hookMode) << c.control;
    }
    EXPECT_FALSE(RecordingTriggerOf("macro_btn_save", false));
}

// The leading number is read and held between 10 and 65535. Anything lower or without a number
// becomes 10 and brings a message, while too large a value is cut silently. The 14-digit case must
// reach the upper limit without overflowing on the way.
TEST(MacroRecorderFixedDelay, BoxIsReadAndBounded) {
    struct Case {
        const char* text;
        int value;
        const char* message;
    } cases[] = {
        {"5", 10, "message_text_31"},
        {"", 10, "message_text_31"},
        {"abc", 10, "message_text_31"},
        {"70000", 65535, nullptr},
        {"99999999999999", 65535, nullptr},
        {" 42ms", 42, nullptr},
        {"10", 10, nullptr},
    };
    for (const Case& c : cases) {
        // Each case needs a new recorder, because a text already taken isn't reported for
        // rewriting again. On a new one even "10", which needs no correction, asks for a rewrite.
        MacroRecorder r;
        const FixedDelayInput in = r.TakeFixedDelay(c.text);
        EXPECT_EQ(in.value, c.value) << c.text;
        EXPECT_TRUE(in.rewrite) << c.text;
        EXPECT_EQ(in.text, std::to_string(c.value)) << c.text;
        EXPECT_STREQ(in.messageKey ? in.messageKey : "", c.message ? c.message : "") << c.text;
    }
    MacroRecorder r;
    r.TakeFixedDelay("300");
    const FixedDelayInput again = r.TakeFixedDelay("300");
    EXPECT_FALSE(again.rewrite);
    EXPECT_EQ(again.value, 300);
}

// A row's delay is the wait after it, known only once the next event arrives: A down at 1000 gets
// 120 when A up comes at 1120. The last row stays 0. The gap 71300 - 1300 = 70000 is cut to 65535.
TEST(MacroRecorderTiming, EachRowWaitsUntilTheNextEvent) {
    MacroRecorder real;
    real.Start({RecordPlacement::Append, DelayMode::RealTime});
    real.OnKey(kA, true, 1000);
    real.OnKey(kA, false, 1120);
    real.OnKey(kB, true, 1300);
    real.OnKey(kB, false, 71300); // beyond the largest delay
    EXPECT_EQ(Describe(real),
              (std::vector<std::string>{"keyboard_key_A:down:120", "keyboard_key_A:up:180",
                                        "keyboard_key_B:down:65535", "keyboard_key_B:up:0"}));

    MacroRecorder fixed;
    // Entering 5 stores the lower bound 10, which then replaces the true gaps of 400 and 500. The
    // last row gets it too, since a fixed delay doesn't depend on a following event.
    fixed.TakeFixedDelay("5");
    fixed.Start({RecordPlacement::Append, DelayMode::Fixed});
    for (std::uint32_t t : {0u, 400u, 900u})
        fixed.OnKey(kC, t != 400u, t);
    EXPECT_EQ(Describe(fixed),
              (std::vector<std::string>{"keyboard_key_C:down:10", "keyboard_key_C:up:10",
                                        "keyboard_key_C:down:10"}));

    MacroRecorder none;
    none.Start({RecordPlacement::Append, DelayMode::None});
    none.OnKey(kA, true, 0);
    none.OnKey(kA, false, 5000);
    EXPECT_EQ(Describe(none),
              (std::vector<std::string>{"keyboard_key_A:down:0", "keyboard_key_A:up:0"}));
}

TEST(MacroRecorderTiming, WrappedServerClockStillGivesTheGap) {
    MacroRecorder r;
    r.Start({RecordPlacement::Append, DelayMode::RealTime});
    // The unsigned 32-bit time wraps here: 0x10 steps lead up to zero and 0x20 more follow, so the
    // gap is 0x30. Comparing the raw values would see time running backwards.
    r.OnKey(kA, true, 0xFFFFFFF0u);
    r.OnKey(kA, false, 0x20u);
    EXPECT_EQ(r.Rows()[0].event->delay, 0x30);
}

TEST(MacroRecorderRepeats, HeldKeyGivesOneDownAndOneUp) {
    MacroRecorder r;
    r.Start({RecordPlacement::Append, DelayMode::None});
    r.OnKey(kLShift, true, 0);
    // Nine presses of A without a release in between, of which only the first makes a row. Shift
    // counts as held all the while, so its own release is still recorded afterwards.
    for (std::uint32_t t = 10; t < 100; t += 10)
        r.OnKey(kA, true, t); // auto-repeat, Shift still held
    r.OnKey(kA, false, 100);
    r.OnKey(kLShift, false, 110);
    EXPECT_EQ(Describe(r),
              (std::vector<std::string>{"keyboard_key_LShift:down:0", "keyboard_key_A:down:0",
                                        "keyboard_key_A:up:0", "keyboard_key_LShift:up:0"}));
}

// Two things must be forgotten between recordings: what was held, or the second presses would pass
// for repeats, and the time of the last event, or the old left-button row would get 5000 - 10 =
// 4990 as its delay. The rows themselves stay.
TEST(MacroRecorderRepeats, NewRecordingStartsClean) {
    MacroRecorder r;
    r.Start({RecordPlacement::Append, DelayMode::RealTime});
    r.OnKey(kA, true, 0);
    r.OnButton(MouseButton::Left, true, 10, 0, 0);
    r.Stop(); // A and the left button still held
    r.Start({RecordPlacement::Append, DelayMode::RealTime});
    EXPECT_EQ(r.OnKey(kA, true, 5000), MacroRecorder::Outcome::Added);
    EXPECT_EQ(r.OnButton(MouseButton::Left, true, 5100, 0, 0), MacroRecorder::Outcome::Added);
    // The first event of this recording leaves the earlier rows' delays alone.
    EXPECT_EQ(Describe(r),
              (std::vector<std::string>{"keyboard_key_A:down:10", "mouse_key_left:down:0",
                                        "keyboard_key_A:down:100", "mouse_key_left:down:0"}));
}

// A left press inside the stop area is ignored, so that ending a recording doesn't record itself.
// The area is x, y, width and height: 120,110 lies inside, 99,110 just left of it. The right
// button is recorded even there.
TEST(MacroRecorderButtons, FilterAndStopArea) {
    MacroRecorder r;
    r.SetStopArea({100, 100, 80, 30});
    r.Start({RecordPlacement::Append, DelayMode::None});
    struct Step {
        MouseButton button;
        bool press;
        int x, y;
        MacroRecorder::Outcome expected;
    } steps[] = {
        {MouseButton::Back, true, 0, 0, MacroRecorder::Outcome::Added},
        {MouseButton::Forward, true, 0, 0, MacroRecorder::Outcome::Added},
        {MouseButton::Forward, true, 0, 0, MacroRecorder::Outcome::Ignored},
        {MouseButton::Back, false, 0, 0, MacroRecorder::Outcome::Added},
        {MouseButton::Forward, false, 0, 0, MacroRecorder::Outcome::Added},
        {MouseButton::Left, true, 120, 110, MacroRecorder::Outcome::Ignored}, // the stop button
        {MouseButton::Left, false, 120, 110, MacroRecorder::Outcome::Ignored},
        {MouseButton::Right, true, 120, 110, MacroRecorder::Outcome::Added},
        {MouseButton::Left, true, 99, 110, MacroRecorder::Outcome::Added},
        {MouseButton::Left, true, 50, 50, MacroRecorder::Outcome::Ignored},
    };
    // The ignored press in the stop area must not mark the left button as held, or the one at
    // 99,110 would be dropped. That one does mark it, so the press at 50,50 is a repeat.
    for (const Step& s : steps)
        EXPECT_EQ(r.OnButton(s.button, s.press, 0, s.x, s.y), s.expected)
            << static_cast<int>(s.button) << s.press << s.x;
    EXPECT_EQ(Describe(r),
              (std::vector<std::string>{"mouse_key_back:down:0", "mouse_key_forward:down:0",
                                        "mouse_key_back:up:0", "mouse_key_forward:up:0",
                                        "mouse_key_right:down:0", "mouse_key_left:down:0"}));
    EXPECT_EQ(r.Rows()[1].event->button, 16);
    EXPECT_EQ(r.Rows()[0].event->button, 8);
    EXPECT_TRUE(r.Rows()[0].mouse);
}

struct PlacementCase {
    const char* name;
    RecordPlacement placement;
    int selected;
    std::vector<std::string> rows;
    int selectedAfter;
};

class MacroRecorderPlacement : public ::testing::TestWithParam<PlacementCase> {};

// The old delays 7 and 8 must survive, even where new rows land right behind an old one. Append
// and after leave the selection on the last new row; before keeps it on the row that was selected,
// so two insertions move 1 to 3. Replace sends both events to one row, which keeps its own "up"
// and 8.
TEST_P(MacroRecorderPlacement, RowsGoWhereTheModeSays) {
    const PlacementCase& c = GetParam();
    MacroRecorder r;
    r.SetRows({KeyRow(kA, true, 7), KeyRow(kA, false, 8)});
    r.Select(c.selected);
    r.Start({c.placement, DelayMode::RealTime});
    r.OnKey(kB, true, 1000);
    r.OnKey(kB, false, 1050);
    EXPECT_EQ(Describe(r), c.rows);
    EXPECT_EQ(r.Selected(), c.selectedAfter);
}

INSTANTIATE_TEST_SUITE_P(
    Modes, MacroRecorderPlacement,
    ::testing::Values(PlacementCase{"append",
                                    RecordPlacement::Append,
                                    0,
                                    {"keyboard_key_A:down:7", "keyboard_key_A:up:8",
                                     "keyboard_key_B:down:50", "keyboard_key_B:up:0"},
                                    3},
                      PlacementCase{"before",
                                    RecordPlacement::Before,
                                    1,
                                    {"keyboard_key_A:down:7", "keyboard_key_B:down:50",
                                     "keyboard_key_B:up:0", "keyboard_key_A:up:8"},
                                    3},
                      PlacementCase{"beforeFirst",
                                    RecordPlacement::Before,
                                    0,
                                    {"keyboard_key_B:down:50", "keyboard_key_B:up:0",
                                     "keyboard_key_A:down:7", "keyboard_key_A:up:8"},
                                    2},
                      PlacementCase{"after",
                                    RecordPlacement::After,
                                    0,
                                    {"keyboard_key_A:down:7", "keyboard_key_B:down:50",
                                     "keyboard_key_B:up:0", "keyboard_key_A:up:8"},
                                    2},
                      PlacementCase{"beforeNothingSelected",
                                    RecordPlacement::Before,
                                    -1,
                                    {"keyboard_key_A:down:7", "keyboard_key_A:up:8"},
                                    -1},
                      PlacementCase{"replace",
                                    RecordPlacement::Replace,
                                    1,
                                    {"keyboard_key_A:down:7", "keyboard_key_B:up:8"},
                                    1}),
    [](const auto& info) { return std::string(info.param.name); });

// With the limit already reached, a press adds a row without an event. Held keys are still
// tracked, so the repeat adds nothing and the release adds a second empty row, while the event
// list stays at the limit.
TEST(MacroRecorderLimit, EventsBeyondTheLimitAddEmptyRows) {
    MacroRecorder r;
    r.SetRows(std::vector<MacroActionRow>(kMaxMacroEvents, KeyRow(kA, true, 0)));
    r.Start({RecordPlacement::Append, DelayMode::None});
    EXPECT_EQ(r.OnKey(kB, true, 0), MacroRecorder::Outcome::Placeholder);
    EXPECT_EQ(r.OnKey(kB, true, 0), MacroRecorder::Outcome::Ignored); // repeat
    EXPECT_EQ(r.OnKey(kB, false, 0), MacroRecorder::Outcome::Placeholder);
    ASSERT_EQ(r.Rows().size(), static_cast<std::size_t>(kMaxMacroEvents + 2));
    EXPECT_FALSE(r.Rows().back().event);
    EXPECT_EQ(r.Rows().back().nameKey, "macro_action");
    EXPECT_EQ(r.Events().size(), static_cast<std::size_t>(kMaxMacroEvents));
}

// Replacing changes which key or button a row stands for, but not what it does with it: a
// middle-button release put over an A press remains a press with delay 40.
TEST(MacroRecorderReplace, KeepsActionAndDelayAndSkipsEmptyRows) {
    MacroRecorder r;
    r.SetRows({KeyRow(kA, true, 40), {std::nullopt, "macro_action", false}});
    r.Select(0);
    r.Start({RecordPlacement::Replace, DelayMode::None});
    EXPECT_EQ(r.OnButton(MouseButton::Middle, false, 0, 0, 0), MacroRecorder::Outcome::Replaced);
    const MacroEvent& e = *r.Rows()[0].event;
    EXPECT_EQ(e.type, kMacroMouseButton);
    EXPECT_EQ(e.button, 4);
    EXPECT_TRUE(e.down);
    EXPECT_EQ(e.delay, 40);
    EXPECT_TRUE(r.Rows()[0].mouse);
    // The selection moves while recording goes on, and the next event follows it. Row 1 has no
    // event whose action and delay could be kept, so the key is ignored.
    r.Select(1);
    EXPECT_EQ(r.OnKey(kC, true, 0), MacroRecorder::Outcome::Ignored);
}

TEST(MacroRecorder, NothingIsRecordedOutsideARecording) {
    MacroRecorder r;
    EXPECT_EQ(r.OnKey(kA, true, 0), MacroRecorder::Outcome::Ignored);
    r.Start({RecordPlacement::Append, DelayMode::None});
    r.Stop();
    EXPECT_EQ(r.OnButton(MouseButton::Left, true, 0, 0, 0), MacroRecorder::Outcome::Ignored);
    EXPECT_TRUE(r.Rows().empty());
}

} // namespace
} // namespace kx
