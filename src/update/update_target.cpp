#include "update/update_target.h"

#include <cstdio>

namespace kx::update {

std::vector<UpdateTarget> BuildUpdateTargets(const std::array<PageVersion, kPageCount>& pages,
                                             int programVersion,
                                             const std::string& programVersionText) {
    std::vector<UpdateTarget> targets;
    for (int row = 0; row < kPageCount; ++row) {
        const DeviceInfoRow& info = DeviceInfos()[static_cast<std::size_t>(row)];
        UpdateTarget t{info.versionFormat, info.keyNumber, info.installedVersion, info.vendor,
                       info.model,         info.name,      info.shortName,        info.version};
        if (row == kProgramInfoRow) {
            t.installedVersion = programVersion;
            t.version = "V" + programVersionText;
        } else {
            const PageVersion& page = pages[static_cast<std::size_t>(row)];
            t.installedVersion = page.open ? page.hidVersion : 0;
            if (page.wireless)
                t.keyNumber = -1;
        }
        if (t.installedVersion != 0)
            targets.push_back(std::move(t));
    }
    return targets;
}

std::string ApplicationKey(const UpdateTarget& t) {
    if (t.installedVersion == 0)
        return "NULL";
    return t.vendor + "_" + std::to_string(t.versionFormat) + "_" + t.model + "_" + t.name + "_" +
           std::to_string(t.keyNumber);
}

std::string VersionText(int version, bool hexadecimal) {
    char text[24];
    std::snprintf(text, sizeof text, hexadecimal ? "V%04x" : "V%d", version);
    return text;
}

std::string InstalledText(const UpdateTarget& t) {
    if (t.Hexadecimal() || t.version.empty())
        return VersionText(t.installedVersion, t.Hexadecimal());
    return t.version;
}

} // namespace kx::update
