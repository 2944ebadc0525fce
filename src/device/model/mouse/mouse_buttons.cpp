#include "device/model/mouse/mouse_buttons.h"

namespace kx::model {

const std::array<MouseButton, kMouseButtonCount>& MouseButtons() {
    static const std::array<MouseButton, kMouseButtonCount> table = {{
        {{0x10, 0x01, 0x00}, "mouse_key_left"},
        {{0x10, 0x02, 0x00}, "mouse_key_right"},
        {{0x10, 0x04, 0x00}, "mouse_key_middle"},
        {{0x10, 0x10, 0x00}, "mouse_key_forward"},
        {{0x10, 0x08, 0x00}, "mouse_key_back"},
        {{0x13, 0x01, 0x00}, "mouse_key_DPI_add"},
        {{0x13, 0x02, 0x00}, "mouse_key_DPI_sub"},
        {{0x13, 0x03, 0x00}, "mouse_key_DPI_loop"},
        {{0xA0, 0x1B, 0x00}, "keyboard_key_GM"},
        {{0x16, 0x90, 0x01}, "mouse_key_M8_key"},
        {{0x14, 0x78, 0x02}, "mouse_key_fire_key"},
    }};
    return table;
}

SlotTable MouseSlotTable(std::span<const std::uint8_t> defaults, int slotCount) {
    SlotTable slots;
    slots.fill(kNoSlot);
    const int usable = std::min<int>(slotCount, static_cast<int>(defaults.size() / 3));
    for (int p = 0; p < kMouseButtonCount; ++p) {
        const KeyCode& code = MouseButtons()[static_cast<std::size_t>(p)].defaultCode;
        for (int k = 0; k < usable && k < kMaxKeySlots; ++k) {
            const std::size_t at = std::size_t(k) * 3;
            if (defaults[at] == code.type && defaults[at + 1] == code.value1 &&
                defaults[at + 2] == code.value2) {
                slots[static_cast<std::size_t>(p)] = static_cast<std::uint8_t>(k);
                break;
            }
        }
    }
    return slots;
}

} // namespace kx::model
