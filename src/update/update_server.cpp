#include "update/update_server.h"

#include "platform/settings_file.h"

#include <cstdlib>

namespace kx::update {

std::string UpdateBaseUrl(const std::string& settingsFile) {
    if (const char* env = std::getenv("KESTRELIX_UPDATE_URL"); env && *env)
        return env;
    const SettingsFile settings(SettingsFileOrUser(settingsFile));
    return settings.Value(QStringLiteral("UpdateUrl"), QStringLiteral(KX_UPDATE_URL))
        .toString()
        .toStdString();
}

} // namespace kx::update
