#include "update/update_reply.h"

#include <json/json.h>

#include <algorithm>
#include <cctype>
#include <memory>

namespace kx::update {
namespace {

bool ParseObject(std::string_view text, Json::Value& root) {
    Json::CharReaderBuilder builder;
    builder["collectComments"] = false;
    builder["stackLimit"] = 64;
    std::unique_ptr<Json::CharReader> reader(builder.newCharReader());
    std::string errors;
    try {
        return reader->parse(text.data(), text.data() + text.size(), &root, &errors) &&
               root.isObject();
    } catch (const std::exception&) {
        return false;
    }
}

bool String(const Json::Value& object, const char* key, std::string& out) {
    const Json::Value& v = object[key];
    if (!v.isString())
        return false;
    out = v.asString();
    return true;
}

bool ParseVersion(const std::string& text, bool hexadecimal, unsigned long long& out) {
    const auto digit = [hexadecimal](unsigned char c) {
        return hexadecimal ? std::isxdigit(c) != 0 : std::isdigit(c) != 0;
    };
    if (text.empty() || text.size() > 16 || !std::all_of(text.begin(), text.end(), digit))
        return false;
    out = std::stoull(text, nullptr, hexadecimal ? 16 : 10);
    return true;
}

} // namespace

std::string SafeFileName(std::string_view name) {
    const size_t cut = name.find_last_of("/\\");
    const std::string_view base = cut == std::string_view::npos ? name : name.substr(cut + 1);
    if (base.empty() || base == "." || base == ".." ||
        std::any_of(base.begin(), base.end(),
                    [](unsigned char c) { return c < 0x20 || c == 0x7F; }))
        return {};
    return std::string(base);
}

bool IsHttpsUrl(std::string_view url) {
    constexpr std::string_view kScheme = "https://";
    if (url.size() <= kScheme.size())
        return false;
    for (size_t i = 0; i < kScheme.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(url[i])) != kScheme[i])
            return false;
    return std::none_of(url.begin(), url.end(),
                        [](unsigned char c) { return c <= 0x20 || c == 0x7F; });
}

std::optional<UpdateReply> ParseUpdateReply(std::string_view body, bool hexadecimal) {
    // The buffer may hold the server's terminating zero.
    body = body.substr(0, body.find('\0'));
    Json::Value root;
    if (!ParseObject(body, root))
        return std::nullopt;
    UpdateReply reply;
    std::string name;
    const Json::Value& id = root["device_id"];
    if (!String(root, "path", reply.path) || !String(root, "name", name) ||
        !String(root, "version_name", reply.versionName) ||
        !String(root, "version", reply.version) || !id.isIntegral())
        return std::nullopt;
    if (!ParseVersion(reply.version, hexadecimal, reply.offered))
        return std::nullopt;
    reply.deviceId = id.isInt64() ? id.asInt64() : 0;
    reply.name = SafeFileName(name);
    if (!IsHttpsUrl(reply.path))
        reply.path.clear();
    return reply;
}

} // namespace kx::update
