/*
 * Turns a button number from either kind of capture into the macro's button by searching one
 * shared table, so both captures recognise the same buttons.
 */
#include "platform/input/mouse_buttons.h"

#include <linux/input-event-codes.h>

#include <algorithm>
#include <iterator>

namespace kx {
namespace {

// X counts the middle button as 2 and the right as 3. A number with no row, such as X button 4,
// gives nullopt.
constexpr MouseButtonName kButtons[] = {{1, BTN_LEFT, MouseButton::Left},
                                        {2, BTN_MIDDLE, MouseButton::Middle},
                                        {3, BTN_RIGHT, MouseButton::Right},
                                        {8, BTN_SIDE, MouseButton::Back},
                                        {9, BTN_EXTRA, MouseButton::Forward}};

template <class Match> std::optional<MouseButton> Find(Match match) {
    const auto* row = std::find_if(std::begin(kButtons), std::end(kButtons), match);
    return row == std::end(kButtons) ? std::nullopt : std::optional(row->button);
}

} // namespace

std::optional<MouseButton> ButtonOfX(int xButton) {
    return Find([&](const MouseButtonName& b) { return b.x == xButton; });
}

std::optional<MouseButton> ButtonOfEvdev(int code) {
    return Find([&](const MouseButtonName& b) { return b.evdev == code; });
}

} // namespace kx
