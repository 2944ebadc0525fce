// The wrapping counter the preview effects advance with, in 8-bit arithmetic:
// forwards it runs 0 .. limit-1 and starts again at 0; backwards it runs down
// and continues at limit-amount after passing 0.
#pragma once

#include <cstdint>

namespace kx::model {

constexpr std::uint8_t Step(std::uint8_t direction, std::uint8_t limit, std::uint8_t value,
                            std::uint8_t amount = 1) {
    if (direction != 0) {
        const auto up = static_cast<std::uint8_t>(value + amount);
        return up < limit ? up : std::uint8_t{0};
    }
    const auto down = static_cast<std::uint8_t>(value - amount);
    return down < limit ? down : static_cast<std::uint8_t>(limit - amount);
}

} // namespace kx::model
