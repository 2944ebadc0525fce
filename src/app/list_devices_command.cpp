#include "app/list_devices_command.h"

#include "device/access/discover_once.h"

#include <cstdio>
#include <ostream>

namespace kx {

int RunListDevices(const hid::HidSystem& system, std::ostream& out) {
    for (const auto& [index, d] : DiscoverOnce(system)) {
        char line[64];
        std::snprintf(line, sizeof line, "%d %04x:%04x mi=%u col=%u type=%u role=%u ", index,
                      d.vendorId, d.productId, d.interfaceNo, d.collection, d.deviceType, d.role);
        out << line << d.path << "\n";
    }
    out.flush();
    return 0;
}

} // namespace kx
