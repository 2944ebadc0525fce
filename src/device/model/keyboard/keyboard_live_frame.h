// The keyboard's colour tables by LED index: the live frame (scaled by
// alpha) and the custom colour group (unscaled), built from the colour buffer
// through the position-to-LED map, and a group read back into the buffer.
// An LED index that is not below the key count N, or whose bytes would fall
// outside the 512-byte table, is left out both ways.
#pragma once

#include "device/model/keyboard/key_maps.h"
#include "profile/light_setting.h"

#include <array>
#include <cstdint>
#include <span>

namespace kx::model {

inline constexpr std::size_t kColorTableBytes = 512;
using ColorTable = std::array<std::uint8_t, kColorTableBytes>;

ColorTable LiveFrame(std::span<const PerKeyColor> colors, const KeyMaps& maps, int slotCount);
ColorTable CustomColorTable(std::span<const PerKeyColor> colors, const KeyMaps& maps,
                            int slotCount);
// Copies each LED's three bytes into its position's colour; alpha stays.
void TakeCustomColorTable(const ColorTable& table, const KeyMaps& maps, int slotCount,
                          std::span<PerKeyColor> colors);
// The bytes a table of N LEDs takes on the wire, never more than the table holds.
int ColorTableLength(int slotCount);
// Positions this keyboard has no LED for show no colour (a profile may hold
// colours for keys of another layout).
void DarkenKeysWithoutLed(const KeyMaps& maps, int slotCount, std::span<PerKeyColor> colors);

} // namespace kx::model
