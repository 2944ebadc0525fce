// The four named music colour presets of "AudioFile.json": the user copy in
// the per-user data folder, restored from the factory copy when it is
// missing or unusable. Other members of the file are kept when it is written.
#pragma once

#include <json/json.h>

#include <array>
#include <cstdint>
#include <filesystem>
#include <string>

namespace kx {

inline constexpr const char* kAudioFileName = "AudioFile.json";
inline constexpr int kMusicPresets = 4;
inline constexpr std::uint8_t kPresetComponentMax = 9;

struct MusicPresets {
    std::uint8_t selected = 0;                                        // 0..3
    std::array<std::string, kMusicPresets> names;                     // UTF-8
    std::array<std::array<std::uint8_t, 3>, kMusicPresets> colours{}; // r, g, b on 0..9
    bool operator==(const MusicPresets&) const = default;
};

// From the "Device" object: a missing member reads as 0 or an empty name;
// components are clamped to 0..9 and the selection to 0..3.
MusicPresets ReadMusicPresets(const Json::Value& device);
// Into "Device"."AudioLightInfo", leaving every other member as it is.
void WriteMusicPresets(Json::Value& device, const MusicPresets& presets);

// The user file and the factory file.
class MusicPresetFile {
public:
    MusicPresetFile(std::filesystem::path userFile, std::filesystem::path factoryFile);

    // The "Device" object of the user file; when that is null the factory file
    // is written as the user file (a damaged one is kept as ".bak") and its
    // "Device" taken. A user file that cannot be read (too large, a FIFO, no
    // permission) is left as it is and the factory "Device" taken from memory.
    Json::Value LoadDevice() const;
    // Replaces the user file's "Device" by `device`, keeping its other members.
    // False, with nothing written, when the user file cannot be read; one that
    // is damaged (not JSON, not an object, "Device" not an object) is kept as
    // ".bak" first.
    bool SaveDevice(const Json::Value& device) const;
    // The factory file as the user file; its "Device".
    Json::Value Reset() const;

    const std::filesystem::path& UserFile() const { return m_user; }

private:
    Json::Value TakeFactory() const;
    std::filesystem::path m_user;
    std::filesystem::path m_factory;
};

} // namespace kx
