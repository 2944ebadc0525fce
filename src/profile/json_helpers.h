// JSON files of the program: lenient reading (comments allowed, any failure
// reads as null), the styled form for writing (three-space indent), atomic
// replacement of files, and accessors that never throw on a wrong type.
#pragma once

#include "platform/file_io.h"

#include <json/json.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

namespace kx::json {

// The file layer is the program's one reader and writer of files (platform/file_io.h).
using fileio::FileBytes;
using fileio::FileStamp;
using fileio::ReadStatus;
using fileio::StampOf;

struct ParsedFile {
    ReadStatus status = ReadStatus::Missing;
    Json::Value root;  // null unless status is Ok
    std::string bytes; // the raw content, kept so a damaged file can be backed up
    FileStamp stamp;
};

// Files above this size are treated as unreadable rather than parsed.
inline constexpr std::uintmax_t kMaxJsonFileSize = fileio::kMaxDataFileSize;

// Non-blocking, regular files of at most kMaxJsonFileSize only (fileio::ReadFileBytes).
FileBytes ReadFileBytes(const std::filesystem::path& path);
ParsedFile ReadJsonFile(const std::filesystem::path& path);

// Null on any failure, as every reader of the program expects.
Json::Value ParseJsonFile(const std::filesystem::path& path);
bool ParseJsonText(std::string_view text, Json::Value& root);
Json::Value ParseJsonText(std::string_view text);

// The styled form: three-space indent, right margin 74, members in key order,
// UTF-8 text, one line end at the end.
std::string StyledText(const Json::Value& value);

// The atomic replacement of fileio::WriteFileAtomic: a reader never sees half
// a file, a link in the file's place is replaced and not followed, and every
// replaced file is noted for FlushWrittenFiles() (data_folder_care.h).
using fileio::Durable;
using fileio::WriteFileAtomic;
using fileio::WriteOptions;
bool WriteJsonFile(const std::filesystem::path& path, const Json::Value& value,
                   WriteOptions options = {});

// Read access that tolerates any shape: a missing member, an index past the
// end or a container of the wrong type all give the null value.
const Json::Value& Member(const Json::Value& object, const char* key);
const Json::Value& Element(const Json::Value& array, std::int64_t index);

// Scalar conversions: a value of the wrong type reads as 0, false or "".
// Integers keep their low bits when the caller narrows them.
std::int64_t ToInt(const Json::Value& value);
bool ToBool(const Json::Value& value); // true, or any non-zero number
std::string ToString(const Json::Value& value);

inline std::int64_t IntMember(const Json::Value& object, const char* key) {
    return ToInt(Member(object, key));
}

// Write access: the container is turned into an object or array first when it
// holds something else, and an array grows with nulls up to the index. Callers
// bound the index.
Json::Value& MemberRef(Json::Value& object, const char* key);
Json::Value& ElementRef(Json::Value& array, std::size_t index);

} // namespace kx::json
