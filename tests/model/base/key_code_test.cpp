// Showing a key code in the key assignment form and reading it back: every
// value table and the keyboard key table survive the round trip, values too
// large for their byte are clamped rather than wrapped, and codes the form
// cannot show stay as they are.
#include "device/model/base/key_code_form.h"
#include "macro/macro_key_table.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>

namespace kx {

std::ostream& operator<<(std::ostream& os, const KeyCode& c) {
    char text[16];
    std::snprintf(text, sizeof text, "%02X %02X %02X", c.type, c.value1, c.value2);
    return os << text;
}

namespace model {
namespace {

constexpr int kMacros = 3;
const KeyCode kKeyA{0x20, 0x00, 0x04};

KeyListEntry EntryWith(KeyCode current, KeyCode defaultCode = {0x55, 0x00, 0x00}) {
    KeyListEntry e;
    e.current = current;
    e.defaultCode = defaultCode;
    return e;
}

// Shows the key's current code on a form that starts as the panel's reset leaves it.
KeyCodeForm Shown(const KeyListEntry& entry) {
    KeyCodeForm form;
    ResetFormInputs(form);
    ShowKeyCode(form, entry, entry.current, kMacros);
    return form;
}

KeyCode RoundTrip(const KeyListEntry& entry) {
    KeyCodeForm form = Shown(entry);
    return ReadKeyCode(form, entry);
}

TEST(KeyCodeForm, EveryRowOfThePageListsComesBack) {
    const struct {
        int page;
        std::size_t rows;
        int KeyCodeForm::*item;
    } pages[] = {
        {kPageMouseButton, 5, &KeyCodeForm::mouseButton},
        {kPageDpi, 3, &KeyCodeForm::dpi},
        {kPageMedia, 18, &KeyCodeForm::media},
        {kPageSystem, 3, &KeyCodeForm::system},
        {kPageShortcut, 11, &KeyCodeForm::shortcut},
    };
    for (const auto& p : pages) {
        const auto rows = FunctionRows(p.page);
        ASSERT_EQ(rows.size(), p.rows) << "page " << p.page;
        for (std::size_t i = 0; i < rows.size(); ++i) {
            const KeyListEntry entry = EntryWith(rows[i].code);
            KeyCodeForm form = Shown(entry);
            EXPECT_EQ(form.page, p.page) << rows[i].nameKey;
            EXPECT_EQ(form.*p.item, static_cast<int>(i)) << rows[i].nameKey;
            EXPECT_EQ(ReadKeyCode(form, entry), rows[i].code) << rows[i].nameKey;
        }
    }
}

TEST(KeyCodeForm, EveryKeyboardKeyComesBackOnItsPage) {
    const auto keys = KeyboardKeyTable();
    ASSERT_EQ(keys.size(), 142u);
    for (std::size_t row = 0; row < keys.size(); ++row) {
        const KeyboardKeyRow& k = keys[row];
        const KeyListEntry entry = EntryWith(k.code);
        const KeyCodeForm form = Shown(entry);
        int page = kPageNone; // the keyboard's own function keys are no choice of the panel
        if (k.code.type == 0x20)
            page = kPageKeyboard;
        else if (k.code.type == 0x30)
            page = kPageMedia;
        else if (k.code.type == 0x40)
            page = kPageSystem;
        EXPECT_EQ(form.page, page) << k.nameKey;
        EXPECT_EQ(RoundTrip(entry), k.code) << k.nameKey;
        if (page == kPageKeyboard && row >= std::size_t(kModifierRows)) {
            EXPECT_EQ(form.keyRow, static_cast<int>(row)) << k.nameKey;
            EXPECT_EQ(form.modifier, 0) << k.nameKey;
        }
        // As its key's own default it is the default page.
        const KeyListEntry own = EntryWith(k.code, k.code);
        EXPECT_EQ(Shown(own).page, kPageDefault) << k.nameKey;
        EXPECT_EQ(RoundTrip(own), k.code) << k.nameKey;
    }
}

TEST(KeyCodeForm, ModifierMasks) {
    const struct {
        KeyCode code;
        int page;
        int option;
        KeyCode read;
    } cases[] = {
        {{0x20, 0x01, 0x04}, kPageKeyboard, 1, {0x20, 0x01, 0x04}},  // left Ctrl + A
        {{0x20, 0x40, 0x04}, kPageKeyboard, 3, {0x20, 0x40, 0x04}},  // right Alt keeps its bit
        {{0x20, 0x80, 0x00}, kPageKeyboard, 4, {0x20, 0x80, 0x00}},  // right Win alone
        {{0x20, 0x10, 0x00}, kPageKeyboard, 1, {0x20, 0x10, 0x00}},  // right Ctrl alone
        {{0x20, 0x10, 0x05}, kPageKeyboard, 1, {0x20, 0x10, 0x05}},  // right Ctrl + B: no shortcut
        {{0x20, 0x10, 0x04}, kPageShortcut, -1, {0x20, 0x10, 0x04}}, // right Ctrl + A: select all
        {{0x20, 0x05, 0x04}, kPageKeyboard, 0, {0x20, 0x00, 0x04}},  // two modifiers: none kept
        {{0x20, 0x82, 0x04}, kPageKeyboard, 0, {0x20, 0x00, 0x04}},
    };
    for (const auto& c : cases) {
        const KeyListEntry entry = EntryWith(c.code);
        KeyCodeForm form = Shown(entry);
        EXPECT_EQ(form.page, c.page) << c.code;
        if (c.page == kPageKeyboard) {
            EXPECT_EQ(form.modifier, c.option) << c.code;
        }
        EXPECT_EQ(ReadKeyCode(form, entry), c.read) << c.code;
    }
    // An option picked by hand stands for the left-hand modifier.
    KeyCodeForm form = Shown(EntryWith({0x20, 0x10, 0x05}));
    SelectModifierOption(form, 2);
    EXPECT_EQ(ReadKeyCode(form, EntryWith({})), (KeyCode{0x20, 0x02, 0x05}));
    SelectModifierOption(form, 0);
    EXPECT_EQ(ReadKeyCode(form, EntryWith({})), (KeyCode{0x20, 0x00, 0x05}));
}

TEST(KeyCodeForm, MotionFireMacroAndGunCodes) {
    const struct {
        KeyCode code;
        int page;
    } cases[] = {
        {{0x11, 0x35, 0x07}, kPageSwing}, {{0x11, 0xFF, 0xFF}, kPageSwing},
        {{0x12, 0x12, 0xFD}, kPageWheel}, {{0x12, 0x00, 0x7F}, kPageWheel},
        {{0x12, 0x00, 0x80}, kPageWheel}, {{0x14, 0x32, 0x02}, kPageFire},
        {{0x14, 0xFF, 0xFF}, kPageFire},  {{0x70, 0x02, 0x03}, kPageMacro},
        {{0x71, 0x01, 0x07}, kPageMacro}, {{0x71, 0x00, 0xFF}, kPageMacro},
        {{0x72, 0x03, 0x00}, kPageGun},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Shown(EntryWith(c.code)).page, c.page) << c.code;
        EXPECT_EQ(RoundTrip(EntryWith(c.code)), c.code) << c.code;
    }
}

TEST(KeyCodeForm, WheelDownThreeIsFD) {
    KeyCodeForm form = Shown(EntryWith({0x12, 0x00, 0x03}));
    form.wheel = {1, 3, 2, 5};
    EXPECT_EQ(ReadKeyCode(form, EntryWith({})), (KeyCode{0x12, 0x25, 0xFD}));
    const KeyCodeForm shown = Shown(EntryWith({0x12, 0x25, 0xFD}));
    EXPECT_EQ(shown.wheel, (KeyCodeForm::Motion{1, 3, 2, 5}));
}

TEST(KeyCodeForm, ByteFieldsAreClampedAndShowWhatWasTaken) {
    KeyCodeForm form;
    form.page = kPageFire;
    form.fireInterval = 5;
    form.fireCount = 300;
    EXPECT_EQ(ReadKeyCode(form, EntryWith({})), (KeyCode{0x14, 10, 255}));
    EXPECT_EQ(form.fireInterval, 10);
    EXPECT_EQ(form.fireCount, 255);

    // A swing count never reaches the direction bit; delay and speed are nibbles.
    form.page = kPageSwing;
    form.swing = {0, 200, 20, 16};
    EXPECT_EQ(ReadKeyCode(form, EntryWith({})), (KeyCode{0x11, 0xFF, 0x7F}));
    EXPECT_EQ(form.swing, (KeyCodeForm::Motion{0, 127, 15, 15}));

    // Wheel down counts 1..128, up 0..127.
    form.page = kPageWheel;
    form.wheel = {1, 0, 0, 0};
    EXPECT_EQ(ReadKeyCode(form, EntryWith({})).value2, 0xFF);
    EXPECT_EQ(form.wheel.count, 1);
    form.wheel = {1, 500, 0, 0};
    EXPECT_EQ(ReadKeyCode(form, EntryWith({})).value2, 0x80);
    form.wheel = {0, 500, 0, 0};
    EXPECT_EQ(ReadKeyCode(form, EntryWith({})).value2, 0x7F);

    form.page = kPageMacro;
    form.macro = 1;
    ChooseRepeat(form, kMacroCountItem);
    form.cycleCount = 1000;
    EXPECT_EQ(ReadKeyCode(form, EntryWith({})), (KeyCode{0x71, 1, 255}));
    EXPECT_EQ(form.cycleCount, 255);
}

TEST(KeyCodeForm, CodesItCannotShowStayUnlessEdited) {
    const KeyCode keep{0x20, 0x00, 0x2C};
    const struct {
        KeyCode code;
        int page;
    } cases[] = {
        {{0x70, 0x05, 0x01}, kPageMacro},       // macro beyond the list
        {{0x71, 0x03, 0x02}, kPageMacro},       // counted macro beyond the list
        {{0x10, 0x40, 0x00}, kPageMouseButton}, // no such button
        {{0x30, 0x99, 0x09}, kPageMedia},       // no such media key
        {{0x72, 0x09, 0x00}, kPageGun},
        {{0xA0, 0x01, 0x00}, kPageNone}, // Fn, not the key's default
        {{0xD0, 0xA2, 0x03}, kPageNone},
        {{0x55, 0x01, 0x02}, kPageNone}, // no such type
    };
    for (const auto& c : cases) {
        const KeyListEntry entry = EntryWith(c.code, keep);
        KeyCodeForm form = Shown(entry);
        EXPECT_EQ(form.page, c.page) << c.code;
        EXPECT_EQ(ReadKeyCode(form, entry), c.code) << c.code << " must stay";
    }
    const KeyCodeForm macro = Shown(EntryWith({0x70, 0x05, 0x01}));
    EXPECT_EQ(macro.macro, -1);
    EXPECT_EQ(macro.repeat, -1);
    EXPECT_FALSE(macro.cycleShown);
    EXPECT_TRUE(Shown(EntryWith({0x71, 0x01, 0x02})).cycleShown);
    EXPECT_FALSE(Shown(EntryWith({0x71, 0x04, 0x02})).cycleShown);
}

TEST(KeyCodeForm, CapturedKeysAndModifiers) {
    const auto keys = KeyboardKeyTable();
    KeyCodeForm form;
    ChooseFunctionPage(form, kPageKeyboard);
    EXPECT_EQ(form.keyRow, -1);
    EXPECT_EQ(form.modifier, -1);
    // Right Shift alone: its option and its own bit.
    ASSERT_TRUE(TakeCapturedKey(form, KeyboardKeyRowOf({0x20, 0x20, 0x00})));
    EXPECT_EQ(form.modifier, 2);
    EXPECT_EQ(ReadKeyCode(form, EntryWith({})), (KeyCode{0x20, 0x20, 0x00}));
    // Then a key: held with that modifier.
    ASSERT_TRUE(TakeCapturedKey(form, KeyboardKeyRowOf(kKeyA)));
    EXPECT_EQ(ReadKeyCode(form, EntryWith({})), (KeyCode{0x20, 0x20, 0x04}));
    // A key with no option chosen takes option 0.
    ChooseFunctionPage(form, kPageKeyboard);
    ASSERT_TRUE(TakeCapturedKey(form, KeyboardKeyRowOf({0x20, 0x00, 0x29})));
    EXPECT_EQ(form.modifier, 0);
    EXPECT_EQ(ReadKeyCode(form, EntryWith({})), (KeyCode{0x20, 0x00, 0x29}));
    // Keys of other types are not taken.
    EXPECT_FALSE(TakeCapturedKey(form, KeyboardKeyRowOf({0x30, 0xE9, 0x00})));
    EXPECT_FALSE(TakeCapturedKey(form, -1));
    EXPECT_FALSE(TakeCapturedKey(form, static_cast<int>(keys.size())));
}

// The capture hears Linux input codes (X keycode - 8); each becomes the row of
// the keyboard key table with the same code.
TEST(KeyCodeForm, ScanCodesMapToTheirKeys) {
    const struct {
        int evdev;
        const char* name;
    } cases[] = {
        {29, "keyboard_key_LCtrl"},     {97, "keyboard_key_RCtrl"},    {42, "keyboard_key_LShift"},
        {54, "keyboard_key_RShift"},    {56, "keyboard_key_LAlt"},     {100, "keyboard_key_RAlt"},
        {125, "keyboard_key_LWin"},     {126, "keyboard_key_RWin"},    {28, "keyboard_key_Enter"},
        {96, "keyboard_key_Num Enter"}, {69, "keyboard_key_Num Lock"}, {119, "keyboard_key_Pause"},
        {86, "keyboard_key_K45"},       {89, "keyboard_key_K56"},      {124, "keyboard_key_K14"},
        {121, "keyboard_key_K107"},     {94, "keyboard_key_K131"},     {92, "keyboard_key_K132"},
        {93, "keyboard_key_K133"},      {123, "keyboard_key_K150"},    {122, "keyboard_key_K151"},
        {41, "keyboard_key_`"},         {43, "keyboard_key_xiegang"},  {111, "keyboard_key_Delete"},
    };
    for (const auto& c : cases) {
        const int macroRow = MacroKeyRowOfEvdev(c.evdev);
        ASSERT_GE(macroRow, 0) << c.evdev;
        const auto code = MacroKeyCode(macroRow);
        const int row = KeyboardKeyRowOf({code[0], code[1], code[2]});
        ASSERT_GE(row, 0) << c.evdev;
        EXPECT_STREQ(KeyboardKeyTable()[std::size_t(row)].nameKey, c.name) << c.evdev;
    }
}

TEST(KeyCodeCaption, NamesWhatACodeDoes) {
    const std::vector<std::string> macros = {"first", "second"};
    using P = std::vector<CaptionPart>;
    const struct {
        KeyCode code;
        P parts;
    } cases[] = {
        {{0x20, 0x00, 0x04}, {{"keyboard_key_A"}}},
        {{0x20, 0x01, 0x04}, {{"keyboard_key_LCtrl"}, {"keyboard_key_A"}}},
        {{0x20, 0x22, 0x05},
         {{"keyboard_key_LShift"}, {"keyboard_key_RShift"}, {"keyboard_key_B"}}},
        {{0x20, 0x10, 0x05}, {{"keyboard_key_RCtrl"}, {"keyboard_key_B"}}},
        {{0x20, 0x10, 0x04}, {{"custem_select_all"}}},
        {{0x20, 0x10, 0x12}, {{"custem_open"}}},
        {{0x30, 0xE9, 0x00}, {{"keyboard_key_Volume Up"}}}, // the key's own name first
        {{0x40, 0x02, 0x00}, {{"keyboard_key_Sleep"}}},
        {{0x10, 0x08, 0x00}, {{"mouse_key_back"}}},
        {{0x13, 0x03, 0x00}, {{"mouse_key_DPI_loop"}}},
        {{0x11, 0x00, 0x83}, {{"mouse_key_right_Swing"}}},
        {{0x11, 0x00, 0x03}, {{"mouse_key_left_Swing"}}},
        {{0x12, 0x00, 0xFD}, {{"mouse_key_down_Swing"}}},
        {{0x12, 0x00, 0x03}, {{"mouse_key_up_Swing"}}},
        {{0x14, 0x32, 0x02}, {{"mouse_key_fire_key"}}},
        {{0x70, 0x01, 0x00}, {{"second", true}}},
        {{0x71, 0x00, 0x05}, {{"first", true}}},
        {{0x70, 0x02, 0x00}, {{"com_key_nothing"}}},
        {{0x72, 0x01, 0x00}, {{"keyset_gunkey_2"}}},
        {{0xA0, 0x01, 0x00}, {{"keyboard_key_FN"}}},
        {{0xD0, 0xA2, 0x05}, {{"keyboard_key_M5"}}},
        {{0x20, 0x00, 0x00}, {{"com_key_nothing"}}},
        {{0x20, 0x00, 0xEE}, {{"com_key_nothing"}}},
        {{0x99, 0x00, 0x00}, {{"com_key_nothing"}}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(KeyCodeCaption(c.code, macros), c.parts) << c.code;
}

TEST(KeyCodeForm, EditNumbers) {
    const struct {
        const char* text;
        int value;
    } cases[] = {{"300", 300}, {"", 0},   {"12ab", 12},
                 {" 7", 7},    {"-3", 0}, {"99999999999", 1000000}};
    for (const auto& c : cases)
        EXPECT_EQ(EditNumber(c.text), c.value) << c.text;
}

} // namespace
} // namespace model
} // namespace kx
