/*
 * Sets up a temporary folder, a bus server in it and four emulated devices on that server, and
 * takes them down in reverse order. A failed folder or server ends the set-up early with Ok()
 * false.
 */
#include "app/demo_devices.h"

#include "bus/bus_server.h"
#include "firmware/firmware_factory.h"
#include "virtual_device.h"

#include <cstdlib>
#include <filesystem>
#include <unistd.h>

namespace kx {
namespace {

// mkdtemp replaces the X's inside templ itself, so templ then holds the real path; an empty result
// means failure.
std::string MakePrivateFolder() {
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    std::string templ = std::string(runtime && *runtime ? runtime : "/tmp") + "/kxdemo.XXXXXX";
    return mkdtemp(templ.data()) ? templ : std::string();
}

} // namespace

DemoDevices::DemoDevices() : m_busDir(MakePrivateFolder()) {
    if (m_busDir.empty())
        return;
    m_bus = std::make_unique<emu::BusServer>(m_busDir);
    if (!m_bus->Ok())
        return;
    m_ok = true;
    for (emu::DeviceModel model : {emu::DeviceModel::Keyboard, emu::DeviceModel::Mouse,
                                   emu::DeviceModel::MousePad, emu::DeviceModel::Headset}) {
        auto device = std::make_unique<emu::VirtualDevice>(*m_bus, model, "demo");
        device->SetFirmware(emu::CreateFirmware(*device));
        // One failed device makes Ok() false for good, yet the others are still created and kept.
        m_ok = m_ok && device->Ok();
        m_devices.push_back(std::move(device));
    }
}

DemoDevices::~DemoDevices() {
    // The devices were built on a reference to the bus, so they must go before it.
    m_devices.clear();
    m_bus.reset();
    if (!m_busDir.empty()) {
        std::error_code ec;
        std::filesystem::remove_all(m_busDir, ec);
    }
}

} // namespace kx
