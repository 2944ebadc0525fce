// The functions a key or mouse button can be given, as data: the function
// pages of the key assignment panel, the rows of each page's list (code and
// the language-string key that names it) and the keyboard key table, which
// names every key code a keyboard may carry by default or be given.
#pragma once

#include "profile/key_list_entry.h"

#include <bitset>
#include <span>
#include <string>
#include <vector>

namespace kx::model {

// Function pages; the panel's function list carries them as user data.
enum KeyFunctionPage {
    kPageNone = -1, // a code no page shows
    kPageDefault = 0,
    kPageMouseButton = 1,
    kPageSwing = 2,
    kPageWheel = 3,
    kPageDpi = 4,
    kPageFire = 5,
    kPageKeyboard = 6,
    kPageMedia = 7,
    kPageSystem = 8,
    kPageMacro = 9,
    kPageGun = 10,
    kPageShortcut = 11,
};
inline constexpr int kFunctionPageCount = 12;
using FunctionPages = std::bitset<kFunctionPageCount>;
// The keyboard offers neither DPI functions nor the gun keys.
FunctionPages KeyboardFunctionPages();
FunctionPages AllFunctionPages();

namespace keycode {
inline constexpr std::uint8_t kMouseButton = 0x10;
inline constexpr std::uint8_t kSwing = 0x11;
inline constexpr std::uint8_t kWheel = 0x12;
inline constexpr std::uint8_t kDpi = 0x13;
inline constexpr std::uint8_t kFire = 0x14;
inline constexpr std::uint8_t kKey = 0x20;
inline constexpr std::uint8_t kConsumer = 0x30;
inline constexpr std::uint8_t kSystem = 0x40;
inline constexpr std::uint8_t kMacro = 0x70;
inline constexpr std::uint8_t kMacroCount = 0x71;
inline constexpr std::uint8_t kGun = 0x72;
inline constexpr std::uint8_t kShortcutPage = 0xB0;
inline constexpr std::uint8_t kShortcutMask = 0x10; // right Ctrl
inline constexpr std::uint8_t kDirectionBit = 0x80;
} // namespace keycode

struct KeyFunctionRow {
    KeyCode code;
    const char* nameKey;
};

// The rows of pages 1, 4, 7, 8 and 11 in list order (item index = row index);
// empty for the other pages.
std::span<const KeyFunctionRow> FunctionRows(int page);
// The row of `code` in the page's list, or -1.
int FunctionRowOf(int page, const KeyCode& code);

inline constexpr int kGunKeyItems = 4;
inline constexpr int kMacroRepeatItems = 5; // 0-3 repeat modes, 4 a count
inline constexpr int kMacroCountItem = 4;

struct KeyboardKeyRow {
    const char* nameKey;
    int virtualKey; // Windows virtual key; 0x101, 0x103-0x105 the program's own; 0xFF none
    KeyCode code;
};
inline constexpr int kKeyboardKeyRows = 142;
inline constexpr int kModifierRows = 8; // rows 0-7: left Ctrl ... right Win
std::span<const KeyboardKeyRow> KeyboardKeyTable();
// The first row carrying exactly this code, or -1.
int KeyboardKeyRowOf(const KeyCode& code);
// The row of a plain key (type 0x20, no modifier) with this usage, rows 8 on; -1 when none.
int KeyboardUsageRow(std::uint8_t usage);

// One piece of a caption: a language-string key, or text shown as it is (a macro's name).
struct CaptionPart {
    std::string text;
    bool literal = false;
    bool operator==(const CaptionPart&) const = default;
};
// What a key code does, in words: pieces joined with " + " (modifiers, then the key).
std::vector<CaptionPart> KeyCodeCaption(const KeyCode& code,
                                        const std::vector<std::string>& macroNames);

} // namespace kx::model
