#include "platform/hid/hidraw_backend.h"

#include "platform/hid/fd_wait.h"
#include "platform/hid/report_descriptor.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <iterator>
#include <libudev.h>
#include <linux/hidraw.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace kx::hid {
namespace {

constexpr const char* kNodePrefix = "/dev/hidraw";

struct UdevInfo {
    uint16_t vendorId = 0;
    uint16_t productId = 0;
    uint16_t version = 0;
    int interfaceNo = -1;
    std::vector<uint8_t> descriptor;
};

unsigned long HexAttr(udev_device* dev, const char* name) {
    const char* v = dev ? udev_device_get_sysattr_value(dev, name) : nullptr;
    return v ? std::strtoul(v, nullptr, 16) : 0;
}

// Fills vendor, product, version and interface from the hidraw device's parents.
bool ReadUdevInfo(udev_device* hidraw, UdevInfo& info, bool withDescriptor) {
    udev_device* hid = udev_device_get_parent_with_subsystem_devtype(hidraw, "hid", nullptr);
    if (!hid)
        return false;
    const char* id = udev_device_get_property_value(hid, "HID_ID"); // bus:vendor:product
    unsigned bus = 0, vendor = 0, product = 0;
    if (!id || std::sscanf(id, "%x:%x:%x", &bus, &vendor, &product) != 3)
        return false;
    info.vendorId = static_cast<uint16_t>(vendor);
    info.productId = static_cast<uint16_t>(product);
    if (udev_device* intf =
            udev_device_get_parent_with_subsystem_devtype(hidraw, "usb", "usb_interface"))
        info.interfaceNo = static_cast<int>(HexAttr(intf, "bInterfaceNumber"));
    info.version = static_cast<uint16_t>(HexAttr(
        udev_device_get_parent_with_subsystem_devtype(hidraw, "usb", "usb_device"), "bcdDevice"));
    if (withDescriptor) {
        std::ifstream in(std::string(udev_device_get_syspath(hid)) + "/report_descriptor",
                         std::ios::binary);
        info.descriptor.assign(std::istreambuf_iterator<char>(in), {});
    }
    return true;
}

std::string NodeOf(const std::string& path) {
    return path.substr(0, path.find('#'));
}

int CollectionOf(const std::string& path) {
    const char* p = strcasestr(path.c_str(), "&col");
    return p ? static_cast<int>(std::strtoul(p + 4, nullptr, 16)) : 0;
}

bool ReadInfoForNode(const std::string& node, UdevInfo& info, bool withDescriptor) {
    udev* ctx = udev_new();
    if (!ctx)
        return false;
    const std::string sysname = node.substr(node.rfind('/') + 1);
    udev_device* dev = udev_device_new_from_subsystem_sysname(ctx, "hidraw", sysname.c_str());
    const bool ok = dev && ReadUdevInfo(dev, info, withDescriptor);
    if (dev)
        udev_device_unref(dev);
    udev_unref(ctx);
    return ok;
}

class HidrawConnection : public HidConnection {
public:
    HidrawConnection(int fd, UdevInfo info, int collectionIndex, std::vector<uint8_t> reportIds,
                     bool usesReportIds)
        : m_fd(fd), m_descriptor(std::move(info.descriptor)), m_collectionIndex(collectionIndex),
          m_reportIds(std::move(reportIds)), m_usesReportIds(usesReportIds) {
        m_attributes = {info.vendorId, info.productId, info.version};
    }
    ~HidrawConnection() override { close(m_fd); }
    const DeviceAttributes& Attributes() const override { return m_attributes; }
    const std::vector<uint8_t>& ReportDescriptor() const override { return m_descriptor; }
    int CollectionIndex() const override { return m_collectionIndex; }

    IoStatus Read(uint8_t* buffer, size_t capacity, size_t& received, int timeoutMs,
                  int abortFd) override;
    IoStatus Write(const uint8_t* report, size_t length, size_t& sent, int timeoutMs,
                   int abortFd) override;

private:
    bool Mine(uint8_t reportId) const {
        return std::find(m_reportIds.begin(), m_reportIds.end(), reportId) != m_reportIds.end();
    }
    int m_fd;
    DeviceAttributes m_attributes;
    std::vector<uint8_t> m_descriptor;
    int m_collectionIndex;
    std::vector<uint8_t> m_reportIds;
    bool m_usesReportIds;
};

IoStatus HidrawConnection::Read(uint8_t* buffer, size_t capacity, size_t& received, int timeoutMs,
                                int abortFd) {
    received = 0;
    if (capacity < 2)
        return IoStatus::Failed;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    for (;;) {
        int left = timeoutMs;
        if (timeoutMs >= 0)
            left = static_cast<int>(
                std::max<long long>(0, std::chrono::duration_cast<std::chrono::milliseconds>(
                                           deadline - std::chrono::steady_clock::now())
                                           .count()));
        const WaitResult w = WaitFd(m_fd, POLLIN, abortFd, left);
        if (w != WaitResult::Ready)
            return IoStatusOf(w);
        // Unnumbered reports come without an id byte; present them with id 0 in front.
        uint8_t* into = m_usesReportIds ? buffer : buffer + 1;
        const ssize_t n = read(m_fd, into, m_usesReportIds ? capacity : capacity - 1);
        if (n <= 0)
            return IoStatus::Failed;
        if (!m_usesReportIds) {
            buffer[0] = 0;
            received = static_cast<size_t>(n) + 1;
            return IoStatus::Ok;
        }
        if (Mine(buffer[0])) { // reports of the interface's other collections are not ours
            received = static_cast<size_t>(n);
            return IoStatus::Ok;
        }
    }
}

IoStatus HidrawConnection::Write(const uint8_t* report, size_t length, size_t& sent, int timeoutMs,
                                 int abortFd) {
    sent = 0;
    const WaitResult w = WaitFd(m_fd, POLLOUT, abortFd, timeoutMs);
    if (w != WaitResult::Ready)
        return IoStatusOf(w);
    const ssize_t n = write(m_fd, report, length);
    if (n < 0 || static_cast<size_t>(n) != length)
        return IoStatus::Failed;
    sent = length;
    return IoStatus::Ok;
}

} // namespace

std::vector<std::string> HidrawCollectionPaths(const std::string& devnode, uint16_t vendorId,
                                               uint16_t productId, int interfaceNo,
                                               const std::vector<uint8_t>& descriptor) {
    const ReportDescriptor parsed = ParseReportDescriptor(descriptor);
    const size_t count = parsed.ok ? parsed.collections.size() : 0;
    char base[96];
    int n = std::snprintf(base, sizeof base, "%s#vid_%04x&pid_%04x", devnode.c_str(), vendorId,
                          productId);
    if (interfaceNo >= 0)
        std::snprintf(base + n, sizeof base - n, "&mi_%02x", interfaceNo & 0xFF);
    std::vector<std::string> paths;
    if (count <= 1) { // a single collection carries no "&col" tag
        paths.emplace_back(base);
        return paths;
    }
    for (size_t i = 1; i <= count; ++i) {
        char col[16];
        std::snprintf(col, sizeof col, "&col%02zx", i);
        paths.push_back(std::string(base) + col);
    }
    return paths;
}

bool HidrawBackend::Enumerate(std::vector<std::string>& paths) {
    udev* ctx = udev_new();
    if (!ctx)
        return false;
    udev_enumerate* en = udev_enumerate_new(ctx);
    udev_enumerate_add_match_subsystem(en, "hidraw");
    udev_enumerate_scan_devices(en);
    udev_list_entry* entry = nullptr;
    udev_list_entry_foreach(entry, udev_enumerate_get_list_entry(en)) {
        udev_device* dev = udev_device_new_from_syspath(ctx, udev_list_entry_get_name(entry));
        UdevInfo info;
        const char* node = dev ? udev_device_get_devnode(dev) : nullptr;
        if (node && ReadUdevInfo(dev, info, true)) {
            for (auto& p : HidrawCollectionPaths(node, info.vendorId, info.productId,
                                                 info.interfaceNo, info.descriptor))
                paths.push_back(std::move(p));
        }
        if (dev)
            udev_device_unref(dev);
    }
    udev_enumerate_unref(en);
    udev_unref(ctx);
    return true;
}

bool HidrawBackend::OwnsPath(const std::string& path) const {
    return path.rfind(kNodePrefix, 0) == 0;
}

std::unique_ptr<HidConnection> HidrawBackend::Open(const std::string& path, OpenMode mode) {
    const std::string node = NodeOf(path);
    UdevInfo info;
    if (!OwnsPath(path) || !ReadInfoForNode(node, info, false))
        return nullptr;
    const int access = mode.read && mode.write ? O_RDWR : (mode.write ? O_WRONLY : O_RDONLY);
    const int fd = open(node.c_str(), access | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return nullptr;
    int size = 0;
    hidraw_report_descriptor rd{};
    if (ioctl(fd, HIDIOCGRDESCSIZE, &size) < 0 || size <= 0 || size > HID_MAX_DESCRIPTOR_SIZE) {
        close(fd);
        return nullptr;
    }
    rd.size = static_cast<uint32_t>(size);
    if (ioctl(fd, HIDIOCGRDESC, &rd) < 0) {
        close(fd);
        return nullptr;
    }
    info.descriptor.assign(rd.value, rd.value + rd.size);
    const ReportDescriptor parsed = ParseReportDescriptor(info.descriptor);
    const int col = CollectionOf(path);
    const int index = col > 0 ? col - 1 : 0;
    if (!parsed.ok || index >= static_cast<int>(parsed.collections.size())) {
        close(fd);
        return nullptr;
    }
    return std::make_unique<HidrawConnection>(
        fd, std::move(info), index, parsed.collections[index].reportIds, parsed.usesReportIds);
}

bool HidrawBackend::Probe(const std::string& path) {
    // The node number can be reused by another device after a replug, so the
    // identity behind the node must still be the one the path names.
    UdevInfo info;
    if (!OwnsPath(path) || !ReadInfoForNode(NodeOf(path), info, false))
        return false;
    char tag[32];
    std::snprintf(tag, sizeof tag, "#vid_%04x&pid_%04x", info.vendorId, info.productId);
    return strcasestr(path.c_str(), tag) != nullptr;
}

std::unique_ptr<ChangeWatch> HidrawBackend::WatchChanges() {
    auto watch = std::make_unique<HidrawWatch>();
    return watch->Fd() >= 0 ? std::move(watch) : nullptr;
}

} // namespace kx::hid
