// Backend for the virtual HID bus: every socket in the bus folder is one
// present collection (wire format in vhid_wire.h). A listing connects to every
// collection not already open here and collects their descriptor packets
// together under one deadline; opening a listed path hands that connection
// over, and a path whose peer stayed silent fails at once.
#pragma once

#include "platform/hid/hid_backend.h"

#include <memory>
#include <string>

namespace kx::hid {

class VirtualBusBackend : public HidBackend {
public:
    explicit VirtualBusBackend(std::string busDir);
    ~VirtualBusBackend() override;
    const char* Name() const override { return "virtual"; }
    const std::string& BusDir() const { return m_busDir; }
    bool Enumerate(std::vector<std::string>& paths) override;
    bool OwnsPath(const std::string& path) const override;
    std::unique_ptr<HidConnection> Open(const std::string& path, OpenMode mode) override;
    bool Probe(const std::string& path) override;
    std::unique_ptr<ChangeWatch> WatchChanges() override;

    struct State;

private:
    std::string m_busDir;
    std::shared_ptr<State> m_state; // shared with the connections handed out
};

} // namespace kx::hid
