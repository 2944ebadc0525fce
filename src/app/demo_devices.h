// The demo: emulated devices on a private virtual bus inside this process,
// so the program has a keyboard, a mouse, a mouse pad and a headset to show
// without hardware. The bus folder is removed when the demo ends.
#pragma once

#include <memory>
#include <string>
#include <vector>

namespace kx::emu {
class BusServer;
class VirtualDevice;
} // namespace kx::emu

namespace kx {

class DemoDevices {
public:
    DemoDevices();
    ~DemoDevices();
    DemoDevices(const DemoDevices&) = delete;
    DemoDevices& operator=(const DemoDevices&) = delete;

    bool Ok() const { return m_ok; }
    const std::string& BusDir() const { return m_busDir; }
    const std::vector<std::unique_ptr<emu::VirtualDevice>>& Devices() const { return m_devices; }

private:
    std::string m_busDir;
    std::unique_ptr<emu::BusServer> m_bus;
    std::vector<std::unique_ptr<emu::VirtualDevice>> m_devices;
    bool m_ok = false;
};

} // namespace kx
