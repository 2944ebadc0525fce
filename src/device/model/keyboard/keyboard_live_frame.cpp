#include "device/model/keyboard/keyboard_live_frame.h"

#include "device/model/base/preview_effects.h"

#include <algorithm>
#include <optional>

namespace kx::model {
namespace {

// Byte offset of a position's LED, or nothing when it has none that fits.
std::optional<std::size_t> LedBytes(const KeyMaps& maps, std::size_t position, int slotCount) {
    if (position >= maps.ledOf.size())
        return std::nullopt;
    const std::uint8_t led = maps.ledOf[position];
    if (led == kNoLed || led >= slotCount || 3u * led + 2 >= kColorTableBytes)
        return std::nullopt;
    return 3u * led;
}

template <class Put>
ColorTable Build(std::span<const PerKeyColor> colors, const KeyMaps& maps, int slotCount, Put put) {
    ColorTable t{};
    for (std::size_t p = 0; p < colors.size(); ++p)
        if (const auto at = LedBytes(maps, p, slotCount))
            put(&t[*at], colors[p]);
    return t;
}

} // namespace

ColorTable LiveFrame(std::span<const PerKeyColor> colors, const KeyMaps& maps, int slotCount) {
    return Build(colors, maps, slotCount, [](std::uint8_t* b, const PerKeyColor& c) {
        b[0] = Scaled(c.red, c.alpha);
        b[1] = Scaled(c.green, c.alpha);
        b[2] = Scaled(c.blue, c.alpha);
    });
}

ColorTable CustomColorTable(std::span<const PerKeyColor> colors, const KeyMaps& maps,
                            int slotCount) {
    return Build(colors, maps, slotCount, [](std::uint8_t* b, const PerKeyColor& c) {
        b[0] = c.red;
        b[1] = c.green;
        b[2] = c.blue;
    });
}

void TakeCustomColorTable(const ColorTable& table, const KeyMaps& maps, int slotCount,
                          std::span<PerKeyColor> colors) {
    for (std::size_t p = 0; p < colors.size(); ++p)
        if (const auto at = LedBytes(maps, p, slotCount)) {
            colors[p].red = table[*at];
            colors[p].green = table[*at + 1];
            colors[p].blue = table[*at + 2];
        }
}

void DarkenKeysWithoutLed(const KeyMaps& maps, int slotCount, std::span<PerKeyColor> colors) {
    for (std::size_t p = 0; p < colors.size(); ++p)
        if (!LedBytes(maps, p, slotCount))
            colors[p] = PerKeyColor{0, 0, 0, colors[p].alpha};
}

int ColorTableLength(int slotCount) {
    return std::clamp(slotCount * 3, 0, static_cast<int>(kColorTableBytes));
}

} // namespace kx::model
