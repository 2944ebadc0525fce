#include "profile/basic_profile_data.h"

#include "profile/json_helpers.h"
#include "profile/light_config.h"

namespace kx {

namespace fs = std::filesystem;

namespace {
constexpr const char* kUnsentKey = "RecordUnsent";
} // namespace

// The saves go through the file caches: as long as nobody else changed the
// file, its other members need not be parsed again.
bool CBasicProfiledata::SaveDevice() {
    return StoreDeviceEntry(profilePath_, active_, slot_, &activeFile_);
}

bool CBasicProfiledata::WriteDeviceEntry(const Json::Value& value, const fs::path& path) {
    // Works on a copy and passes no file cache, so the loaded documents and their caches stay as
    // they are.
    Json::Value entry = value;
    return StoreDeviceEntry(path, entry, slot_);
}

bool CBasicProfiledata::SaveSideDocument(const fs::path& path) {
    return StoreDeviceEntry(path, side_, slot_, &sideFile_);
}

bool CBasicProfiledata::WriteWholeFile(const Json::Value& value, const fs::path& path) {
    // The value is handed over as the whole document, not as the entry of one slot.
    return json::WriteJsonFile(path, value);
}

void CBasicProfiledata::SetProfilePath(const fs::path& path) {
    if (!path.empty()) {
        profilePath_ = path;
    }
}

void CBasicProfiledata::SetDefaultPath(const fs::path& path) {
    if (!path.empty()) {
        defaultPath_ = path;
    }
}

bool CBasicProfiledata::SetDeviceSlot(int slot) {
    if (slot < 0 || slot >= kMaxDeviceSlots) {
        return false;
    }
    // Loaded documents are not reloaded here: a save after this stores the entry already held
    // under the new slot.
    slot_ = slot;
    return true;
}

void CBasicProfiledata::SetLightEffectLookup(int row, int builtInModeCount) {
    lightConfigRow_ = row;
    builtInModeCount_ = builtInModeCount;
}

const Json::Value& CBasicProfiledata::LoadDevice(const fs::path& path) {
    DeviceEntryLoad load = LoadDeviceEntry(path, defaultPath_, slot_, &activeFile_);
    // The returned reference is to the member itself, so the next load changes what a caller sees
    // through it.
    active_.swap(load.entry);
    lastLoad_ = load.result;
    return active_;
}

const Json::Value& CBasicProfiledata::LoadSideDocument(const fs::path& path) {
    DeviceEntryLoad load = LoadDeviceEntry(path, defaultPath_, slot_, &sideFile_);
    side_.swap(load.entry);
    // Shared with LoadDevice: the result must be asked for before the other document is loaded.
    lastLoad_ = load.result;
    return side_;
}

const Json::Value& CBasicProfiledata::LoadLightConfig(const fs::path& path) {
    lightConfig_ = json::ParseJsonFile(path);
    lightConfigFolder_ = path.parent_path();
    return lightConfig_;
}

LightSetting CBasicProfiledata::ReadLightInfo() {
    // A missing section gives the all-zero fallback setting.
    currentLight_ = LightInfoFromJson(json::Member(active_, "LightInfo"));
    return currentLight_;
}

void CBasicProfiledata::WriteLightInfo(const LightSetting& setting) {
    // The cached record follows the write, so ReadLightEffect uses the new mode without a
    // ReadLightInfo in between.
    currentLight_ = setting;
    LightInfoToJson(setting, json::MemberRef(active_, "LightInfo"));
}

AudioLightSetting CBasicProfiledata::ReadAudioLightInfo() {
    currentAudioLight_ = AudioLightFromJson(json::Member(active_, "AudioLightInfo"));
    return currentAudioLight_;
}

void CBasicProfiledata::WriteAudioLightInfo(const AudioLightSetting& setting) {
    currentAudioLight_ = setting;
    AudioLightToJson(setting, json::MemberRef(active_, "AudioLightInfo"));
}

std::vector<LightSetting> CBasicProfiledata::ReadLightList() {
    lightList_ = LightListFromJson(json::Member(active_, "LightList"));
    return lightList_;
}

std::vector<LightEffectStep> CBasicProfiledata::ReadLightEffect() {
    // The mode comes from the cached record, not from the document; after LoadDevice,
    // ReadLightInfo must run first or the previous profile's mode is used.
    int mode = currentLight_.mode;
    if (lightConfig_.isNull() || mode < builtInModeCount_) {
        return effectSteps_;
    }
    const Json::Value& row =
        json::Element(json::Member(lightConfig_, "LightInfo"), lightConfigRow_);
    // With 10 built-in modes, mode 12 plays entry 2 of the row; the check above keeps this index
    // from going negative.
    const Json::Value& entry = json::Element(row, mode - builtInModeCount_);
    std::string guid = json::ToString(json::Member(entry, "Guid"));
    // Without a folder the name would resolve against the working directory.
    auto file =
        lightConfigFolder_.empty() ? std::nullopt : EffectFilePath(lightConfigFolder_, guid);
    // No usable path clears the steps, unlike the early return above, which keeps them.
    effectSteps_ = file ? ReadEffectFile(*file) : std::vector<LightEffectStep>();
    return effectSteps_;
}

std::vector<KeyListEntry> CBasicProfiledata::ReadKeyList() {
    activeKeys_ = KeyListFromJson(json::Member(active_, "KeyList"));
    return activeKeys_;
}

std::vector<KeyListEntry> CBasicProfiledata::ReadSideKeyList() {
    sideKeys_ = KeyListFromJson(json::Member(side_, "KeyList"));
    return sideKeys_;
}

void CBasicProfiledata::WriteKeyList(const std::vector<KeyListEntry>& entries) {
    activeKeys_ = entries;
    WriteAssignments(json::MemberRef(active_, "KeyList"), entries);
}

bool CBasicProfiledata::RecordUnsent() const {
    return json::ToBool(json::Member(active_, kUnsentKey));
}

void CBasicProfiledata::SetRecordUnsent(bool unsent) {
    // Only a profile that waits for its device carries the member.
    if (unsent)
        json::MemberRef(active_, kUnsentKey) = Json::Value(true);
    else if (active_.isObject())
        active_.removeMember(kUnsentKey);
}

void CBasicProfiledata::WriteSideKeyList(const std::vector<KeyListEntry>& entries) {
    sideKeys_ = entries;
    WriteAssignments(json::MemberRef(side_, "KeyList"), entries);
}

} // namespace kx
