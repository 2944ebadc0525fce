// How an action row of a macro is shown: the name of its key, button or
// cursor move (a language-string key) and whether it is a mouse row; and the
// cursor moves the editor inserts.
#pragma once

#include "macro/macro_event.h"

namespace kx {

struct MacroRowLook {
    const char* nameKey = ""; // empty: a value no table holds
    bool mouse = false;
};
MacroRowLook MacroRowLookOf(const MacroEvent& event);

enum class CursorMove { Left, Right, Up, Down };
// The distance is kept in one byte: beyond 255 it is 255.
MacroEvent MacroMoveEvent(CursorMove move, int distance);
const char* MacroMoveNameKey(CursorMove move);
bool IsCursorMove(const MacroEvent& event);

} // namespace kx
