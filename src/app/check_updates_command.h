// `kestrelix --check-updates`: the settings window's update check without a
// window, for scripts and packagers. One line per target: short name,
// installed text, offered text ("-" when nothing newer) and the row's status
// as the window words it.
#pragma once

#include "device/access/device_identity.h"
#include "platform/hid/hid_backend.h"
#include "update/update_check.h"
#include "update/update_target.h"

#include <functional>
#include <iosfwd>
#include <string>
#include <utility>
#include <vector>

namespace kx {

// The words of a text key.
using TextLookup = std::function<std::string(const char* key)>;
// The language files' texts in the user's interface language, as the window
// would show them; a key they lack stands for itself.
TextLookup InterfaceTexts();

// The pages' versions from one discovery pass's claimed command collections.
std::array<update::PageVersion, kPageCount>
PageVersionsOf(const hid::HidSystem& system,
               const std::vector<std::pair<int, DeviceIdentity>>& claimed);

// Exit status 0 when every target's server answered, 1 otherwise.
int RunCheckUpdates(const std::vector<update::UpdateTarget>& targets,
                    const update::CheckOptions& options, const TextLookup& text, std::ostream& out,
                    std::ostream& err);

} // namespace kx
