// A profile file as a whole: {"Device": [entry, ...], "profilename", "profileUUID"}.
// Reading the device entry repairs a file that lacks it from the default
// template; nothing the user had is lost on the way: a file that cannot be
// read is left alone, and one that cannot be parsed is kept as "<file>.bak".
#pragma once

#include "profile/json_helpers.h"

#include <json/json.h>

#include <filesystem>

namespace kx {

// Device slots a caller may select; the program only ever uses 0.
inline constexpr int kMaxDeviceSlots = 16;

enum class LoadResult {
    Loaded,      // the file held a device entry
    Created,     // no file: made from the template
    Repaired,    // the file had no usable entry: the template's was put in, other
                 // members kept; content that could not be kept went to "<file>.bak" first
    Unreadable,  // the file exists but could not be read: template used in memory, file untouched
    NoTemplate,  // neither the file nor the template gave an entry: the entry is null
    WriteFailed, // template entry taken, but the file (or its backup) could not be written
};

// The rest of a profile file (everything but the device entry) as this
// program last read or wrote it. A save reuses it instead of parsing the
// file again as long as the file still has the same stamp.
struct ProfileFileCache {
    std::filesystem::path path;
    int slot = -1;
    json::FileStamp stamp;
    Json::Value rest; // the root with "Device"[slot] null

    void Forget() { *this = ProfileFileCache{}; }
};

struct DeviceEntryLoad {
    LoadResult result = LoadResult::NoTemplate;
    Json::Value entry; // an object, or null with NoTemplate
};

DeviceEntryLoad LoadDeviceEntry(const std::filesystem::path& path,
                                const std::filesystem::path& templatePath, int slot,
                                ProfileFileCache* cache = nullptr);

// Replaces "Device"[slot] in the file (growing the array with nulls), keeping
// every other member. False without writing when the file exists but cannot be
// read, or when its unparsable content could not be backed up first. The entry
// is borrowed for the write and left as it was.
bool StoreDeviceEntry(const std::filesystem::path& path, Json::Value& entry, int slot,
                      ProfileFileCache* cache = nullptr);

using fileio::BackupPathFor; // "<file>.bak"

} // namespace kx
