// Key assignments of a profile ("KeyList"): per key position the assigned and
// the default key code, each stored as type * 65536 + value1 * 256 + value2.
#pragma once

#include <json/json.h>

#include <cstdint>
#include <vector>

namespace kx {

struct KeyCode {
    std::uint8_t type = 0;
    std::uint8_t value1 = 0;
    std::uint8_t value2 = 0;
    bool operator==(const KeyCode&) const = default;
};

constexpr std::int32_t PackKeyCode(KeyCode code) {
    return (std::int32_t{code.type} << 16) | (std::int32_t{code.value1} << 8) | code.value2;
}

// Only the low 24 bits carry a code.
constexpr KeyCode UnpackKeyCode(std::int64_t packed) {
    return KeyCode{static_cast<std::uint8_t>(packed >> 16), static_cast<std::uint8_t>(packed >> 8),
                   static_cast<std::uint8_t>(packed)};
}

struct KeyListEntry {
    std::uint16_t position = 0;
    KeyCode current;
    std::uint8_t spare = 0;
    std::uint16_t defaultPosition = 0;
    KeyCode defaultCode;
    std::uint8_t defaultSpare = 0;

    bool IsChanged() const { return current != defaultCode; }
    bool operator==(const KeyListEntry&) const = default;
};

// One entry per array element, position = index. A non-array reads as no keys.
std::vector<KeyListEntry> KeyListFromJson(const Json::Value& keyList);

// Sets "Assignment" of elements 0..size-1 (growing the array when shorter);
// "DefaultAssignment" and every other member stay as they are.
void WriteAssignments(Json::Value& keyList, const std::vector<KeyListEntry>& entries);

} // namespace kx
