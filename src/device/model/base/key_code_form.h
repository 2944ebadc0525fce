// What the key assignment panel shows, as plain values: the function page and
// each page's choices. ShowKeyCode fills it from a key code and ReadKeyCode
// builds the code back from it, so both rules are tested without a window;
// the panel only copies the form to and from its controls.
#pragma once

#include "device/model/base/key_function_tables.h"

namespace kx::model {

struct KeyCodeForm {
    int page = kPageDefault; // kPageNone: no function chosen
    // Item indexes of the page lists, -1 for none.
    int mouseButton = -1;
    int dpi = -1;
    int media = -1;
    int system = -1;
    int shortcut = -1;
    int gun = -1;
    // Swing (page 2) and wheel (page 3): direction item 0 left / up, 1 right / down.
    struct Motion {
        int direction = 0;
        int count = 0;
        int delay = 0;
        int speed = 0;
        bool operator==(const Motion&) const = default;
    };
    Motion swing;
    Motion wheel;
    int fireInterval = 50;
    int fireCount = 2;
    // Page 6: the key (a row of the keyboard key table, -1 none: the edit is
    // empty), the modifier option (0 none, 1 Ctrl, 2 Shift, 3 Alt, 4 Win, -1
    // none selected) and the modifier bit it stands for; a right-hand
    // modifier keeps its own bit.
    int keyRow = -1;
    int modifier = -1;
    std::uint8_t modifierMask = 0;
    // Page 9.
    int macro = -1;
    int repeat = -1;
    int cycleCount = 1;
    bool cycleShown = false;

    bool operator==(const KeyCodeForm&) const = default;
};

// The inputs as the panel's reset leaves them; the page is kept.
void ResetFormInputs(KeyCodeForm& form);

// Fills the form for `code` of the key `entry` describes; macroCount is the
// number of macros in the library.
void ShowKeyCode(KeyCodeForm& form, const KeyListEntry& entry, const KeyCode& code, int macroCount);

// The code the form stands for. Values too large for their byte are clamped
// and the form shows the clamped value; a page without a choice keeps the
// entry's current code.
KeyCode ReadKeyCode(KeyCodeForm& form, const KeyListEntry& entry);

// Page 6 choices: a modifier option (none when -1), a captured key (a row of
// the keyboard key table; rows of other types are not taken, false).
void SelectModifierOption(KeyCodeForm& form, int option);
bool TakeCapturedKey(KeyCodeForm& form, int keyRow);
// Changing the function page: page 6 starts empty.
void ChooseFunctionPage(KeyCodeForm& form, int page);
// The repeat item; the count is asked only for item 4.
void ChooseRepeat(KeyCodeForm& form, int item);

// Edits hold decimal text: the number its leading digits spell (0 for none),
// large runs of digits read as a large number rather than wrapping.
int EditNumber(std::string_view text);

} // namespace kx::model
