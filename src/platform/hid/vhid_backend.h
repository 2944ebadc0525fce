// Backend for the virtual HID bus: every socket in the bus folder is one
// present collection (wire format in vhid_wire.h).
#pragma once

#include "platform/hid/hid_backend.h"

#include <string>

namespace kx::hid {

class VirtualBusBackend : public HidBackend {
public:
    explicit VirtualBusBackend(std::string busDir);
    const char* Name() const override { return "virtual"; }
    const std::string& BusDir() const { return m_busDir; }
    bool Enumerate(std::vector<std::string>& paths) override;
    bool OwnsPath(const std::string& path) const override;
    std::unique_ptr<HidConnection> Open(const std::string& path, OpenMode mode) override;
    bool Probe(const std::string& path) override;
    std::unique_ptr<ChangeWatch> WatchChanges() override;

private:
    std::string m_busDir;
};

} // namespace kx::hid
