#include "profile/json_helpers.h"

#include "platform/debug_out.h"

#include <cerrno>
#include <cmath>
#include <exception>
#include <memory>

namespace kx::json {

namespace fs = std::filesystem;

namespace {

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

} // namespace

FileBytes ReadFileBytes(const fs::path& path) {
    return fileio::ReadFileBytes(path, kMaxJsonFileSize);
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
