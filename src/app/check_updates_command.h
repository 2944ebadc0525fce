// `kestrelix --check-updates`: the settings window's update check without a
// window, for scripts and packagers. One line per target: short name,
// installed text, offered text ("-" when nothing newer) and state text key.
#pragma once

#include "device/access/device_identity.h"
#include "platform/hid/hid_backend.h"
#include "update/update_target.h"

#include <iosfwd>
#include <utility>
#include <vector>

namespace kx {

// The pages' versions from one discovery pass's claimed command collections.
std::array<update::PageVersion, kPageCount>
PageVersionsOf(const hid::HidSystem& system,
               const std::vector<std::pair<int, DeviceIdentity>>& claimed);

// Exit status 0 when every target's server answered, 1 otherwise.
int RunCheckUpdates(const std::vector<update::UpdateTarget>& targets, const std::string& baseUrl,
                    std::ostream& out, std::ostream& err);

} // namespace kx
