// Care of the data folders beyond a single write: the naming of the atomic
// write's temporary files and the removal of those a killed writer left behind,
// the flush of the latest saves before the program exits or the system
// suspends, and setting a damaged list file aside before a fresh one is made.
#pragma once

#include "profile/json_helpers.h"

#include <chrono>
#include <filesystem>
#include <optional>
#include <string_view>
#include <vector>

namespace kx {

// The temporary names of the atomic write (platform/file_io.h).
using fileio::TemporaryPathFor;
using fileio::TemporaryWriterPid;

// A temporary this old is no longer being written, whoever its writer is.
inline constexpr std::chrono::seconds kStaleTemporaryAge{60};

// Removes the temporaries of the atomic write below `root` (any depth, links
// not followed) that are not in use: older than kStaleTemporaryAge, or whose
// writer is no longer running. Nothing else is touched. Call once at start on
// the per-user data root. Returns how many were removed.
int RemoveStaleTemporaryFiles(const std::filesystem::path& root);

// The atomic write notes every file it replaced; FlushWrittenFiles() makes them
// and their folders durable (fsync) and forgets them. Call it when the program
// exits and when the system is about to suspend (platform/file_io.h).
using fileio::FilesAwaitingFlush;
using fileio::FlushWrittenFiles;
using fileio::NoteWrittenFile;

// "<file>.bak", and keeping a file's bytes there before it is rewritten.
using fileio::BackupPathFor;
using fileio::KeepBackup;

// "<file>.damaged-<timestamp>[-n]": a name no file has yet, so no backup is
// ever replaced by a later one.
std::optional<std::filesystem::path> SetDamagedFileAside(const std::filesystem::path& path);

// Clears the way for a fresh list where the file read with `status` could not
// be used: a damaged one is set aside, an empty one removed, so the fresh file
// is made new (with the user's usual mode) and nothing is lost. False when the
// old file is still in the way; it must then not be replaced.
bool MakeRoomForFreshFile(const std::filesystem::path& path, json::ReadStatus status);

} // namespace kx
