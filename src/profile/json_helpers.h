// JSON files of the program: lenient reading (comments allowed, any failure
// reads as null), the styled form for writing (three-space indent), atomic
// replacement of files, and accessors that never throw on a wrong type.
#pragma once

#include <json/json.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

namespace kx::json {

enum class ReadStatus {
    Ok,         // read and parsed
    Missing,    // no such file
    Unreadable, // exists but could not be read whole (or is not a regular file)
    Empty,      // zero bytes
    Malformed,  // read, but not JSON
};

// Identity of one version of a file: any write by anyone gives a new stamp
// (an atomic replacement is a new inode; an edit in place changes ctime).
struct FileStamp {
    std::uint64_t device = 0;
    std::uint64_t inode = 0;
    std::int64_t size = -1;
    std::int64_t mtimeNs = 0;
    std::int64_t ctimeNs = 0;
    bool operator==(const FileStamp&) const = default;
};

// Stamp of the file now; a default stamp when it cannot be examined.
FileStamp StampOf(const std::filesystem::path& path);

struct FileBytes {
    ReadStatus status = ReadStatus::Missing; // Ok, Missing, Unreadable or Empty
    std::string bytes;
    int error = 0;   // errno of the failed call
    FileStamp stamp; // of the file that was read
};

struct ParsedFile {
    ReadStatus status = ReadStatus::Missing;
    Json::Value root;  // null unless status is Ok
    std::string bytes; // the raw content, kept so a damaged file can be backed up
    FileStamp stamp;
};

// Files above this size are treated as unreadable rather than parsed.
inline constexpr std::uintmax_t kMaxJsonFileSize = 64u * 1024u * 1024u;

FileBytes ReadFileBytes(const std::filesystem::path& path);
ParsedFile ReadJsonFile(const std::filesystem::path& path);

// Null on any failure, as every reader of the program expects.
Json::Value ParseJsonFile(const std::filesystem::path& path);
bool ParseJsonText(std::string_view text, Json::Value& root);
Json::Value ParseJsonText(std::string_view text);

// The styled form: three-space indent, right margin 74, members in key order,
// UTF-8 text, one line end at the end.
std::string StyledText(const Json::Value& value);

// Writes through a temporary file in the same folder and renames it over the
// target, so a reader never sees half a file. False when anything failed; the
// previous content is then untouched.
//
// Durable::No skips the flush to disk before the rename: profiles are saved on
// every accepted change (each slider step), and a flush costs milliseconds.
// Replacing by rename still leaves the old or the new content after a crash on
// the usual Linux file systems (ext4, xfs, btrfs order the data before the rename).
// Every replaced file is noted for FlushWrittenFiles() (data_folder_care.h).
enum class Durable { No, Yes };
struct WriteOptions {
    Durable durable = Durable::No;
    FileStamp* written = nullptr; // receives the stamp of the new file
};
bool WriteFileAtomic(const std::filesystem::path& path, std::string_view bytes,
                     WriteOptions options = {});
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
