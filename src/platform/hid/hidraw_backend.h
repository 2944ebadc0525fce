// Backend for real hardware through the kernel's hidraw nodes. One hidraw
// node is one USB interface; each of its top-level collections gets its own
// path, "/dev/hidrawN#vid_XXXX&pid_XXXX&mi_XX&colXX", so the program sees
// collections as a Windows host would.
#pragma once

#include "platform/hid/hid_backend.h"

namespace kx::hid {

class HidrawBackend : public HidBackend {
public:
    const char* Name() const override { return "hidraw"; }
    bool Enumerate(std::vector<std::string>& paths) override;
    bool OwnsPath(const std::string& path) const override;
    std::unique_ptr<HidConnection> Open(const std::string& path, OpenMode mode) override;
    bool Probe(const std::string& path) override;
    std::unique_ptr<ChangeWatch> WatchChanges() override;
};

// The collection paths of one hidraw node (exposed for tests).
std::vector<std::string> HidrawCollectionPaths(const std::string& devnode, uint16_t vendorId,
                                               uint16_t productId, int interfaceNo,
                                               const std::vector<uint8_t>& descriptor);

} // namespace kx::hid
