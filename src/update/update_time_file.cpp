#include "update/update_time_file.h"

#include "platform/app_paths.h"
#include "profile/json_helpers.h"

#include <ctime>

namespace kx::update {

std::filesystem::path UpdateTimePath() {
    return paths::UserDataRoot() / kUpdateTimeFile;
}

std::string TodayText() {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    return std::to_string(local.tm_year + 1900) + "-" + std::to_string(local.tm_mon + 1) + "-" +
           std::to_string(local.tm_mday);
}

std::optional<std::string> ReadLastCheckDate(const std::filesystem::path& file) {
    const Json::Value root = json::ParseJsonFile(file);
    const Json::Value& value = json::Member(json::Member(root, "updatelasttime"), "value");
    if (!value.isString() || value.asString().empty())
        return std::nullopt;
    return value.asString();
}

bool WriteLastCheckDate(const std::filesystem::path& file, const std::string& date) {
    if (!paths::EnsureUserDataRoot(file.parent_path()))
        return false;
    Json::Value root(Json::objectValue);
    root["updatelasttime"]["value"] = date;
    return json::WriteJsonFile(file, root);
}

} // namespace kx::update
