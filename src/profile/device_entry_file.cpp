#include "profile/device_entry_file.h"

#include <utility>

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
    return fileio::KeepBackup(path, file.bytes);
}

Json::Value TakeRoot(json::ParsedFile& file) {
    return RootIsUsable(file) ? std::move(file.root) : Json::Value(Json::objectValue);
}

Json::Value& EntrySlot(Json::Value& root, int slot) {
    return json::ElementRef(json::MemberRef(root, "Device"), static_cast<std::size_t>(slot));
}

// Writes root with the entry swapped into its slot, then swaps it back out so
// the root can be kept as the cache's rest of the file.
bool WriteWithEntry(const fs::path& path, Json::Value& root, Json::Value& entry, int slot,
                    json::FileStamp* written) {
    Json::Value& place = EntrySlot(root, slot);
    place.swap(entry);
    bool ok = json::WriteJsonFile(path, root, {json::Durable::No, written});
    place.swap(entry);
    return ok;
}

void Remember(ProfileFileCache* cache, const fs::path& path, int slot, Json::Value&& rest,
              const json::FileStamp& stamp) {
    if (cache != nullptr) {
        cache->path = path;
        cache->slot = slot;
        cache->stamp = stamp;
        cache->rest = std::move(rest);
    }
}

} // namespace

DeviceEntryLoad LoadDeviceEntry(const fs::path& path, const fs::path& templatePath, int slot,
                                ProfileFileCache* cache) {
    DeviceEntryLoad load;
    if (cache != nullptr) {
        cache->Forget();
    }
    if (slot < 0 || slot >= kMaxDeviceSlots) {
        return load;
    }
    json::ParsedFile file = json::ReadJsonFile(path);
    bool usable = RootIsUsable(file);
    if (usable) {
        Json::Value& entry = EntrySlot(file.root, slot);
        if (entry.isObject()) {
            load.entry.swap(entry);
            load.result = LoadResult::Loaded;
            Remember(cache, path, slot, std::move(file.root), file.stamp);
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
    json::FileStamp written;
    if (!WriteWithEntry(path, root, load.entry, slot, &written)) {
        load.result = LoadResult::WriteFailed;
        return load;
    }
    load.result = file.status == ReadStatus::Missing ? LoadResult::Created : LoadResult::Repaired;
    Remember(cache, path, slot, std::move(root), written);
    return load;
}

bool StoreDeviceEntry(const fs::path& path, Json::Value& entry, int slot, ProfileFileCache* cache) {
    if (path.empty() || slot < 0 || slot >= kMaxDeviceSlots) {
        return false;
    }
    Json::Value root;
    bool cached = cache != nullptr && cache->path == path && cache->slot == slot &&
                  cache->stamp.size >= 0 && cache->stamp == json::StampOf(path);
    if (cached) {
        root = std::move(cache->rest);
    } else {
        json::ParsedFile file = json::ReadJsonFile(path);
        if (file.status == ReadStatus::Unreadable) {
            return false;
        }
        if (!RootIsUsable(file) && file.status != ReadStatus::Missing && !BackUp(path, file)) {
            return false;
        }
        root = TakeRoot(file);
    }
    json::FileStamp written;
    bool ok = WriteWithEntry(path, root, entry, slot, &written);
    if (cache != nullptr) {
        // After a failed write the file is as it was, but its stamp is no longer known.
        ok ? Remember(cache, path, slot, std::move(root), written) : cache->Forget();
    }
    return ok;
}

} // namespace kx
