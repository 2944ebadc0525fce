/*
 * Carries reports both ways between a USB host and an emulated device, on a thread of its own.
 * Each interface has a port that pairs its /dev/hidgN with one socket per collection; Serve
 * handles what poll found ready, ToHost writes queued input reports and FromHost routes output
 * reports. Start plugs in on the caller's thread and then leaves the ports to Run. From there on a
 * presence change only sets a flag and wakes Run, which plugs or unplugs itself, so the ports need
 * no lock.
 */
#include "gadget/gadget_bridge.h"

#include "platform/hid/vhid_wire.h"

#include <cerrno>
#include <cstring>
#include <iostream>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

namespace kx::emu::gadget {
namespace {

// A device's input queue: a host that stops reading loses what comes after.
constexpr size_t kMaxPending = 256;
constexpr int kDescriptorWaitMs = 2000;

// The -1 makes a second call harmless and lets poll skip the slot.
void CloseFd(int& fd) {
    if (fd >= 0)
        close(fd);
    fd = -1;
}

// Connects to a collection on the bus and takes its descriptor packet.
int ConnectCollection(const std::string& path) {
    sockaddr_un addr{};
    // The terminator needs room too: the 108 bytes Linux has here take a path of at most 107
    // characters.
    if (path.size() >= sizeof addr.sun_path)
        return -1;
    addr.sun_family = AF_UNIX;
    std::memcpy(addr.sun_path, path.c_str(), path.size() + 1);
    int fd = socket(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return -1;
    pollfd p{fd, POLLIN, 0};
    uint8_t packet[vhid::kHeaderSize + vhid::kMaxDescriptorSize];
    vhid::DescriptorPacket decoded;
    if (connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 ||
        poll(&p, 1, kDescriptorWaitMs) != 1) {
        CloseFd(fd);
        return -1;
    }
    // Packet sockets keep message boundaries, so one recv takes just the descriptor. Left in the
    // socket, it would later go to the host as an input report. When the packet does not decode,
    // CloseFd also turns the return value into -1.
    const ssize_t n = recv(fd, packet, sizeof packet, 0);
    if (n <= 0 || !vhid::DecodeDescriptorPacket(packet, static_cast<size_t>(n), decoded))
        CloseFd(fd);
    return fd;
}

} // namespace

// m_ports is sized through m_gadget, which is declared before it and is therefore already set; the
// gadget must not be null.
GadgetBridge::GadgetBridge(VirtualDevice& device, std::unique_ptr<ConfigfsGadget> gadget)
    : m_device(device), m_gadget(std::move(gadget)), m_ports(m_gadget->Layout().interfaces.size()) {
    m_wakeFd = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
}

// The order matters: the listener goes first, then the thread is woken and joined, and only then
// may Unplug touch the ports and the wake descriptor be closed.
GadgetBridge::~GadgetBridge() {
    m_device.SetPresenceListener(nullptr);
    m_stop = true;
    const uint64_t one = 1;
    (void)!write(m_wakeFd, &one, sizeof one);
    if (m_thread.joinable())
        m_thread.join();
    Unplug();
    CloseFd(m_wakeFd);
}

bool GadgetBridge::Start(std::string& error) {
    // The first plug runs before the thread exists, so its failure can be returned to the caller.
    if (m_wakeFd < 0 || !Plug(error))
        return false;
    m_device.SetPresenceListener([this](bool present) {
        m_wantPresent = present;
        const uint64_t one = 1;
        (void)!write(m_wakeFd, &one, sizeof one);
    });
    m_thread = std::thread([this] { Run(); });
    return true;
}

bool GadgetBridge::Plug(std::string& error) {
    const UsbLayout& layout = m_gadget->Layout();
    const auto& collections = m_device.Collections();
    // The sockets are connected before Bind, so that the firmware's side is ready when the host
    // first sees the device.
    for (size_t i = 0; i < m_ports.size(); ++i) {
        for (size_t c : layout.interfaces[i].collections) {
            const int fd = c < collections.size() ? ConnectCollection(collections[c]->Path()) : -1;
            if (fd < 0) {
                error = "cannot reach the emulated device on its bus";
                Unplug();
                return false;
            }
            m_ports[i].sockets.push_back(fd);
        }
    }
    if (!m_gadget->Bind(error)) {
        Unplug();
        return false;
    }
    for (size_t i = 0; i < m_ports.size(); ++i) {
        m_ports[i].hidg = m_gadget->OpenHidg(i);
        if (m_ports[i].hidg < 0) {
            error = "no /dev/hidg node for interface " +
                    std::to_string(layout.interfaces[i].number) + ": " + std::strerror(errno);
            Unplug();
            return false;
        }
    }
    m_present = true;
    return true;
}

// Also cleans up after a Plug that stopped halfway. Emptying sockets and pending lets the next
// Plug start afresh, without reports from before the unplug.
void GadgetBridge::Unplug() {
    for (Port& port : m_ports) {
        CloseFd(port.hidg);
        for (int& fd : port.sockets)
            CloseFd(fd);
        port.sockets.clear();
        port.pending.clear();
    }
    m_gadget->Unbind();
    m_present = false;
}

void GadgetBridge::Run() {
    while (!m_stop) {
        // A failed replug leaves the two flags different, so it is tried again on the next pass;
        // with the ports closed, only m_wakeFd brings one about.
        if (m_wantPresent != m_present) {
            std::string error;
            if (!m_wantPresent)
                Unplug();
            else if (!Plug(error))
                std::cerr << "kestrelix-vdev: replug failed: " << error << std::endl;
        }
        // Serve walks this list in the same order. Two ports with two sockets and one socket give
        // 0 wake, 1 hidg, 2 and 3 sockets, 4 hidg, 5 socket.
        std::vector<pollfd> fds{{m_wakeFd, POLLIN, 0}};
        for (const Port& port : m_ports) {
            // POLLOUT is asked for only while something is queued; otherwise poll would return at
            // once whenever the host has room.
            const short hidgEvents = POLLIN | (port.pending.empty() ? 0 : POLLOUT);
            fds.push_back({port.hidg, hidgEvents, 0});
            for (int fd : port.sockets)
                fds.push_back({fd, POLLIN, 0});
        }
        if (poll(fds.data(), fds.size(), -1) < 0 && errno != EINTR)
            return;
        if (fds[0].revents & POLLIN) {
            uint64_t drained = 0;
            (void)!read(m_wakeFd, &drained, sizeof drained);
        }
        Serve(fds);
    }
}

void GadgetBridge::Serve(const std::vector<pollfd>& fds) {
    size_t at = 1;
    for (size_t i = 0; i < m_ports.size(); ++i) {
        Port& port = m_ports[i];
        const short hidgEvents = fds[at++].revents;
        for (int& fd : port.sockets) {
            if (!(fds[at++].revents & (POLLIN | POLLHUP)))
                continue;
            uint8_t report[vhid::kMaxReportSize];
            const ssize_t n = recv(fd, report, sizeof report, MSG_DONTWAIT);
            if (n > 0 && port.pending.size() < kMaxPending)
                port.pending.emplace_back(report, report + n);
            else if (n == 0)
                CloseFd(fd); // gone from the bus; the presence change follows
        }
        if (port.hidg < 0)
            continue;
        if (hidgEvents & POLLIN)
            FromHost(i);
        if (!port.pending.empty())
            ToHost(port);
    }
}

void GadgetBridge::ToHost(Port& port) {
    while (!port.pending.empty()) {
        const std::vector<uint8_t>& report = port.pending.front();
        const ssize_t n = write(port.hidg, report.data(), report.size());
        if (n < 0 && (errno == EAGAIN || errno == EINTR))
            return;               // the host has not taken the last one yet
        port.pending.pop_front(); // sent, or the host is not listening: lost as on a device
    }
}

void GadgetBridge::FromHost(size_t i) {
    Port& port = m_ports[i];
    const HidInterface& intf = m_gadget->Layout().interfaces[i];
    uint8_t report[vhid::kMaxReportSize];
    for (;;) {
        const ssize_t n = read(port.hidg, report, sizeof report);
        if (n <= 0)
            return;
        // An id that no collection declares gives -1, which matches no index, so the report is
        // dropped. Plug filled sockets in the order of collections, hence the shared k.
        const int collection = CollectionOfReport(intf, report[0]);
        for (size_t k = 0; k < intf.collections.size(); ++k)
            if (static_cast<int>(intf.collections[k]) == collection && port.sockets[k] >= 0)
                (void)!send(port.sockets[k], report, static_cast<size_t>(n), MSG_NOSIGNAL);
    }
}

} // namespace kx::emu::gadget
