#include "firmware/keyboard/keyboard_layout.h"

namespace kx::emu {
namespace {

constexpr KeyCode K(uint8_t usage) {
    return {0x20, 0x00, usage};
}
constexpr KeyCode Mod(uint8_t mask) {
    return {0x20, mask, 0x00};
}
constexpr KeyCode Media(uint8_t low, uint8_t high) {
    return {0x30, low, high};
}
constexpr KeyCode Dev(uint8_t value) {
    return {0xA0, value, 0x00};
}
constexpr KeyCode NA = kEmptyKey; // no switch at this matrix cell

// A full-size ISO-capable board, as the switches sit on the matrix (row by row).
constexpr KeyCode kMatrix[kMatrixRows][kMatrixColumns] = {
    {K(0x29),        K(0x3A),           K(0x3B),  K(0x3C), K(0x3D),        K(0x3E),
     K(0x3F),        K(0x40),           K(0x41),  K(0x42), K(0x43),        K(0x44),
     K(0x45),        K(0x46),           K(0x47),  K(0x48), Media(0xE2, 0), Media(0xEA, 0),
     Media(0xE9, 0), Media(0x92, 0x01), Dev(0x1B)},
    {K(0x35), K(0x1E), K(0x1F), K(0x20), K(0x21), K(0x22), K(0x23),
     K(0x24), K(0x25), K(0x26), K(0x27), K(0x2D), K(0x2E), K(0x2A),
     K(0x49), K(0x4A), K(0x4B), K(0x53), K(0x54), K(0x55), K(0x56)},
    {K(0x2B), K(0x14), K(0x1A), K(0x08), K(0x15), K(0x17), K(0x1C),
     K(0x18), K(0x0C), K(0x12), K(0x13), K(0x2F), K(0x30), K(0x31),
     K(0x4C), K(0x4D), K(0x4E), K(0x5F), K(0x60), K(0x61), K(0x57)},
    {K(0x39), K(0x04), K(0x16), K(0x07), K(0x09), K(0x0A), K(0x0B),
     K(0x0D), K(0x0E), K(0x0F), K(0x33), K(0x34), K(0x32), K(0x28),
     NA,      NA,      NA,      K(0x5C), K(0x5D), K(0x5E), NA},
    {Mod(0x02), K(0x64), K(0x1D), K(0x1B), K(0x06), K(0x19), K(0x05),
     K(0x11),   K(0x10), K(0x36), K(0x37), K(0x38), NA,      Mod(0x20),
     NA,        K(0x52), NA,      K(0x59), K(0x5A), K(0x5B), K(0x58)},
    {Mod(0x01), Mod(0x08), Mod(0x04), NA,        NA,        NA,      K(0x2C),
     NA,        NA,        NA,        Mod(0x40), Dev(0x01), K(0x65), Mod(0x10),
     K(0x50),   K(0x51),   K(0x4F),   K(0x62),   NA,        K(0x63), NA},
};

KeyboardLayout Build() {
    KeyboardLayout layout;
    layout.defaults.resize(kKeyboardSlots);
    layout.ledOfSlot.resize(kKeyboardSlots);
    for (int row = 0; row < kMatrixRows; ++row) {
        for (int column = 0; column < kMatrixColumns; ++column) {
            const int slot = column * kMatrixRows + row;
            // The LED chain runs left to right on even rows, right to left on odd ones.
            const int chain = row % 2 == 0 ? column : kMatrixColumns - 1 - column;
            layout.defaults[slot] = kMatrix[row][column];
            layout.ledOfSlot[slot] = static_cast<uint8_t>(row * kMatrixColumns + chain);
        }
    }
    return layout;
}

} // namespace

const KeyboardLayout& FullSizeLayout() {
    static const KeyboardLayout layout = Build();
    return layout;
}

} // namespace kx::emu
