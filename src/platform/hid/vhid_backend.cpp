#include "platform/hid/vhid_backend.h"

#include "platform/hid/fd_wait.h"
#include "platform/hid/vhid_wire.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <dirent.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace kx::hid {
namespace {

constexpr int kDescriptorTimeoutMs = 1000;

int ConnectTo(const std::string& path) {
    sockaddr_un addr{};
    if (path.size() >= sizeof(addr.sun_path))
        return -1;
    addr.sun_family = AF_UNIX;
    std::memcpy(addr.sun_path, path.c_str(), path.size() + 1);
    const int fd = socket(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (fd < 0)
        return -1;
    // A listening unix socket accepts into its backlog at once, so a
    // non-blocking connect either succeeds or fails here.
    if (connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) {
        close(fd);
        return -1;
    }
    return fd;
}

bool StartsWithNoCase(const char* text, const char* prefix) {
    return strncasecmp(text, prefix, std::strlen(prefix)) == 0;
}

class VirtualConnection : public HidConnection {
public:
    VirtualConnection(int fd, vhid::DescriptorPacket packet)
        : m_fd(fd), m_descriptor(std::move(packet.reportDescriptor)) {
        m_attributes = {packet.vendorId, packet.productId, packet.versionNumber};
    }
    ~VirtualConnection() override { close(m_fd); }

    const DeviceAttributes& Attributes() const override { return m_attributes; }
    const std::vector<uint8_t>& ReportDescriptor() const override { return m_descriptor; }

    IoStatus Read(uint8_t* buffer, size_t capacity, size_t& received, int timeoutMs,
                  int abortFd) override {
        received = 0;
        if (const WaitResult w = WaitFd(m_fd, POLLIN, abortFd, timeoutMs); w != WaitResult::Ready)
            return IoStatusOf(w);
        const ssize_t n = recv(m_fd, buffer, capacity, MSG_DONTWAIT);
        if (n <= 0) // 0: the device closed the connection (unplugged)
            return IoStatus::Failed;
        received = static_cast<size_t>(n);
        return IoStatus::Ok;
    }

    IoStatus Write(const uint8_t* report, size_t length, size_t& sent, int timeoutMs,
                   int abortFd) override {
        sent = 0;
        // The queue is nearly always free: try at once and wait only when it is full.
        ssize_t n = send(m_fd, report, length, MSG_DONTWAIT | MSG_NOSIGNAL);
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
            const WaitResult w = WaitFd(m_fd, POLLOUT, abortFd, timeoutMs);
            if (w != WaitResult::Ready)
                return IoStatusOf(w);
            n = send(m_fd, report, length, MSG_DONTWAIT | MSG_NOSIGNAL);
        }
        if (n < 0 || static_cast<size_t>(n) != length)
            return IoStatus::Failed;
        sent = length;
        return IoStatus::Ok;
    }

private:
    int m_fd;
    DeviceAttributes m_attributes;
    std::vector<uint8_t> m_descriptor;
};

} // namespace

VirtualBusBackend::VirtualBusBackend(std::string busDir) : m_busDir(std::move(busDir)) {
    while (m_busDir.size() > 1 && m_busDir.back() == '/')
        m_busDir.pop_back();
}

bool VirtualBusBackend::Enumerate(std::vector<std::string>& paths) {
    DIR* dir = opendir(m_busDir.c_str());
    if (!dir) // no bus folder yet: simply nothing present
        return errno == ENOENT;
    std::vector<std::string> found;
    while (const dirent* entry = readdir(dir)) {
        if (!StartsWithNoCase(entry->d_name, vhid::kSocketPrefix))
            continue;
        std::string path = m_busDir + "/" + entry->d_name;
        struct stat st {};
        if (stat(path.c_str(), &st) == 0 && S_ISSOCK(st.st_mode))
            found.push_back(std::move(path));
    }
    closedir(dir);
    std::sort(found.begin(), found.end()); // stable order between passes
    paths.insert(paths.end(), found.begin(), found.end());
    return true;
}

bool VirtualBusBackend::OwnsPath(const std::string& path) const {
    return path.size() > m_busDir.size() + 1 && path.compare(0, m_busDir.size(), m_busDir) == 0 &&
           path[m_busDir.size()] == '/' && path.find('/', m_busDir.size() + 1) == std::string::npos;
}

std::unique_ptr<HidConnection> VirtualBusBackend::Open(const std::string& path, OpenMode) {
    if (!OwnsPath(path))
        return nullptr;
    const int fd = ConnectTo(path);
    if (fd < 0)
        return nullptr;
    uint8_t packet[vhid::kHeaderSize + vhid::kMaxDescriptorSize + 1];
    vhid::DescriptorPacket descriptor;
    if (WaitFd(fd, POLLIN, -1, kDescriptorTimeoutMs) == WaitResult::Ready) {
        const ssize_t n = recv(fd, packet, sizeof packet, MSG_DONTWAIT);
        if (n > 0 && vhid::DecodeDescriptorPacket(packet, static_cast<size_t>(n), descriptor))
            return std::make_unique<VirtualConnection>(fd, std::move(descriptor));
    }
    close(fd);
    return nullptr;
}

bool VirtualBusBackend::Probe(const std::string& path) {
    if (!OwnsPath(path))
        return false;
    const int fd = ConnectTo(path);
    if (fd < 0)
        return false;
    close(fd);
    return true;
}

std::unique_ptr<ChangeWatch> VirtualBusBackend::WatchChanges() {
    auto watch = std::make_unique<FolderWatch>(m_busDir);
    return watch->Fd() >= 0 ? std::move(watch) : nullptr;
}

} // namespace kx::hid
