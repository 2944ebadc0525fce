// The light mode and light area names of every device kind, shipped in
// "default_light.json": per mode its language key, whether the lighting panel
// lists it, and the byte the device understands for it.
#pragma once

#include <json/json.h>

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace kx {

inline constexpr std::string_view kDefaultLightFileName = "default_light.json";

// Device kind numbers: the row of each family in the name lists.
enum DeviceKind : int { kKindKeyboard = 0, kKindMouse = 1, kKindMousePad = 2, kKindHeadset = 3 };

struct LightModeEntry {
    std::string name; // language key
    bool visible = false;
    std::int32_t value = 0; // the device uses the low byte
    bool operator==(const LightModeEntry&) const = default;
};

struct LightNameLists {
    std::vector<LightModeEntry> modes; // index = mode index of the profiles
    std::vector<std::string> areas;
};

// Refills the lists of one kind from the parsed file. A list whose row is
// missing (or is not an array) keeps what it held. True when the mode row was
// there.
bool LoadLightNames(const Json::Value& root, int kind, LightNameLists& lists);
bool LoadLightNames(const std::filesystem::path& file, int kind, LightNameLists& lists);

// First mode index whose device value equals the byte; the byte itself when
// no entry has it.
int ModeIndexFromValue(const std::vector<LightModeEntry>& modes, std::uint8_t deviceValue);

// Device value of a mode index; nothing for an index outside the list.
std::optional<std::uint8_t> ModeValueAt(const std::vector<LightModeEntry>& modes, int index);

} // namespace kx
