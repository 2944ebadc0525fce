/*
 * Holds the fixed tables of keys and mouse buttons and turns their rows into macro events and key
 * codes. For a key, MacroKeyRowOfEvdev first translates the input code to a row number, which
 * MacroKeyEvent and MacroKeyCode then take; buttons are addressed by their MouseButton value
 * instead. The modifiers fill the rows below kMacroModifierRows, and that boundary decides the
 * event type and the column that supplies its value. The tables are constant and the lookup index
 * is built once, so no call changes what another one sees.
 */
#include "macro/macro_key_table.h"

#include <unordered_map>

namespace kx {
namespace {

// Row order is the recording table's; the evdev column is the explicit map
// from Linux input codes, which is where keys sharing a legacy scan code
// (Num Lock and Pause, the two Enters, the right-hand modifiers) part ways.
constexpr std::array<MacroKeyRow, kMacroKeyRows> kKeys = {{
    {"keyboard_key_LCtrl", 29, 0x01, 0},
    {"keyboard_key_LShift", 42, 0x02, 0},
    {"keyboard_key_LAlt", 56, 0x04, 0},
    {"keyboard_key_LWin", 125, 0x08, 0},
    {"keyboard_key_RCtrl", 97, 0x10, 0},
    {"keyboard_key_RShift", 54, 0x20, 0},
    {"keyboard_key_RAlt", 100, 0x40, 0},
    {"keyboard_key_RWin", 126, 0x80, 0},
    {"keyboard_key_A", 30, 0, 0x04},
    {"keyboard_key_B", 48, 0, 0x05},
    {"keyboard_key_C", 46, 0, 0x06},
    {"keyboard_key_D", 32, 0, 0x07},
    {"keyboard_key_E", 18, 0, 0x08},
    {"keyboard_key_F", 33, 0, 0x09},
    {"keyboard_key_G", 34, 0, 0x0A},
    {"keyboard_key_H", 35, 0, 0x0B},
    {"keyboard_key_I", 23, 0, 0x0C},
    {"keyboard_key_J", 36, 0, 0x0D},
    {"keyboard_key_K", 37, 0, 0x0E},
    {"keyboard_key_L", 38, 0, 0x0F},
    {"keyboard_key_M", 50, 0, 0x10},
    {"keyboard_key_N", 49, 0, 0x11},
    {"keyboard_key_O", 24, 0, 0x12},
    {"keyboard_key_P", 25, 0, 0x13},
    {"keyboard_key_Q", 16, 0, 0x14},
    {"keyboard_key_R", 19, 0, 0x15},
    {"keyboard_key_S", 31, 0, 0x16},
    {"keyboard_key_T", 20, 0, 0x17},
    {"keyboard_key_U", 22, 0, 0x18},
    {"keyboard_key_V", 47, 0, 0x19},
    {"keyboard_key_W", 17, 0, 0x1A},
    {"keyboard_key_X", 45, 0, 0x1B},
    {"keyboard_key_Y", 21, 0, 0x1C},
    {"keyboard_key_Z", 44, 0, 0x1D},
    {"keyboard_key_1", 2, 0, 0x1E},
    {"keyboard_key_2", 3, 0, 0x1F},
    {"keyboard_key_3", 4, 0, 0x20},
    {"keyboard_key_4", 5, 0, 0x21},
    {"keyboard_key_5", 6, 0, 0x22},
    {"keyboard_key_6", 7, 0, 0x23},
    {"keyboard_key_7", 8, 0, 0x24},
    {"keyboard_key_8", 9, 0, 0x25},
    {"keyboard_key_9", 10, 0, 0x26},
    {"keyboard_key_0", 11, 0, 0x27},
    {"keyboard_key_Enter", 28, 0, 0x28},
    {"keyboard_key_Esc", 1, 0, 0x29},
    {"keyboard_key_BackSpace", 14, 0, 0x2A},
    {"keyboard_key_Tab", 15, 0, 0x2B},
    {"keyboard_key_Space", 57, 0, 0x2C},
    {"keyboard_key_-", 12, 0, 0x2D},
    {"keyboard_key_=", 13, 0, 0x2E},
    {"keyboard_key_[", 26, 0, 0x2F},
    {"keyboard_key_]", 27, 0, 0x30},
    {"keyboard_key_xiegang", 43, 0, 0x31},
    {"keyboard_key_;", 39, 0, 0x33},
    {"keyboard_key_'", 40, 0, 0x34},
    {"keyboard_key_`", 41, 0, 0x35},
    {"keyboard_key_<", 51, 0, 0x36},
    {"keyboard_key_.", 52, 0, 0x37},
    {"keyboard_key_/", 53, 0, 0x38},
    {"keyboard_key_Caplk", 58, 0, 0x39},
    {"keyboard_key_F1", 59, 0, 0x3A},
    {"keyboard_key_F2", 60, 0, 0x3B},
    {"keyboard_key_F3", 61, 0, 0x3C},
    {"keyboard_key_F4", 62, 0, 0x3D},
    {"keyboard_key_F5", 63, 0, 0x3E},
    {"keyboard_key_F6", 64, 0, 0x3F},
    {"keyboard_key_F7", 65, 0, 0x40},
    {"keyboard_key_F8", 66, 0, 0x41},
    {"keyboard_key_F9", 67, 0, 0x42},
    {"keyboard_key_F10", 68, 0, 0x43},
    {"keyboard_key_F11", 87, 0, 0x44},
    {"keyboard_key_F12", 88, 0, 0x45},
    {"keyboard_key_Print Scr", 99, 0, 0x46},
    {"keyboard_key_Scroll Lock", 70, 0, 0x47},
    {"keyboard_key_Pause", 119, 0, 0x48},
    {"keyboard_key_Insert", 110, 0, 0x49},
    {"keyboard_key_Home", 102, 0, 0x4A},
    {"keyboard_key_Page Up", 104, 0, 0x4B},
    {"keyboard_key_Delete", 111, 0, 0x4C},
    {"keyboard_key_End", 107, 0, 0x4D},
    {"keyboard_key_Page Down", 109, 0, 0x4E},
    {"keyboard_key_Right", 106, 0, 0x4F},
    {"keyboard_key_Left", 105, 0, 0x50},
    {"keyboard_key_Down", 108, 0, 0x51},
    {"keyboard_key_Up", 103, 0, 0x52},
    {"keyboard_key_Num Lock", 69, 0, 0x53},
    {"keyboard_key_Num /", 98, 0, 0x54},
    {"keyboard_key_Num *", 55, 0, 0x55},
    {"keyboard_key_Num -", 74, 0, 0x56},
    {"keyboard_key_Num +", 78, 0, 0x57},
    {"keyboard_key_Num Enter", 96, 0, 0x58},
    {"keyboard_key_Num 1", 79, 0, 0x59},
    {"keyboard_key_Num 2", 80, 0, 0x5A},
    {"keyboard_key_Num 3", 81, 0, 0x5B},
    {"keyboard_key_Num 4", 75, 0, 0x5C},
    {"keyboard_key_Num 5", 76, 0, 0x5D},
    {"keyboard_key_Num 6", 77, 0, 0x5E},
    {"keyboard_key_Num 7", 71, 0, 0x5F},
    {"keyboard_key_Num 8", 72, 0, 0x60},
    {"keyboard_key_Num 9", 73, 0, 0x61},
    {"keyboard_key_Num 0", 82, 0, 0x62},
    {"keyboard_key_Decimal", 83, 0, 0x63},
    {"keyboard_key_App", 127, 0, 0x65},
    {"keyboard_key_K45", 86, 0, 0x64},   // KEY_102ND
    {"keyboard_key_K56", 89, 0, 0x87},   // KEY_RO
    {"keyboard_key_K14", 124, 0, 0x89},  // KEY_YEN
    {"keyboard_key_K107", 121, 0, 0x85}, // KEY_KPCOMMA
    {"keyboard_key_K131", 94, 0, 0x8B},  // KEY_MUHENKAN
    {"keyboard_key_K132", 92, 0, 0x8A},  // KEY_HENKAN
    {"keyboard_key_K133", 93, 0, 0x88},  // KEY_KATAKANAHIRAGANA
    {"keyboard_key_K150", 123, 0, 0x91}, // KEY_HANJA
    {"keyboard_key_K151", 122, 0, 0x90}, // KEY_HANGEUL
}};

// Indexed by the MouseButton value, so the rows must follow the order of that enum. Each number is
// a single bit, 1 to 16, and goes into the event unchanged.
constexpr MacroButtonRow kButtons[] = {
    {"mouse_key_left", 1}, {"mouse_key_right", 2},    {"mouse_key_middle", 4},
    {"mouse_key_back", 8}, {"mouse_key_forward", 16},
};

} // namespace

// An index into this array is the row number the other functions take. Moving a row across the
// modifier boundary changes the type of its events as well as its place.
const std::array<MacroKeyRow, kMacroKeyRows>& MacroKeyTable() {
    return kKeys;
}

int MacroKeyRowOfEvdev(int evdev) {
    // Built on the first call and only read afterwards; the language guarantees that threads
    // arriving together wait for one initialisation.
    static const std::unordered_map<int, int> index = [] {
        std::unordered_map<int, int> m;
        // emplace keeps an existing entry, so if two rows ever had the same input code, the
        // earlier one would win.
        for (int i = 0; i < kMacroKeyRows; ++i)
            m.emplace(kKeys[static_cast<std::size_t>(i)].evdev, i);
        return m;
    }();
    // Input code 30 gives row 8, the A key. find leaves the map unchanged for an unknown code,
    // which the const index requires.
    const auto it = index.find(evdev);
    return it == index.end() ? -1 : it->second;
}

// The row must lie within 0 to 112: the array access does not check it, so a caller has to sort
// out the -1 of MacroKeyRowOfEvdev beforehand.
MacroEvent MacroKeyEvent(int row, bool down) {
    const MacroKeyRow& k = kKeys[static_cast<std::size_t>(row)];
    MacroEvent e;
    // Row 0 gives type 9 with button 0x01, row 8 gives type 10 with button 0x04. The delay stays
    // 0.
    e.type = row < kMacroModifierRows ? kMacroModifierKey : kMacroKey;
    e.button = row < kMacroModifierRows ? k.modifier : k.usage;
    e.down = down;
    return e;
}

// Needs no branch on the row kind, because the column that does not apply holds 0: row 1 gives 20
// 02 00 and row 8 gives 20 00 04. The row has the same limits as in MacroKeyEvent.
std::array<std::uint8_t, 3> MacroKeyCode(int row) {
    const MacroKeyRow& k = kKeys[static_cast<std::size_t>(row)];
    return {0x20, k.modifier, k.usage};
}

// The reference points into the constant table and stays valid for the whole run. The value must
// be one of the five buttons, since it is used as an index directly.
const MacroButtonRow& MacroButtonOf(MouseButton button) {
    return kButtons[static_cast<int>(button)];
}

// Pressing Back gives type 1, button 8 and down, with a delay of 0; the release differs in `down`
// alone.
MacroEvent MacroButtonEvent(MouseButton button, bool down) {
    MacroEvent e;
    e.type = kMacroMouseButton;
    e.button = MacroButtonOf(button).button;
    e.down = down;
    return e;
}

} // namespace kx
