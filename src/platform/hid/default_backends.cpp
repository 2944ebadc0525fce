/*
 * Builds the set of HID backends: hidraw first, then at most one virtual bus, where a folder from
 * the caller wins over the environment variable and an empty variable counts as unset.
 */
#include "platform/hid/default_backends.h"

#include "platform/hid/hidraw_backend.h"
#include "platform/hid/vhid_backend.h"
#include "platform/hid/vhid_wire.h"

#include <cstdlib>

namespace kx::hid {

std::unique_ptr<HidSystem> MakeDefaultHidSystem(const std::string& forcedBusDir) {
    auto system = std::make_unique<HidSystem>();
    system->Add(std::make_unique<HidrawBackend>());
    const char* env = std::getenv(vhid::kBusDirEnv);
    if (!forcedBusDir.empty())
        system->Add(std::make_unique<VirtualBusBackend>(forcedBusDir));
    else if (env && *env)
        system->Add(std::make_unique<VirtualBusBackend>(env));
    return system;
}

} // namespace kx::hid
