#include "update/update_server.h"

#include <QSettings>

#include <cstdlib>

namespace kx::update {

std::string UpdateBaseUrl(const std::string& settingsFile) {
    if (const char* env = std::getenv("KESTRELIX_UPDATE_URL"); env && *env)
        return env;
    const QSettings settings =
        settingsFile.empty()
            ? QSettings(QSettings::IniFormat, QSettings::UserScope, "Kestrelix", "Kestrelix")
            : QSettings(QString::fromStdString(settingsFile), QSettings::IniFormat);
    return settings.value("UpdateUrl", QStringLiteral(KX_UPDATE_URL)).toString().toStdString();
}

} // namespace kx::update
