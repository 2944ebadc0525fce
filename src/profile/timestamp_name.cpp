/*
 * Makes file identifiers from the local time, finds ones still free in a folder, and recognises
 * identifier names. The unique variants all end in the overload with a taken set, which steps the
 * time by a millisecond until neither the set nor the folder holds the name.
 * SeparateSharedIdentifiers uses it to give repeated identifiers a name and file copy of their
 * own. No name is reserved: the caller has to create the file before a later search can see it as
 * used.
 */
#include "profile/timestamp_name.h"

#include <cctype>
#include <cstdio>
#include <ctime>
#include <system_error>

namespace kx {

namespace {

// Enough to step past every name taken in any realistic folder.
constexpr int kMaxUniqueAttempts = 100000;

// The cast matters because the ctype tests are undefined for negative values. Empty text passes,
// so the caller checks the length first.
bool AllOf(std::string_view text, int (*test)(int)) {
    for (char c : text) {
        if (!test(static_cast<unsigned char>(c))) {
            return false;
        }
    }
    return true;
}

// Groups of characters separated by `separator`, each with the given length
// (0 = from 1 to 6 characters) and all passing `test`.
bool MatchesGroups(std::string_view text, char separator, std::initializer_list<int> lengths,
                   int (*test)(int)) {
    std::size_t pos = 0;
    std::size_t index = 0;
    for (int length : lengths) {
        std::size_t end = text.find(separator, pos);
        bool last = index + 1 == lengths.size();
        // The last group must have no separator after it and every earlier one must have one, so
        // both missing and surplus groups fail.
        if (last != (end == std::string_view::npos)) {
            return false;
        }
        std::string_view group = text.substr(pos, last ? std::string_view::npos : end - pos);
        bool sizeOk = length == 0 ? (!group.empty() && group.size() <= 6)
                                  : group.size() == static_cast<std::size_t>(length);
        if (!sizeOk || !AllOf(group, test)) {
            return false;
        }
        pos = end + 1;
        ++index;
    }
    return true;
}

} // namespace

// 5 March 2024, 09:07:02.045 local time gives "2024_03_05_09_07_02_045". Local time repeats an
// hour when clocks go back, so the name alone is not proof of uniqueness.
std::string MakeTimestampName(std::chrono::system_clock::time_point when) {
    using namespace std::chrono;
    std::time_t seconds = system_clock::to_time_t(time_point_cast<std::chrono::seconds>(when));
    auto millis = duration_cast<milliseconds>(when.time_since_epoch()).count() % 1000;
    if (millis < 0) {
        millis += 1000;
    }
    std::tm local{};
    localtime_r(&seconds, &local);
    char text[64];
    std::snprintf(text, sizeof text, "%d_%02d_%02d_%02d_%02d_%02d_%03d", local.tm_year + 1900,
                  local.tm_mon + 1, local.tm_mday, local.tm_hour, local.tm_min, local.tm_sec,
                  static_cast<int>(millis));
    return text;
}

std::string MakeTimestampName() {
    return MakeTimestampName(std::chrono::system_clock::now());
}

std::string MakeUniqueTimestampName(const std::filesystem::path& folder, std::string_view extension,
                                    std::chrono::system_clock::time_point when) {
    // Here the time is a local copy, so the caller does not see how far the search advanced it.
    return MakeUniqueTimestampName(folder, extension, {}, when);
}

std::string MakeUniqueTimestampName(const std::filesystem::path& folder,
                                    std::string_view extension) {
    return MakeUniqueTimestampName(folder, extension, std::chrono::system_clock::now());
}

std::string MakeUniqueTimestampName(const std::filesystem::path& folder, std::string_view extension,
                                    const std::set<std::string>& taken,
                                    std::chrono::system_clock::time_point& when) {
    // to_time_t truncates towards zero; start on a whole millisecond so each step
    // gives the next name.
    when = std::chrono::time_point_cast<std::chrono::milliseconds>(when);
    for (int attempt = 0; attempt < kMaxUniqueAttempts; ++attempt) {
        std::string name = MakeTimestampName(when);
        // Advanced before any check, so on return it already points past the name handed out and
        // the next call with the same variable continues from there.
        when += std::chrono::milliseconds(1);
        if (taken.contains(name)) {
            continue;
        }
        std::error_code ec;
        // symlink_status: a dangling link still occupies the name.
        auto status = std::filesystem::symlink_status(folder / (name + std::string(extension)), ec);
        // A missing file may be reported as an error too, and that one means the name is free.
        // After any other error the name cannot be judged, and the empty result tells the caller
        // so.
        if (ec && ec != std::errc::no_such_file_or_directory) {
            return {};
        }
        if (!std::filesystem::exists(status)) {
            return name;
        }
    }
    // Reached after 100000 names, which is 100 seconds' worth of milliseconds.
    return {};
}

bool SeparateSharedIdentifiers(
    const std::filesystem::path& folder, std::string_view extension, std::vector<std::string>& ids,
    const std::function<bool(std::size_t, const std::string&, const std::string&)>& copy) {
    // Holds all identifiers as they were at the start, so a new name cannot match one that is
    // listed but has no file.
    const std::set<std::string> taken(ids.begin(), ids.end());
    std::set<std::string> seen;
    auto when = std::chrono::system_clock::now();
    bool changed = false;
    for (std::size_t i = 0; i < ids.size(); ++i) {
        // The first holder keeps its identifier and empty ones are left alone: A, B, A becomes A,
        // B and a new name.
        if (ids[i].empty() || seen.insert(ids[i]).second) {
            continue;
        }
        const std::string fresh = MakeUniqueTimestampName(folder, extension, taken, when);
        // The copy callback gets the old identifier before it is overwritten. If no name is found
        // or the copy fails, the entry is left empty instead of still sharing a file, and that
        // counts as a change too.
        ids[i] = !fresh.empty() && copy(i, ids[i], fresh) ? fresh : std::string();
        changed = true;
    }
    return changed;
}

bool IsIdentifierName(std::string_view name) {
    // Only the shape is checked, not the ranges, so month 99 passes. The year may have one to six
    // digits because it is written without padding.
    if (MatchesGroups(name, '_', {0, 2, 2, 2, 2, 2, 3}, ::isdigit)) {
        return true;
    }
    // Braces are removed only as a pair; a single one stays in its group and makes the match fail.
    // Dots and slashes fit neither form, so a name containing a path is refused.
    if (name.size() >= 2 && name.front() == '{' && name.back() == '}') {
        name = name.substr(1, name.size() - 2);
    }
    return MatchesGroups(name, '-', {8, 4, 4, 4, 12}, ::isxdigit);
}

} // namespace kx
