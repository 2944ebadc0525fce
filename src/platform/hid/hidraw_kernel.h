// The kernel's side of hidraw as the backend uses it: the nodes udev lists,
// what sysfs tells about each, and the calls on an opened node. Real hardware
// goes through SystemHidrawKernel(); tests put a model of the kernel in its
// place, so every call the backend makes goes through here.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <poll.h>
#include <string>
#include <sys/types.h>
#include <vector>

namespace kx::hid {

struct HidrawNodeInfo {
    uint16_t vendorId = 0;
    uint16_t productId = 0;
    uint16_t version = 0;
    int interfaceNo = -1; // -1: not a USB interface (bluetooth, i2c)
    // The HID device's own sysfs name, "0003:320F:5055.0007": the counter at
    // its end grows with every device the kernel adds, so it tells a replugged
    // device from the one that had the node number before.
    std::string hidName;
    std::vector<uint8_t> descriptor; // filled only when asked for
    bool accessTagged = false;       // udev tagged the node "uaccess"
    std::string seat;                // its seat when udev assigned one (else seat0)
};

class HidrawKernel {
public:
    virtual ~HidrawKernel() = default;
    // Device nodes ("/dev/hidraw3") of every hidraw device present.
    virtual bool ListNodes(std::vector<std::string>& devnodes) = 0;
    virtual bool NodeInfo(const std::string& devnode, bool withDescriptor,
                          HidrawNodeInfo& info) = 0;
    // The node an open descriptor refers to, whatever its number means by now.
    virtual bool OpenedNodeInfo(int fd, HidrawNodeInfo& info) = 0;

    // The system calls; a failure returns -errno.
    virtual int Open(const std::string& devnode, int flags) = 0;
    virtual void Close(int fd) = 0;
    virtual ssize_t Read(int fd, void* buffer, size_t size) = 0;
    virtual ssize_t Write(int fd, const void* data, size_t size) = 0;
    virtual int Ioctl(int fd, unsigned long request, void* arg) = 0;
    virtual int Poll(pollfd* fds, nfds_t count, int timeoutMs) = 0;
};

std::shared_ptr<HidrawKernel> SystemHidrawKernel();

// One open descriptor of a node, closed when its last user lets go: a write
// the kernel still holds keeps it open after its connection is gone.
struct HidrawFile {
    HidrawFile(std::shared_ptr<HidrawKernel> k, int f) : kernel(std::move(k)), fd(f) {}
    ~HidrawFile() { kernel->Close(fd); }
    HidrawFile(const HidrawFile&) = delete;
    HidrawFile& operator=(const HidrawFile&) = delete;
    const std::shared_ptr<HidrawKernel> kernel;
    const int fd;
};

} // namespace kx::hid
