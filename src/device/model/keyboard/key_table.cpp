/*
 * Turns the profile's key list into the bytes the keyboard takes, and into the list of macros
 * those bytes refer to. UsedMacros and AssembleKeyTable send the keys through the same filter,
 * ForEachWrittenKey, so a macro's place in the list is the number written to the table.
 * ResetMissingMacros instead edits the key list itself, when macros have gone.
 */
#include "device/model/keyboard/key_table.h"

#include <algorithm>
#include <functional>

namespace kx::model {
namespace {

using Visit = std::function<void(std::uint8_t slot, const KeyListEntry& entry)>;

// The one filter both the table and the macro list go through.
void ForEachWrittenKey(const std::vector<KeyListEntry>& keys, const SlotTable& slotOf,
                       int slotCount, const Visit& visit) {
    const std::size_t count = std::min(keys.size(), kAssignablePositions);
    for (std::size_t p = 0; p < count; ++p) {
        const std::uint8_t slot = slotOf[p];
        if (slot != kNoSlot && slot < slotCount)
            visit(slot, keys[p]);
    }
}

bool MacroKnown(const KeyCode& code, int macroCount) {
    return code.value1 < macroCount;
}

} // namespace

std::vector<int> UsedMacros(const std::vector<KeyListEntry>& keys, const SlotTable& slotOf,
                            int slotCount, int macroCount) {
    std::vector<int> used;
    // Keys on macros 5, 2 and 5 with macroCount 6 give {5, 2}; a key without a slot adds nothing.
    ForEachWrittenKey(keys, slotOf, slotCount, [&](std::uint8_t, const KeyListEntry& e) {
        if (IsMacroCode(e.current) && MacroKnown(e.current, macroCount) &&
            std::find(used.begin(), used.end(), e.current.value1) == used.end())
            used.push_back(e.current.value1);
    });
    return used;
}

std::vector<std::uint8_t> AssembleKeyTable(std::span<const std::uint8_t> defaults,
                                           const SlotTable& slotOf, int slotCount,
                                           const std::vector<KeyListEntry>& keys, int macroCount) {
    const std::size_t size = std::size_t(std::max(slotCount, 0)) * 3;
    std::vector<std::uint8_t> table(defaults.begin(),
                                    defaults.begin() + std::min(size, defaults.size()));
    // Missing default bytes become zero, so each slot written below lies inside the table.
    table.resize(size, 0);
    const std::vector<int> used = UsedMacros(keys, slotOf, slotCount, macroCount);
    ForEachWrittenKey(keys, slotOf, slotCount, [&](std::uint8_t slot, const KeyListEntry& e) {
        KeyCode code = e.current;
        if (IsMacroCode(code)) {
            if (MacroKnown(code, macroCount)) {
                // The search cannot fail: UsedMacros put this key through the same filter and
                // tests. With used = {5, 2}, macro 2 is written as 1.
                const auto at = std::find(used.begin(), used.end(), code.value1);
                code.value1 = static_cast<std::uint8_t>(at - used.begin());
            } else {
                code = e.defaultCode;
            }
        }
        table[3 * slot] = code.type;
        table[3 * slot + 1] = code.value1;
        table[3 * slot + 2] = code.value2;
    });
    return table;
}

bool ResetMissingMacros(std::vector<KeyListEntry>& keys, int macroCount) {
    bool any = false;
    for (KeyListEntry& e : keys) {
        if (IsMacroCode(e.current) && !MacroKnown(e.current, macroCount)) {
            e.current = e.defaultCode;
            any = true;
        }
    }
    return any;
}

} // namespace kx::model
