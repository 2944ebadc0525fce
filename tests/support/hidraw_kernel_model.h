// Plays the kernel's part of hidraw for the hidraw backend, where no uhid is
// available: nodes named as udev names them, each with the sysfs identity of
// its HID device; per open descriptor a ring of 64 slots that keeps at most
// 63 reports and drops the newest when full; poll() that always says
// writable and says error and hang-up once the device is gone; reads that
// return EIO then; writes that may sit in the "USB driver" until its time-out;
// EACCES for a node the user may not open. Descriptors are real eventfds, so
// the backend's waits run on the real poll() beside its real abort eventfd.
#pragma once

#include "platform/hid/hidraw_kernel.h"
#include "virtual_device.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <functional>
#include <linux/hidraw.h>
#include <map>
#include <mutex>
#include <sys/eventfd.h>
#include <sys/ioctl.h>
#include <unistd.h>

namespace kx::test {

class HidrawKernelModel : public hid::HidrawKernel {
public:
    static constexpr size_t kRingSlots = 64;
    using Report = std::vector<uint8_t>;
    // The device's side: gets each report written to the node.
    using Firmware = std::function<void(const std::string& devnode, const Report& written)>;

    ~HidrawKernelModel() override {
        for (auto& [fd, file] : m_files)
            close(fd);
    }

    // --- the device side ---------------------------------------------------
    void Plug(const std::string& devnode, hid::HidrawNodeInfo info) {
        std::lock_guard lock(m_mutex);
        auto node = std::make_shared<Node>();
        node->info = std::move(info);
        m_nodes[devnode] = node;
    }
    // The node goes; its number is free for the next device.
    void Unplug(const std::string& devnode) {
        std::lock_guard lock(m_mutex);
        auto it = m_nodes.find(devnode);
        if (it == m_nodes.end())
            return;
        it->second->present = false;
        for (auto& [fd, file] : m_files)
            if (file.node == it->second)
                Signal(fd); // pollers wake to the error
        m_nodes.erase(it);
        m_writeDone.notify_all();
    }
    void Deny(const std::string& devnode, bool denied) {
        std::lock_guard lock(m_mutex);
        if (auto it = m_nodes.find(devnode); it != m_nodes.end())
            it->second->denied = denied;
    }
    // An input report from the device: every open descriptor gets it where its ring has room.
    void Input(const std::string& devnode, const Report& report) {
        std::lock_guard lock(m_mutex);
        auto it = m_nodes.find(devnode);
        if (it == m_nodes.end())
            return;
        for (auto& [fd, file] : m_files) {
            if (file.node != it->second)
                continue;
            if (file.ring.size() + 1 >= kRingSlots) {
                ++m_dropped;
                continue;
            }
            if (file.ring.empty())
                Signal(fd);
            file.ring.push_back(report);
        }
    }
    void SetFirmware(Firmware firmware) {
        std::lock_guard lock(m_mutex);
        m_firmware = std::move(firmware);
    }
    // Writes stay in the "driver" until released, the node goes, or the driver's time-out.
    void StallWrites(bool stall,
                     std::chrono::milliseconds driverTimeout = std::chrono::seconds(5)) {
        std::lock_guard lock(m_mutex);
        m_stall = stall;
        m_driverTimeout = driverTimeout;
        m_writeDone.notify_all();
    }

    int Dropped() const { return m_dropped; }
    int Reads() const { return m_reads; }
    int Polls() const { return m_polls; }
    int OpenCount() const {
        std::lock_guard lock(m_mutex);
        return static_cast<int>(m_files.size());
    }
    std::vector<Report> Written() const {
        std::lock_guard lock(m_mutex);
        return m_written;
    }

    // --- what udev and sysfs tell ------------------------------------------
    bool ListNodes(std::vector<std::string>& devnodes) override {
        std::lock_guard lock(m_mutex);
        for (const auto& [name, node] : m_nodes)
            devnodes.push_back(name);
        return true;
    }
    bool NodeInfo(const std::string& devnode, bool withDescriptor,
                  hid::HidrawNodeInfo& info) override {
        std::lock_guard lock(m_mutex);
        auto it = m_nodes.find(devnode);
        if (it == m_nodes.end())
            return false;
        info = it->second->info;
        if (!withDescriptor)
            info.descriptor.clear();
        return true;
    }
    bool OpenedNodeInfo(int fd, hid::HidrawNodeInfo& info) override {
        std::lock_guard lock(m_mutex);
        auto it = m_files.find(fd);
        if (it == m_files.end())
            return false;
        info = it->second.node->info;
        info.descriptor.clear();
        return true;
    }

    // --- the calls on a node -----------------------------------------------
    int Open(const std::string& devnode, int /*flags*/) override {
        std::lock_guard lock(m_mutex);
        auto it = m_nodes.find(devnode);
        if (it == m_nodes.end())
            return -ENOENT;
        if (it->second->denied)
            return -EACCES;
        const int fd = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
        if (fd < 0)
            return -errno;
        m_files[fd].node = it->second;
        return fd;
    }
    void Close(int fd) override {
        std::lock_guard lock(m_mutex);
        if (m_files.erase(fd))
            close(fd);
    }
    ssize_t Read(int fd, void* buffer, size_t size) override {
        std::lock_guard lock(m_mutex);
        ++m_reads;
        auto it = m_files.find(fd);
        if (it == m_files.end())
            return -EBADF;
        File& file = it->second;
        if (file.ring.empty())
            return file.node->present ? -EAGAIN : -EIO;
        const Report report = std::move(file.ring.front());
        file.ring.pop_front();
        if (file.ring.empty() && file.node->present)
            Clear(fd);
        const size_t n = std::min(size, report.size());
        std::memcpy(buffer, report.data(), n);
        return static_cast<ssize_t>(n);
    }
    ssize_t Write(int fd, const void* data, size_t size) override {
        std::unique_lock lock(m_mutex);
        auto it = m_files.find(fd);
        if (it == m_files.end())
            return -EBADF;
        const std::shared_ptr<Node> node = it->second.node;
        if (!node->present)
            return -ENODEV;
        // O_NONBLOCK or not, the write waits for the transfer.
        const bool released =
            m_writeDone.wait_for(lock, m_driverTimeout, [&] { return !m_stall || !node->present; });
        if (!node->present)
            return -ESHUTDOWN;
        if (!released)
            return -ETIMEDOUT;
        const Report report(static_cast<const uint8_t*>(data),
                            static_cast<const uint8_t*>(data) + size);
        m_written.push_back(report);
        const Firmware firmware = m_firmware;
        const std::string devnode = NameOf(node);
        lock.unlock();
        if (firmware)
            firmware(devnode, report);
        return static_cast<ssize_t>(size);
    }
    int Ioctl(int fd, unsigned long request, void* arg) override {
        std::lock_guard lock(m_mutex);
        auto it = m_files.find(fd);
        if (it == m_files.end())
            return -EBADF;
        const Node& node = *it->second.node;
        if (!node.present)
            return -ENODEV;
        const Report& d = node.info.descriptor;
        if (request == HIDIOCGRDESCSIZE) {
            *static_cast<int*>(arg) = static_cast<int>(d.size());
            return 0;
        }
        if (request == HIDIOCGRDESC) {
            auto* rd = static_cast<hidraw_report_descriptor*>(arg);
            if (rd->size > HID_MAX_DESCRIPTOR_SIZE)
                return -EINVAL;
            std::memcpy(rd->value, d.data(), std::min<size_t>(rd->size, d.size()));
            return 0;
        }
        return -EINVAL;
    }
    int Poll(pollfd* fds, nfds_t count, int timeoutMs) override {
        ++m_polls;
        const int n = poll(fds, count, timeoutMs);
        if (n < 0)
            return -errno;
        // The eventfds say only "look"; what a hidraw node reports is decided here.
        std::lock_guard lock(m_mutex);
        int ready = 0;
        for (nfds_t i = 0; i < count; ++i) {
            auto it = m_files.find(fds[i].fd);
            if (it != m_files.end()) {
                const File& file = it->second;
                short mask = POLLOUT;
                if (!file.ring.empty())
                    mask |= POLLIN;
                if (!file.node->present)
                    mask |= POLLERR | POLLHUP;
                fds[i].revents = static_cast<short>(mask & (fds[i].events | POLLERR | POLLHUP));
            }
            ready += fds[i].revents != 0;
        }
        return ready;
    }

private:
    struct Node {
        hid::HidrawNodeInfo info;
        bool present = true;
        bool denied = false;
    };
    struct File {
        std::shared_ptr<Node> node;
        std::deque<Report> ring;
    };
    static void Signal(int fd) {
        const uint64_t one = 1;
        (void)!write(fd, &one, sizeof one);
    }
    static void Clear(int fd) {
        uint64_t count = 0;
        (void)!read(fd, &count, sizeof count);
    }
    std::string NameOf(const std::shared_ptr<Node>& node) const {
        for (const auto& [name, n] : m_nodes)
            if (n == node)
                return name;
        return {};
    }

    mutable std::mutex m_mutex;
    std::condition_variable m_writeDone;
    std::map<std::string, std::shared_ptr<Node>> m_nodes;
    std::map<int, File> m_files;
    std::vector<Report> m_written;
    Firmware m_firmware;
    bool m_stall = false;
    std::chrono::milliseconds m_driverTimeout{5000};
    std::atomic<int> m_dropped{0};
    std::atomic<int> m_reads{0};
    std::atomic<int> m_polls{0};
};

// The report descriptor a unit of the model returns for one USB interface:
// its top-level collections, as the emulator presents them one by one, in
// collection order.
inline std::vector<uint8_t> InterfaceDescriptor(emu::DeviceModel model, int interfaceNo) {
    std::vector<uint8_t> out;
    for (const emu::CollectionDesc& c : emu::CollectionsOf(model, "0"))
        if (c.interfaceNo == interfaceNo)
            out.insert(out.end(), c.reportDescriptor.begin(), c.reportDescriptor.end());
    return out;
}

// What sysfs shows for that interface's node; `counter` is the kernel's HID device count.
inline hid::HidrawNodeInfo InterfaceNode(emu::DeviceModel model, int interfaceNo, int counter) {
    const emu::ModelInfo& m = emu::InfoOf(model);
    hid::HidrawNodeInfo info;
    info.vendorId = m.vendorId;
    info.productId = m.productId;
    info.version = m.versionNumber;
    info.interfaceNo = interfaceNo;
    char name[32];
    std::snprintf(name, sizeof name, "0003:%04X:%04X.%04X", m.vendorId, m.productId, counter);
    info.hidName = name;
    info.descriptor = InterfaceDescriptor(model, interfaceNo);
    return info;
}

} // namespace kx::test
