/*
 * Moves JSON between disk and memory and gives tolerant access to the parsed values. Reading runs
 * in layers: the raw bytes come with a status and a stamp, parsing can only lower an Ok status to
 * Malformed, and the bytes stay beside the parsed root. Writing goes to a temporary file that
 * replaces the target in one rename, after which the new stamp is taken. The read accessors hand
 * out a shared null for whatever is absent, while the Ref accessors reshape the container so that
 * the requested place exists.
 */
#include "profile/json_helpers.h"

#include "platform/debug_out.h"
#include "profile/data_folder_care.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cmath>
#include <exception>
#include <memory>

namespace kx::json {

namespace fs = std::filesystem;

namespace {

// Owns one descriptor and closes it on every return path. Copying is disabled because two owners
// would close the same number twice.
class FileDescriptor {
public:
    explicit FileDescriptor(int fd) : fd_(fd) {}
    ~FileDescriptor() {
        if (fd_ >= 0) {
            ::close(fd_);
        }
    }
    FileDescriptor(const FileDescriptor&) = delete;
    FileDescriptor& operator=(const FileDescriptor&) = delete;
    int get() const { return fd_; }
    // Closing can report a deferred write error, so the writer checks it.
    bool close() {
        int fd = fd_;
        // Cleared before closing, so the destructor does not close the number again after another
        // open may have received it.
        fd_ = -1;
        return ::close(fd) == 0;
    }

private:
    int fd_;
};

// Reads exactly the given size, looping because read may return less than asked. End of file
// before that point, as when the file shrinks meanwhile, counts as failure.
bool ReadAll(int fd, std::string& out, std::size_t size) {
    out.resize(size);
    std::size_t done = 0;
    while (done < size) {
        ssize_t n = ::read(fd, out.data() + done, size - done);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n <= 0) {
            return false;
        }
        done += static_cast<std::size_t>(n);
    }
    return true;
}

bool WriteAll(int fd, std::string_view bytes) {
    while (!bytes.empty()) {
        ssize_t n = ::write(fd, bytes.data(), bytes.size());
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n <= 0) {
            return false;
        }
        bytes.remove_prefix(static_cast<std::size_t>(n));
    }
    return true;
}

// One reader per thread, built on first use and then reused, so parsing needs no lock.
Json::CharReader& Reader() {
    thread_local std::unique_ptr<Json::CharReader> reader = [] {
        Json::CharReaderBuilder builder;
        builder["collectComments"] = false;
        builder["allowComments"] = true;
        return std::unique_ptr<Json::CharReader>(builder.newCharReader());
    }();
    return *reader;
}

FileStamp StampFrom(const struct stat& info) {
    FileStamp stamp;
    stamp.device = static_cast<std::uint64_t>(info.st_dev);
    stamp.inode = static_cast<std::uint64_t>(info.st_ino);
    stamp.size = static_cast<std::int64_t>(info.st_size);
    // Seconds and nanoseconds are joined into one number: 2 s and 5 ns become 2000000005.
    stamp.mtimeNs =
        static_cast<std::int64_t>(info.st_mtim.tv_sec) * 1000000000 + info.st_mtim.tv_nsec;
    stamp.ctimeNs =
        static_cast<std::int64_t>(info.st_ctim.tv_sec) * 1000000000 + info.st_ctim.tv_nsec;
    return stamp;
}

} // namespace

FileStamp StampOf(const fs::path& path) {
    struct stat info {};
    return ::stat(path.c_str(), &info) == 0 ? StampFrom(info) : FileStamp{};
}

FileBytes ReadFileBytes(const fs::path& path) {
    FileBytes result;
    // O_NONBLOCK so a FIFO in place of a profile cannot hang the program.
    FileDescriptor fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK));
    if (fd.get() < 0) {
        result.error = errno;
        result.status = errno == ENOENT ? ReadStatus::Missing : ReadStatus::Unreadable;
        return result;
    }
    struct stat info {};
    // The open descriptor is examined, not the path, so size and stamp belong to the file being
    // read even if the path is replaced meanwhile.
    if (::fstat(fd.get(), &info) != 0 || !S_ISREG(info.st_mode) ||
        static_cast<std::uintmax_t>(info.st_size) > kMaxJsonFileSize) {
        result.status = ReadStatus::Unreadable;
        return result;
    }
    result.stamp = StampFrom(info);
    if (info.st_size == 0) {
        result.status = ReadStatus::Empty;
        return result;
    }
    if (!ReadAll(fd.get(), result.bytes, static_cast<std::size_t>(info.st_size))) {
        result.error = errno;
        // Drops the partly filled buffer, so a caller cannot take it for the file's content.
        result.bytes.clear();
        result.status = ReadStatus::Unreadable;
        return result;
    }
    result.status = ReadStatus::Ok;
    return result;
}

bool ParseJsonText(std::string_view text, Json::Value& root) {
    // Cleared first, so every failure leaves null and no value from before the call.
    root = Json::Value();
    if (text.empty()) {
        return false;
    }
    try {
        Json::Value parsed;
        if (!Reader().parse(text.data(), text.data() + text.size(), &parsed, nullptr)) {
            return false;
        }
        root = std::move(parsed);
        return true;
    } catch (const std::exception&) {
        // Nesting deeper than the reader's stack limit ends up here.
        return false;
    }
}

Json::Value ParseJsonText(std::string_view text) {
    Json::Value root;
    ParseJsonText(text, root);
    return root;
}

ParsedFile ReadJsonFile(const fs::path& path) {
    ParsedFile result;
    FileBytes file = ReadFileBytes(path);
    if (file.status != ReadStatus::Ok && DebugOut::Enabled()) {
        DebugOut::Line("readjsonFile 错误吗：：" + std::to_string(file.error));
        DebugOut::Line(path.string());
    }
    result.status = file.status;
    result.bytes = std::move(file.bytes);
    result.stamp = file.stamp;
    // On failure the bytes and the stamp stay in the result; only the status changes.
    if (result.status == ReadStatus::Ok && !ParseJsonText(result.bytes, result.root)) {
        result.status = ReadStatus::Malformed;
    }
    return result;
}

Json::Value ParseJsonFile(const fs::path& path) {
    return std::move(ReadJsonFile(path).root);
}

bool WriteFileAtomic(const fs::path& path, std::string_view bytes, WriteOptions options) {
    // A path such as "folder/" names no file that could be replaced.
    if (path.empty() || !path.has_filename()) {
        return false;
    }
    // O_EXCL: the name is unique in this process, and never taken from another.
    fs::path temporary = TemporaryPathFor(path);
    FileDescriptor fd(::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666));
    if (fd.get() < 0) {
        return false;
    }
    // Replacing a file keeps its permissions.
    struct stat previous {};
    // The mode is copied before any content is written, so it is in place when the rename makes
    // the file visible under the target name. For a new target the mode from open stays.
    if (::stat(path.c_str(), &previous) == 0 && S_ISREG(previous.st_mode)) {
        ::fchmod(fd.get(), previous.st_mode & 07777);
    }
    bool ok = WriteAll(fd.get(), bytes);
    if (ok && options.durable == Durable::Yes) {
        ok = ::fdatasync(fd.get()) == 0;
    }
    // close() stands first so that it runs even after a failed write; the rename follows only when
    // every earlier step succeeded.
    ok = fd.close() && ok;
    ok = ok && ::rename(temporary.c_str(), path.c_str()) == 0;
    if (!ok) {
        ::unlink(temporary.c_str());
        return false;
    }
    // Noted for the flush at exit or suspend: the rename is not on disk yet.
    NoteWrittenFile(path);
    // Taken after the rename, which changes the file's ctime.
    if (options.written != nullptr) {
        *options.written = StampOf(path);
    }
    return true;
}

bool WriteJsonFile(const fs::path& path, const Json::Value& value, WriteOptions options) {
    return WriteFileAtomic(path, StyledText(value), options);
}

// Uses find because operator[] on a writable object would insert the key. The reference points
// into the object, so it is valid only as long as that member exists.
const Json::Value& Member(const Json::Value& object, const char* key) {
    if (!object.isObject()) {
        return Json::Value::nullSingleton();
    }
    const Json::Value* found = object.find(key, key + std::char_traits<char>::length(key));
    return found != nullptr ? *found : Json::Value::nullSingleton();
}

const Json::Value& Element(const Json::Value& array, std::int64_t index) {
    // The negative test must come before the cast, which would turn -1 into a huge unsigned index.
    if (!array.isArray() || index < 0 || static_cast<std::uint64_t>(index) >= array.size()) {
        return Json::Value::nullSingleton();
    }
    return array[static_cast<Json::ArrayIndex>(index)];
}

std::int64_t ToInt(const Json::Value& value) {
    switch (value.type()) {
    case Json::intValue:
        return value.asInt64();
    case Json::uintValue:
        // Values above the signed range wrap: 18446744073709551615 gives -1, so the low bits
        // survive a later narrowing.
        return static_cast<std::int64_t>(value.asUInt64());
    case Json::realValue: {
        double d = value.asDouble();
        // Outside this range the conversion would be undefined.
        if (!std::isfinite(d) || d <= -9.2e18 || d >= 9.2e18) {
            return 0;
        }
        // The fraction is cut towards zero: 2.9 gives 2 and -2.9 gives -2.
        return static_cast<std::int64_t>(d);
    }
    case Json::booleanValue:
        return value.asBool() ? 1 : 0;
    default:
        return 0;
    }
}

bool ToBool(const Json::Value& value) {
    switch (value.type()) {
    case Json::booleanValue:
        return value.asBool();
    case Json::realValue:
        // Tested as a double, since ToInt would cut 0.5 to 0 and make it false.
        return value.asDouble() != 0.0 && !std::isnan(value.asDouble());
    case Json::intValue:
    case Json::uintValue:
        return ToInt(value) != 0;
    default:
        return false;
    }
}

std::string ToString(const Json::Value& value) {
    return value.isString() ? value.asString() : std::string();
}

// A value that is not an object is discarded and replaced, and a missing key is added as null, so
// calling this changes the document even if nothing is assigned.
Json::Value& MemberRef(Json::Value& object, const char* key) {
    if (!object.isObject()) {
        object = Json::Value(Json::objectValue);
    }
    return object[key];
}

Json::Value& ElementRef(Json::Value& array, std::size_t index) {
    if (!array.isArray()) {
        array = Json::Value(Json::arrayValue);
    }
    // Grows just far enough: index 5 in an array of 2 gives 6 elements, with 2 to 5 null. A
    // smaller index never shrinks the array.
    if (index >= array.size()) {
        array.resize(static_cast<Json::ArrayIndex>(index + 1));
    }
    return array[static_cast<Json::ArrayIndex>(index)];
}

} // namespace kx::json
