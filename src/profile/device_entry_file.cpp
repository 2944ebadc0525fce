#include "profile/device_entry_file.h"

#include "profile/json_helpers.h"

namespace kx {

namespace fs = std::filesystem;

namespace {

using json::ReadStatus;

// Whether the file's root can take a device entry without dropping anything.
bool RootIsUsable(const json::ParsedFile& file) {
    if (file.status != ReadStatus::Ok || !file.root.isObject()) {
        return false;
    }
    const Json::Value& devices = json::Member(file.root, "Device");
    return devices.isNull() || devices.isArray();
}

// Keeps the bytes of a file about to be replaced; an empty file has nothing to keep.
bool BackUp(const fs::path& path, const json::ParsedFile& file) {
    return file.bytes.empty() || json::WriteFileAtomic(BackupPathFor(path), file.bytes);
}

Json::Value TakeRoot(json::ParsedFile& file) {
    return RootIsUsable(file) ? std::move(file.root) : Json::Value(Json::objectValue);
}

void PutEntry(Json::Value& root, const Json::Value& entry, int slot) {
    Json::Value& devices = json::MemberRef(root, "Device");
    json::ElementRef(devices, static_cast<std::size_t>(slot)) = entry;
}

} // namespace

fs::path BackupPathFor(const fs::path& path) {
    fs::path backup = path;
    backup += ".bak";
    return backup;
}

DeviceEntryLoad LoadDeviceEntry(const fs::path& path, const fs::path& templatePath, int slot) {
    DeviceEntryLoad load;
    if (slot < 0 || slot >= kMaxDeviceSlots) {
        return load;
    }
    json::ParsedFile file = json::ReadJsonFile(path);
    bool usable = RootIsUsable(file);
    if (usable) {
        Json::Value& entry = file.root["Device"][static_cast<Json::ArrayIndex>(slot)];
        if (entry.isObject()) {
            load.entry = std::move(entry);
            load.result = LoadResult::Loaded;
            return load;
        }
        // A present entry of the wrong type is user content too.
        usable = entry.isNull();
    }
    load.entry = json::Element(json::Member(json::ParseJsonFile(templatePath), "Device"), slot);
    if (!load.entry.isObject()) {
        load.entry = Json::Value();
        load.result = LoadResult::NoTemplate;
        return load;
    }
    if (file.status == ReadStatus::Unreadable) {
        load.result = LoadResult::Unreadable;
        return load;
    }
    if (!usable && file.status != ReadStatus::Missing && !BackUp(path, file)) {
        load.result = LoadResult::WriteFailed;
        return load;
    }
    Json::Value root = TakeRoot(file);
    PutEntry(root, load.entry, slot);
    if (!json::WriteJsonFile(path, root)) {
        load.result = LoadResult::WriteFailed;
    } else {
        load.result =
            file.status == ReadStatus::Missing ? LoadResult::Created : LoadResult::Repaired;
    }
    return load;
}

bool StoreDeviceEntry(const fs::path& path, const Json::Value& entry, int slot) {
    if (path.empty() || slot < 0 || slot >= kMaxDeviceSlots) {
        return false;
    }
    json::ParsedFile file = json::ReadJsonFile(path);
    if (file.status == ReadStatus::Unreadable) {
        return false;
    }
    if (!RootIsUsable(file) && file.status != ReadStatus::Missing && !BackUp(path, file)) {
        return false;
    }
    Json::Value root = TakeRoot(file);
    PutEntry(root, entry, slot);
    return json::WriteJsonFile(path, root);
}

} // namespace kx
