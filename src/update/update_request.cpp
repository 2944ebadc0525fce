#include "update/update_request.h"

#include <cstdio>

namespace kx::update {

std::string UpdateRequestUrl(const std::string& baseUrl) {
    return baseUrl + "updates";
}

std::vector<std::uint8_t> UpdateRequestBody(const std::string& appKey, int installedVersion,
                                            bool hexadecimal) {
    char version[24];
    if (hexadecimal)
        std::snprintf(version, sizeof version, "&version=%x",
                      static_cast<unsigned>(installedVersion));
    else
        std::snprintf(version, sizeof version, "&version=%d", installedVersion);
    const std::string text = "app_key=" + appKey + version;
    std::vector<std::uint8_t> body(text.begin(), text.end());
    body.push_back(0);
    return body;
}

} // namespace kx::update
