// The profile data object of a device: holds the device entry ("Device"[slot])
// of the active profile, converts its sections to and from records, and
// writes it back on request. The mouse pad uses this class as it is; the
// keyboard, mouse and headset add their own sections.
#pragma once

#include "profile/device_entry_file.h"
#include "profile/key_list_entry.h"
#include "profile/light_setting.h"

#include <json/json.h>

#include <cstdint>
#include <filesystem>
#include <vector>

namespace kx {

class CBasicProfiledata {
public:
    CBasicProfiledata() = default;
    virtual ~CBasicProfiledata() = default;
    CBasicProfiledata(const CBasicProfiledata&) = delete;
    CBasicProfiledata& operator=(const CBasicProfiledata&) = delete;

    // The writers report success; nothing reaches the disk until one is called.
    virtual bool SaveDevice();
    virtual bool WriteDeviceEntry(const Json::Value& value, const std::filesystem::path& path);
    virtual bool SaveSideDocument(const std::filesystem::path& path);
    virtual bool WriteWholeFile(const Json::Value& value, const std::filesystem::path& path);

    void SetProfilePath(const std::filesystem::path& path); // ignored when empty
    const std::filesystem::path& GetProfilePath() const { return profilePath_; }
    void SetDefaultPath(const std::filesystem::path& path); // ignored when empty
    const std::filesystem::path& GetDefaultPath() const { return defaultPath_; }
    void SetLightConfigPath(const std::filesystem::path& path) { lightConfigPath_ = path; }
    const std::filesystem::path& GetLightConfigPath() const { return lightConfigPath_; }
    bool SetDeviceSlot(int slot); // false (and unchanged) outside 0..kMaxDeviceSlots-1
    int GetDeviceSlot() const { return slot_; }

    // Which row of the light configuration holds this device's effects and how
    // many built-in modes come before them: mode m plays entry m - count of that
    // row. Both are 0 until set.
    void SetLightEffectLookup(int row, int builtInModeCount);

    // Reads the device entry of the file; a file without one is repaired from
    // the default template (see LoadResult).
    const Json::Value& LoadDevice(const std::filesystem::path& path);
    const Json::Value& LoadSideDocument(const std::filesystem::path& path);
    LoadResult LastLoadResult() const { return lastLoad_; }
    const Json::Value& ActiveDocument() const { return active_; }
    const Json::Value& SideDocument() const { return side_; }

    // Effect files are looked up in the folder of this file.
    const Json::Value& LoadLightConfig(const std::filesystem::path& path);
    const Json::Value& LightConfigDocument() const { return lightConfig_; }

    // Section access. Reads refresh the cached record and return it; a missing
    // document, section or member reads as zero. Writes change only the document.
    LightSetting ReadLightInfo();
    void WriteLightInfo(const LightSetting& setting);
    AudioLightSetting ReadAudioLightInfo();
    void WriteAudioLightInfo(const AudioLightSetting& setting);
    std::vector<LightSetting> ReadLightList();
    // Steps of the effect the current light mode plays; the previous steps when
    // no configuration is loaded or the mode is a built-in one.
    std::vector<LightEffectStep> ReadLightEffect();
    std::vector<KeyListEntry> ReadKeyList();
    std::vector<KeyListEntry> ReadSideKeyList();
    void WriteKeyList(const std::vector<KeyListEntry>& entries);
    void WriteSideKeyList(const std::vector<KeyListEntry>& entries);

    // Whether the profile holds a change its device did not take: the next
    // connect sends the profile instead of reading the device's record back.
    bool RecordUnsent() const;
    void SetRecordUnsent(bool unsent);

protected:
    Json::Value& Active() { return active_; }

private:
    std::filesystem::path profilePath_;
    std::filesystem::path defaultPath_;
    int builtInModeCount_ = 0;
    int lightConfigRow_ = 0;
    LightSetting currentLight_;
    AudioLightSetting currentAudioLight_;
    std::vector<LightSetting> lightList_;
    Json::Value active_;
    Json::Value side_;
    ProfileFileCache activeFile_;
    ProfileFileCache sideFile_;
    std::filesystem::path lightConfigPath_;
    std::filesystem::path lightConfigFolder_;
    std::vector<LightEffectStep> effectSteps_;
    Json::Value lightConfig_;
    std::vector<KeyListEntry> activeKeys_;
    std::vector<KeyListEntry> sideKeys_;
    int slot_ = 0;
    LoadResult lastLoad_ = LoadResult::NoTemplate;
};

} // namespace kx
