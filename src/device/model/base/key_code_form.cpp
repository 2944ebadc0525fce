#include "device/model/base/key_code_form.h"

#include <algorithm>
#include <cctype>

namespace kx::model {
namespace {

constexpr int kByteMax = 255;
constexpr int kNibbleMax = 15;
constexpr int kCountMax = 127; // below the direction bit
constexpr int kWheelSteps = 128;
constexpr int kFireIntervalMin = 10;
constexpr int kModifierOptions = 5;
constexpr int kNumberCap = 1000000;

int Clamp(int& value, int low, int high) {
    value = std::clamp(value, low, high);
    return value;
}

std::uint8_t Byte(int value) {
    return static_cast<std::uint8_t>(value);
}

// Rows 0-7 (left Ctrl, Shift, Alt, Win, then the right ones) map to options 1-4.
int OptionOfModifierRow(int row) {
    return row % 4 + 1;
}

std::uint8_t MaskOfOption(int option) {
    return option >= 1 && option < kModifierOptions ? Byte(1 << (option - 1)) : 0;
}

int SingleModifierRow(std::uint8_t mask) {
    for (int row = 0; row < kModifierRows; ++row)
        if (KeyboardKeyTable()[std::size_t(row)].code.value1 == mask)
            return row;
    return -1;
}

void ShowMotion(KeyCodeForm::Motion& motion, const KeyCode& code, bool wheel) {
    motion.delay = code.value1 / 16;
    motion.speed = code.value1 % 16;
    const bool set = code.value2 & keycode::kDirectionBit;
    motion.direction = set ? 1 : 0;
    const int low = code.value2 % kWheelSteps;
    motion.count = wheel && set ? kWheelSteps - low : low;
}

KeyCode ReadMotion(KeyCodeForm::Motion& motion, std::uint8_t type, bool wheel) {
    const int speedDelay =
        Clamp(motion.delay, 0, kNibbleMax) * 16 + Clamp(motion.speed, 0, kNibbleMax);
    const bool set = motion.direction == 1;
    int value2 = 0;
    if (wheel && set) // down: 128 - count below the direction bit
        value2 = keycode::kDirectionBit | (kWheelSteps - Clamp(motion.count, 1, kWheelSteps));
    else
        value2 = Clamp(motion.count, 0, kCountMax) | (set ? keycode::kDirectionBit : 0);
    return {type, Byte(speedDelay), Byte(value2)};
}

// A keyboard key with modifiers; false when the code names no key the page offers.
void ShowKeyboardKey(KeyCodeForm& form, const KeyCode& code) {
    form.page = kPageKeyboard;
    if (code.value1 == 0) {
        const int row = KeyboardUsageRow(code.value2);
        form.keyRow = row;
        form.modifier = row >= 0 ? 0 : -1;
        form.modifierMask = 0;
        return;
    }
    const int single = SingleModifierRow(code.value1);
    form.modifier = single >= 0 ? OptionOfModifierRow(single) : 0;
    // Several modifiers cannot be shown: the key is kept without them.
    form.modifierMask = single >= 0 ? code.value1 : 0;
    form.keyRow = KeyboardUsageRow(code.value2);
}

void ShowMacro(KeyCodeForm& form, const KeyCode& code, int macroCount) {
    form.page = kPageMacro;
    const bool known = code.value1 < macroCount;
    form.macro = known ? code.value1 : -1;
    if (code.type == keycode::kMacro) {
        form.repeat = known && code.value2 < kMacroCountItem ? code.value2 : -1;
        form.cycleShown = false;
    } else {
        form.repeat = kMacroCountItem;
        form.cycleCount = code.value2;
        form.cycleShown = known;
    }
}

void ShowFromTable(KeyCodeForm& form, int page, const KeyCode& code, int& item) {
    form.page = page;
    item = FunctionRowOf(page, code);
}

} // namespace

int EditNumber(std::string_view text) {
    std::size_t i = 0;
    while (i < text.size() && std::isspace(static_cast<unsigned char>(text[i])))
        ++i;
    long long value = 0;
    for (; i < text.size() && std::isdigit(static_cast<unsigned char>(text[i])); ++i)
        value = std::min<long long>(value * 10 + (text[i] - '0'), kNumberCap);
    return static_cast<int>(value);
}

void ResetFormInputs(KeyCodeForm& form) {
    const int page = form.page;
    form = KeyCodeForm{};
    form.mouseButton = form.dpi = form.media = form.system = 0;
    form.macro = form.repeat = form.gun = form.shortcut = 0;
    form.page = page;
}

void ShowKeyCode(KeyCodeForm& form, const KeyListEntry& entry, const KeyCode& code,
                 int macroCount) {
    if (code == entry.defaultCode) {
        form.page = kPageDefault;
        return;
    }
    switch (code.type) {
    case keycode::kMouseButton:
        return ShowFromTable(form, kPageMouseButton, code, form.mouseButton);
    case keycode::kDpi:
        return ShowFromTable(form, kPageDpi, code, form.dpi);
    case keycode::kConsumer:
        return ShowFromTable(form, kPageMedia, code, form.media);
    case keycode::kSystem:
        return ShowFromTable(form, kPageSystem, code, form.system);
    case keycode::kSwing:
        form.page = kPageSwing;
        return ShowMotion(form.swing, code, false);
    case keycode::kWheel:
        form.page = kPageWheel;
        return ShowMotion(form.wheel, code, true);
    case keycode::kFire:
        form.page = kPageFire;
        form.fireInterval = code.value1;
        form.fireCount = code.value2;
        return;
    case keycode::kMacro:
    case keycode::kMacroCount:
        return ShowMacro(form, code, macroCount);
    case keycode::kGun:
        form.page = kPageGun;
        form.gun = code.value1 < kGunKeyItems ? code.value1 : -1;
        return;
    case keycode::kShortcutPage:
        form.page = kPageShortcut;
        form.shortcut = -1;
        return;
    case keycode::kKey:
        // Right Ctrl with a key of the list is a shortcut; any other key with
        // right Ctrl is shown as that key with its modifier.
        if (code.value1 == keycode::kShortcutMask && FunctionRowOf(kPageShortcut, code) >= 0)
            return ShowFromTable(form, kPageShortcut, code, form.shortcut);
        return ShowKeyboardKey(form, code);
    default:
        form.page = kPageNone;
        return;
    }
}

KeyCode ReadKeyCode(KeyCodeForm& form, const KeyListEntry& entry) {
    auto row = [&](int page, int item) {
        const std::span<const KeyFunctionRow> rows = FunctionRows(page);
        return item >= 0 && std::size_t(item) < rows.size() ? rows[std::size_t(item)].code
                                                            : entry.current;
    };
    switch (form.page) {
    case kPageDefault:
        return entry.defaultCode;
    case kPageMouseButton:
        return row(form.page, form.mouseButton);
    case kPageDpi:
        return row(form.page, form.dpi);
    case kPageMedia:
        return row(form.page, form.media);
    case kPageSystem:
        return row(form.page, form.system);
    case kPageShortcut:
        return row(form.page, form.shortcut);
    case kPageSwing:
        return ReadMotion(form.swing, keycode::kSwing, false);
    case kPageWheel:
        return ReadMotion(form.wheel, keycode::kWheel, true);
    case kPageFire:
        return {keycode::kFire, Byte(Clamp(form.fireInterval, kFireIntervalMin, kByteMax)),
                Byte(Clamp(form.fireCount, 0, kByteMax))};
    case kPageKeyboard: {
        const std::span<const KeyboardKeyRow> keys = KeyboardKeyTable();
        const bool key = form.keyRow >= kModifierRows && std::size_t(form.keyRow) < keys.size();
        const std::uint8_t mask = form.modifier > 0 ? form.modifierMask : 0;
        return {keycode::kKey, mask, key ? keys[std::size_t(form.keyRow)].code.value2 : Byte(0)};
    }
    case kPageMacro:
        if (form.macro < 0 || form.macro > kByteMax)
            return entry.current;
        if (form.repeat == kMacroCountItem)
            return {keycode::kMacroCount, Byte(form.macro),
                    Byte(Clamp(form.cycleCount, 0, kByteMax))};
        return {keycode::kMacro, Byte(form.macro),
                Byte(std::clamp(form.repeat, 0, kMacroCountItem - 1))};
    case kPageGun:
        return form.gun >= 0 && form.gun < kGunKeyItems ? KeyCode{keycode::kGun, Byte(form.gun), 0}
                                                        : entry.current;
    default:
        return entry.current;
    }
}

void SelectModifierOption(KeyCodeForm& form, int option) {
    form.modifier = option >= 0 && option < kModifierOptions ? option : -1;
    form.modifierMask = MaskOfOption(form.modifier);
}

bool TakeCapturedKey(KeyCodeForm& form, int keyRow) {
    const std::span<const KeyboardKeyRow> keys = KeyboardKeyTable();
    if (keyRow < 0 || std::size_t(keyRow) >= keys.size() ||
        keys[std::size_t(keyRow)].code.type != keycode::kKey)
        return false;
    if (keyRow < kModifierRows) {
        // The modifier alone: its option, and its own bit (left or right).
        form.modifier = OptionOfModifierRow(keyRow);
        form.modifierMask = keys[std::size_t(keyRow)].code.value1;
        form.keyRow = -1;
        return true;
    }
    form.keyRow = keyRow;
    if (form.modifier < 0)
        SelectModifierOption(form, 0);
    return true;
}

void ChooseFunctionPage(KeyCodeForm& form, int page) {
    form.page = page;
    if (page == kPageKeyboard) {
        form.keyRow = -1;
        SelectModifierOption(form, -1);
    }
    form.cycleShown = form.repeat == kMacroCountItem;
}

void ChooseRepeat(KeyCodeForm& form, int item) {
    form.repeat = item;
    form.cycleShown = item == kMacroCountItem;
}

} // namespace kx::model
