/*
 * Finds the installed version as text, from the settings file or else from the build, and can turn
 * it into a single number.
 */
#include "platform/installed_version.h"

#include "platform/settings_file.h"

#include <algorithm>
#include <cctype>
#include <climits>

namespace kx {

// Works like atoi once the dots are gone: leading space and one sign are accepted, and reading
// stops at the first other character, so "-1.2 beta" gives -12.
int VersionNumberFromText(const std::string& text) {
    std::string digits = text;
    digits.erase(std::remove(digits.begin(), digits.end(), '.'), digits.end());
    size_t i = 0;
    while (i < digits.size() && std::isspace(static_cast<unsigned char>(digits[i])))
        ++i;
    const bool negative = i < digits.size() && digits[i] == '-';
    if (i < digits.size() && (digits[i] == '-' || digits[i] == '+'))
        ++i;
    // Clamping at each digit keeps value at INT_MAX or below, so the next multiplication by ten
    // cannot overflow a long long.
    long long value = 0;
    for (; i < digits.size() && std::isdigit(static_cast<unsigned char>(digits[i])); ++i)
        value = std::min<long long>(value * 10 + (digits[i] - '0'), INT_MAX);
    return static_cast<int>(negative ? -value : value);
}

std::string BuildVersionText() {
    return KX_VERSION_STRING;
}

std::string InstalledVersionText(const std::string& settingsFile) {
    const SettingsFile settings(SettingsFileOrUser(settingsFile));
    const QString stored = settings.Value(QStringLiteral("DisplayVersion")).toString();
    return stored.isEmpty() ? BuildVersionText() : stored.toStdString();
}

int InstalledVersion(const std::string& settingsFile) {
    return VersionNumberFromText(InstalledVersionText(settingsFile));
}

} // namespace kx
