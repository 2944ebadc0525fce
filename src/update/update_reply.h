// The update server's answer: a JSON object with the strings "path", "name",
// "version_name", "version" and the integer "device_id". Anything else is no
// answer at all.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace kx::update {

struct UpdateReply {
    std::string path; // kept only when it is an https URL
    std::string name; // reduced to a plain file name, or empty
    std::string versionName;
    std::string version;
    unsigned long long offered = 0; // "version" read in the target's base
    long long deviceId = 0;
};

// Null for text that is not such an object, a member of the wrong type, or a
// "version" that is not a number in the given base.
std::optional<UpdateReply> ParseUpdateReply(std::string_view body, bool hexadecimal);

// The last path component of a server-given name; empty when that is not a
// plain name ("", ".", "..", or holding a control character).
std::string SafeFileName(std::string_view name);
bool IsHttpsUrl(std::string_view url);

} // namespace kx::update
