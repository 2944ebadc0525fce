// The request of one check: "POST" to the base URL + "updates" with the form
// body "app_key=...&version=..." sent with its terminating zero byte.
#pragma once

#include "update/update_target.h"

#include <string>
#include <vector>

namespace kx::update {

std::string UpdateRequestUrl(const std::string& baseUrl);
// The body bytes as they go out, the zero byte included.
std::vector<std::uint8_t> UpdateRequestBody(const std::string& appKey, int installedVersion,
                                            bool hexadecimal);

} // namespace kx::update
