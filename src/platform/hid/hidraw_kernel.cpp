/*
 * Answers the backend's questions about hidraw nodes from udev and sysfs, and passes its calls on
 * an opened node to the system. A lookup starts from a node name or an open descriptor, turns it
 * into a udev device, and ends in one shared routine that gathers identity, interface and version
 * from the device's parents. Each lookup runs in a udev context of its own, and the kernel object
 * keeps no state, so its methods need no lock. Lookups report failure as false, system calls as
 * -errno.
 */
#include "platform/hid/hidraw_kernel.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <fstream>
#include <iterator>
#include <libudev.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace kx::hid {
namespace {

// sysfs prints these attributes as bare hex digits, so "0111" must be read as 0x0111. A null
// device or a missing attribute gives 0, the same as a real zero.
unsigned long HexAttr(udev_device* dev, const char* name) {
    const char* v = dev ? udev_device_get_sysattr_value(dev, name) : nullptr;
    return v ? std::strtoul(v, nullptr, 16) : 0;
}

// Identity, version and interface from the hidraw device's parents.
bool ReadUdevInfo(udev_device* hidraw, bool withDescriptor, HidrawNodeInfo& info) {
    // A parent belongs to its child device: it takes no unref here and is valid only while
    // `hidraw` is.
    udev_device* hid = udev_device_get_parent_with_subsystem_devtype(hidraw, "hid", nullptr);
    if (!hid)
        return false;
    const char* id = udev_device_get_property_value(hid, "HID_ID"); // bus:vendor:product
    unsigned bus = 0, vendor = 0, product = 0;
    // All three fields must convert. "0003:0000320F:00005055" gives vendor 0x320F and product
    // 0x5055.
    if (!id || std::sscanf(id, "%x:%x:%x", &bus, &vendor, &product) != 3)
        return false;
    info.vendorId = static_cast<uint16_t>(vendor);
    info.productId = static_cast<uint16_t>(product);
    const char* name = udev_device_get_sysname(hid);
    info.hidName = name ? name : "";
    // Set again here because the caller may pass an `info` that was filled before.
    info.interfaceNo = -1;
    if (udev_device* intf =
            udev_device_get_parent_with_subsystem_devtype(hidraw, "usb", "usb_interface"))
        info.interfaceNo = static_cast<int>(HexAttr(intf, "bInterfaceNumber"));
    info.accessTagged = udev_device_has_tag(hidraw, "uaccess") > 0;
    const char* seat = udev_device_get_property_value(hidraw, "ID_SEAT");
    info.seat = seat ? seat : "";
    info.version = static_cast<uint16_t>(HexAttr(
        udev_device_get_parent_with_subsystem_devtype(hidraw, "usb", "usb_device"), "bcdDevice"));
    if (withDescriptor) {
        // A file that cannot be opened leaves the descriptor empty, and the call still succeeds.
        std::ifstream in(std::string(udev_device_get_syspath(hid)) + "/report_descriptor",
                         std::ios::binary);
        info.descriptor.assign(std::istreambuf_iterator<char>(in), {});
    }
    return true;
}

// Runs `fill` on a fresh udev context; libudev contexts are not thread-safe.
template <class F> bool WithUdev(F fill) {
    udev* ctx = udev_new();
    if (!ctx)
        return false;
    const bool ok = fill(ctx);
    udev_unref(ctx);
    return ok;
}

// Takes over the caller's reference to `dev`, which may be null when the lookup found nothing. The
// unref comes last because the strings read from the device live only as long as it does.
bool InfoOf(udev_device* dev, bool withDescriptor, HidrawNodeInfo& info) {
    const bool ok = dev && ReadUdevInfo(dev, withDescriptor, info);
    if (dev)
        udev_device_unref(dev);
    return ok;
}

class SystemKernel : public HidrawKernel {
public:
    bool ListNodes(std::vector<std::string>& devnodes) override {
        return WithUdev([&](udev* ctx) {
            udev_enumerate* en = udev_enumerate_new(ctx);
            if (!en)
                return false;
            udev_enumerate_add_match_subsystem(en, "hidraw");
            udev_enumerate_scan_devices(en);
            udev_list_entry* entry = nullptr;
            udev_list_entry_foreach(entry, udev_enumerate_get_list_entry(en)) {
                udev_device* dev =
                    udev_device_new_from_syspath(ctx, udev_list_entry_get_name(entry));
                // A device can vanish between the scan and this lookup, or have no node; both are
                // passed over.
                if (const char* node = dev ? udev_device_get_devnode(dev) : nullptr)
                    devnodes.emplace_back(node);
                if (dev)
                    udev_device_unref(dev);
            }
            udev_enumerate_unref(en);
            return true;
        });
    }

    bool NodeInfo(const std::string& devnode, bool withDescriptor, HidrawNodeInfo& info) override {
        // "/dev/hidraw3" becomes "hidraw3". Without a slash, npos + 1 wraps to 0 and the whole
        // string is used.
        const std::string sysname = devnode.substr(devnode.rfind('/') + 1);
        return WithUdev([&](udev* ctx) {
            return InfoOf(udev_device_new_from_subsystem_sysname(ctx, "hidraw", sysname.c_str()),
                          withDescriptor, info);
        });
    }

    bool OpenedNodeInfo(int fd, HidrawNodeInfo& info) override {
        struct stat st {};
        // st_rdev names a device only for device files, and the lookup below asks for a character
        // device.
        if (fstat(fd, &st) != 0 || !S_ISCHR(st.st_mode))
            return false;
        return WithUdev([&](udev* ctx) {
            return InfoOf(udev_device_new_from_devnum(ctx, 'c', st.st_rdev), false, info);
        });
    }

    int Open(const std::string& devnode, int flags) override {
        const int fd = open(devnode.c_str(), flags);
        return fd >= 0 ? fd : -errno;
    }
    void Close(int fd) override { close(fd); }
    ssize_t Read(int fd, void* buffer, size_t size) override {
        const ssize_t n = read(fd, buffer, size);
        return n >= 0 ? n : -errno;
    }
    ssize_t Write(int fd, const void* data, size_t size) override {
        const ssize_t n = write(fd, data, size);
        return n >= 0 ? n : -errno;
    }
    int Ioctl(int fd, unsigned long request, void* arg) override {
        // A positive ioctl result is folded into 0, so callers get no byte count from here.
        return ioctl(fd, request, arg) < 0 ? -errno : 0;
    }
    int Poll(pollfd* fds, nfds_t count, int timeoutMs) override {
        const int n = poll(fds, count, timeoutMs);
        return n >= 0 ? n : -errno;
    }
};

} // namespace

std::shared_ptr<HidrawKernel> SystemHidrawKernel() {
    static const auto kernel = std::make_shared<SystemKernel>();
    return kernel;
}

} // namespace kx::hid
