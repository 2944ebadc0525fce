#include "device/model/base/macro_list.h"

#include "profile/json_helpers.h"

namespace kx::model {
namespace {

Json::Value MacroInfo(const std::filesystem::path& deviceFolder) {
    const Json::Value root = json::ParseJsonFile(deviceFolder / kMacroListFile);
    const Json::Value& info = json::Member(root, "MacroInfo");
    return info.isArray() ? info : Json::Value(Json::arrayValue);
}

} // namespace

std::vector<std::string> MacroNames(const std::filesystem::path& deviceFolder) {
    const Json::Value info = MacroInfo(deviceFolder);
    std::vector<std::string> names;
    for (const Json::Value& macro : info)
        names.push_back(json::ToString(json::Member(macro, "MacroName")));
    return names;
}

int MacroCount(const std::filesystem::path& deviceFolder) {
    return static_cast<int>(MacroInfo(deviceFolder).size());
}

} // namespace kx::model
