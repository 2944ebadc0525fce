// Serves one emulated device as a USB gadget: output reports the host sends
// arrive on /dev/hidgN and go to the firmware through the device's
// collections on a private virtual bus; what the firmware sends goes back out
// as input reports of that interface. The gadget follows the device: an
// unplug (console or a firmware dropping off) unbinds it, a replug binds it.
#pragma once

#include "gadget/configfs_gadget.h"

#include <atomic>
#include <deque>
#include <memory>
#include <poll.h>
#include <string>
#include <thread>
#include <vector>

namespace kx::emu::gadget {

class GadgetBridge {
public:
    GadgetBridge(VirtualDevice& device, std::unique_ptr<ConfigfsGadget> gadget);
    ~GadgetBridge();
    GadgetBridge(const GadgetBridge&) = delete;
    GadgetBridge& operator=(const GadgetBridge&) = delete;

    // Plugs the gadget in and starts serving it.
    bool Start(std::string& error);

private:
    struct Port {
        int hidg = -1;
        std::vector<int> sockets;                 // one per collection of the interface
        std::deque<std::vector<uint8_t>> pending; // input reports the host has not taken yet
    };
    bool Plug(std::string& error);
    void Unplug();
    void Run();
    void Serve(const std::vector<pollfd>& fds);
    void ToHost(Port& port);
    void FromHost(size_t i);

    VirtualDevice& m_device;
    std::unique_ptr<ConfigfsGadget> m_gadget;
    std::vector<Port> m_ports;
    int m_wakeFd = -1;
    std::atomic<bool> m_wantPresent{true};
    std::atomic<bool> m_stop{false};
    bool m_present = false;
    std::thread m_thread;
};

} // namespace kx::emu::gadget
