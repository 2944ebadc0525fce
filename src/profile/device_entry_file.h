// A profile file as a whole: {"Device": [entry, ...], "profilename", "profileUUID"}.
// Reading the device entry repairs a file that lacks it from the default
// template; nothing the user had is lost on the way: a file that cannot be
// read is left alone, and one that cannot be parsed is kept as "<file>.bak".
#pragma once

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

struct DeviceEntryLoad {
    LoadResult result = LoadResult::NoTemplate;
    Json::Value entry; // an object, or null with NoTemplate
};

DeviceEntryLoad LoadDeviceEntry(const std::filesystem::path& path,
                                const std::filesystem::path& templatePath, int slot);

// Replaces "Device"[slot] in the file (growing the array with nulls), keeping
// every other member. False without writing when the file exists but cannot be
// read, or when its unparsable content could not be backed up first.
bool StoreDeviceEntry(const std::filesystem::path& path, const Json::Value& entry, int slot);

std::filesystem::path BackupPathFor(const std::filesystem::path& path);

} // namespace kx
