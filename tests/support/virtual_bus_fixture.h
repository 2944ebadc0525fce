// A virtual HID bus in a temporary folder, with the program's HID system
// seeing only that bus, and helpers to plug emulated devices in.
#pragma once

#include "support/temp_dir.h"

#include "bus/bus_server.h"
#include "platform/hid/vhid_backend.h"
#include "virtual_device.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace kx::test {

class VirtualBusFixture : public ::testing::Test {
protected:
    VirtualBusFixture() : m_bus(m_dir.Path()) {
        m_system.Add(std::make_unique<hid::VirtualBusBackend>(m_dir.Path()));
    }

    emu::VirtualDevice& Plug(emu::DeviceModel model) {
        m_devices.push_back(std::make_unique<emu::VirtualDevice>(
            m_bus, model, "t" + std::to_string(m_devices.size())));
        EXPECT_TRUE(m_devices.back()->Ok());
        return *m_devices.back();
    }

    std::string CommandPath(const emu::VirtualDevice& d) const {
        return d.CommandCollection()->Path();
    }

    TempDir m_dir;
    emu::BusServer m_bus;
    hid::HidSystem m_system;
    std::vector<std::unique_ptr<emu::VirtualDevice>> m_devices;
};

} // namespace kx::test
