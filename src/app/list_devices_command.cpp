/*
 * Lists the entries of one discovery pass, then the refusals; only the refusals set the exit code,
 * so an empty list still returns 0.
 */
#include "app/list_devices_command.h"

#include "device/access/discover_once.h"

#include <cstdio>
#include <ostream>

namespace kx {

int RunListDevices(const hid::HidSystem& system, std::ostream& out, std::ostream& err) {
    for (const auto& [index, d] : DiscoverOnce(system)) {
        char line[64];
        std::snprintf(line, sizeof line, "%d %04x:%04x mi=%u col=%u type=%u role=%u ", index,
                      d.vendorId, d.productId, d.interfaceNo, d.collection, d.deviceType, d.role);
        // The path goes through the stream because the 64-byte buffer would cut a long one.
        out << line << d.path << "\n";
    }
    out.flush();
    const std::vector<hid::AccessProblem> denied = system.AccessProblems();
    for (const hid::AccessProblem& problem : denied)
        err << "kestrelix: " << hid::AccessHint(problem) << "\n";
    err.flush();
    return denied.empty() ? 0 : 1;
}

} // namespace kx
