// Which pages the two function switches of a device page show for a function
// tab value; the key function switch is left alone where no page is named.
#pragma once

#include <cstdint>
#include <optional>

namespace kx::model {

struct FunctionTabPages {
    int function = 0;
    std::optional<int> keyFunction;
    bool operator==(const FunctionTabPages&) const = default;
};

FunctionTabPages FunctionTabFor(int value, std::uint16_t deviceType);

} // namespace kx::model
