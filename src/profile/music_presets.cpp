/*
 * Turns the "Device" JSON object into MusicPresets and back, and moves that object between the
 * user file, the factory file and the caller. A change runs from LoadDevice through
 * ReadMusicPresets and WriteMusicPresets to SaveDevice; passing the same object along keeps the
 * members that the presets do not cover. MusicPresetFile holds two paths and no cached contents,
 * so each load, save or reset works from the disk.
 */
#include "profile/music_presets.h"

#include "profile/json_helpers.h"

#include <algorithm>
#include <system_error>

namespace kx {
namespace {

constexpr const char* kDevice = "Device";
constexpr const char* kInfo = "AudioLightInfo";
constexpr const char* kSelected = "nAudioStyle";
constexpr char kChannels[] = {'R', 'G', 'B'};

// Names are numbered from 1 but components from 0: preset 0 has "nStyleName1" beside "nStyleR0".
std::string NameKey(int preset) {
    return "nStyleName" + std::to_string(preset + 1);
}
std::string ComponentKey(int channel, int preset) {
    return std::string("nStyle") + kChannels[channel] + std::to_string(preset);
}

} // namespace

MusicPresets ReadMusicPresets(const Json::Value& device) {
    const Json::Value& info = json::Member(device, kInfo);
    MusicPresets p;
    // Clamped in 64 bits before the narrowing cast; cast first, 257 would wrap to 1 instead of
    // becoming 3.
    p.selected = static_cast<std::uint8_t>(
        std::clamp<std::int64_t>(json::IntMember(info, kSelected), 0, kMusicPresets - 1));
    for (int i = 0; i < kMusicPresets; ++i) {
        p.names[static_cast<size_t>(i)] = json::ToString(json::Member(info, NameKey(i).c_str()));
        for (int c = 0; c < 3; ++c)
            p.colours[static_cast<size_t>(i)][static_cast<size_t>(c)] =
                static_cast<std::uint8_t>(std::clamp<std::int64_t>(
                    json::IntMember(info, ComponentKey(c, i).c_str()), 0, kPresetComponentMax));
    }
    return p;
}

void WriteMusicPresets(Json::Value& device, const MusicPresets& p) {
    Json::Value& info = json::MemberRef(device, kInfo);
    info[kSelected] = p.selected;
    for (int i = 0; i < kMusicPresets; ++i) {
        info[NameKey(i)] = p.names[static_cast<size_t>(i)];
        for (int c = 0; c < 3; ++c)
            info[ComponentKey(c, i)] = p.colours[static_cast<size_t>(i)][static_cast<size_t>(c)];
    }
}

MusicPresetFile::MusicPresetFile(std::filesystem::path userFile, std::filesystem::path factoryFile)
    : m_user(std::move(userFile)), m_factory(std::move(factoryFile)) {}

// Returns null, with the user file untouched, when the factory file cannot be read and parsed.
// Otherwise the result comes from the parsed factory data, so it does not depend on the write
// succeeding.
Json::Value MusicPresetFile::TakeFactory() const {
    const json::ParsedFile factory = json::ReadJsonFile(m_factory);
    if (factory.status != json::ReadStatus::Ok)
        return Json::Value();
    std::error_code ec;
    std::filesystem::create_directories(m_user.parent_path(), ec);
    json::WriteFileAtomic(m_user, factory.bytes); // the factory file as it is, unchanged
    return json::Member(factory.root, kDevice);
}

Json::Value MusicPresetFile::LoadDevice() const {
    const json::ParsedFile user = json::ReadJsonFile(m_user);
    const Json::Value& device = json::Member(user.root, kDevice);
    if (!device.isNull())
        return device;
    // A file that cannot be read (too large, not a regular file, no
    // permission) is left as it is: the factory presets serve from memory.
    if (user.status == json::ReadStatus::Unreadable)
        return json::Member(json::ParseJsonFile(m_factory), kDevice);
    // A file that exists but cannot be used is kept beside the fresh copy;
    // without that copy it is not replaced.
    if (!fileio::KeepBackup(m_user, user.bytes))
        return json::Member(json::ParseJsonFile(m_factory), kDevice);
    return TakeFactory();
}

bool MusicPresetFile::SaveDevice(const Json::Value& device) const {
    json::ParsedFile file = json::ReadJsonFile(m_user);
    if (file.status == json::ReadStatus::Unreadable)
        return false; // never replaced unseen
    // A reference into file.root, so the damage test has to finish before the root is moved from
    // below.
    const Json::Value& previous = json::Member(file.root, kDevice);
    const bool damaged = file.status == json::ReadStatus::Malformed ||
                         (file.status == json::ReadStatus::Ok && !file.root.isObject()) ||
                         (!previous.isNull() && !previous.isObject());
    if (damaged && !fileio::KeepBackup(m_user, file.bytes))
        return false;
    // A root of [1, 2] is dropped for a new object, while {"A": 1, "Device": 5} keeps A and has
    // just Device replaced. A missing or empty file also starts from a new object.
    Json::Value root = file.root.isObject() ? std::move(file.root) : Json::Value(Json::objectValue);
    root[kDevice] = device;
    std::error_code ec;
    std::filesystem::create_directories(m_user.parent_path(), ec);
    return json::WriteJsonFile(m_user, root);
}

// Replaces the whole user file, its other members included, and takes no backup.
Json::Value MusicPresetFile::Reset() const {
    return TakeFactory();
}

} // namespace kx
