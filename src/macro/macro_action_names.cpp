/*
 * Finds the label key and the mouse flag for a macro event, and builds the events for cursor
 * moves. MacroRowLookOf branches on the event type and searches the key table, the buttons or
 * kMoves. The kMoves table serves both directions: it is searched by type and direction for
 * display, and indexed by CursorMove when an event is made.
 */
#include "macro/macro_action_names.h"

#include "macro/macro_key_table.h"

#include <algorithm>

namespace kx {
namespace {

struct MoveRow {
    CursorMove move;
    int type;
    bool down; // bit 7 of the type byte
    const char* nameKey;
};

// RowOf uses the CursorMove value as index, so the rows must keep the order of that enum.
constexpr MoveRow kMoves[] = {
    {CursorMove::Left, kMacroHorizontalMove, true, "mouse_move_to_left_text"},
    {CursorMove::Right, kMacroHorizontalMove, false, "mouse_move_to_right_text"},
    {CursorMove::Up, kMacroVerticalMove, true, "mouse_move_to_up_text"},
    {CursorMove::Down, kMacroVerticalMove, false, "mouse_move_to_down_text"},
};

constexpr MouseButton kButtons[] = {MouseButton::Left, MouseButton::Right, MouseButton::Middle,
                                    MouseButton::Back, MouseButton::Forward};

const MoveRow& RowOf(CursorMove move) {
    return kMoves[static_cast<int>(move)];
}

const char* KeyName(const MacroEvent& e) {
    const auto& keys = MacroKeyTable();
    // The type decides which rows and which column are searched, because the numbers overlap:
    // button 4 is left Alt as type 9 and A as type 10.
    const bool modifier = e.type == kMacroModifierKey;
    const int from = modifier ? 0 : kMacroModifierRows;
    const int to = modifier ? kMacroModifierRows : kMacroKeyRows;
    for (int i = from; i < to; ++i) {
        const MacroKeyRow& k = keys[static_cast<std::size_t>(i)];
        if ((modifier ? k.modifier : k.usage) == e.button)
            return k.nameKey;
    }
    return "";
}

} // namespace

MacroRowLook MacroRowLookOf(const MacroEvent& e) {
    switch (e.type) {
    case kMacroKey:
    case kMacroModifierKey:
        return {KeyName(e), false};
    case kMacroMouseButton:
        // The event holds the button's bit value, not its index, hence the search.
        for (MouseButton b : kButtons)
            if (MacroButtonOf(b).button == e.button)
                return {MacroButtonOf(b).nameKey, true};
        return {"", true};
    case kMacroHorizontalMove:
    case kMacroVerticalMove:
        for (const MoveRow& m : kMoves)
            if (m.type == e.type && m.down == e.down)
                return {m.nameKey, true};
        return {"", true};
    case 2:
    case 3: // accepted from files, shown as unnamed mouse rows
        return {"", true};
    default:
        return {"", false};
    }
}

MacroEvent MacroMoveEvent(CursorMove move, int distance) {
    MacroEvent e;
    e.type = RowOf(move).type;
    e.down = RowOf(move).down;
    // Direction lies in the type and `down`, never in a sign: 300 becomes 255 and -5 becomes 0.
    e.button = std::clamp(distance, 0, 255);
    return e;
}

const char* MacroMoveNameKey(CursorMove move) {
    return RowOf(move).nameKey;
}

bool IsCursorMove(const MacroEvent& e) {
    return e.type == kMacroHorizontalMove || e.type == kMacroVerticalMove;
}

} // namespace kx
