#include "device/model/base/function_tab.h"

#include "device/access/device_identity.h"

namespace kx::model {
namespace {

struct TabRow {
    int value;
    FunctionTabPages pages;
};

constexpr TabRow kRows[] = {
    {2, {0, 1}},
    {6, {0, 1}},
    {3, {1, std::nullopt}},
    {8, {1, std::nullopt}},
    {7, {0, 2}},
    {5, {2, std::nullopt}},
};

} // namespace

FunctionTabPages FunctionTabFor(int value, std::uint16_t deviceType) {
    if (value == 4) {
        // The keyboard and the mouse show their fourth function on a page of its own.
        if (deviceType == kTypeKeyboard || deviceType == kTypeMouse)
            return {3, std::nullopt};
        return {0, 2};
    }
    for (const TabRow& row : kRows)
        if (row.value == value)
            return row.pages;
    return {0, 0};
}

} // namespace kx::model
