#include "platform/hid/vhid_backend.h"

#include "platform/hid/fd_wait.h"
#include "platform/hid/vhid_peers.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <dirent.h>
#include <map>
#include <mutex>
#include <poll.h>
#include <set>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

namespace kx::hid {

struct VirtualBusBackend::State {
    std::mutex passMutex; // one listing at a time
    std::mutex mutex;
    std::map<std::string, BusPeer> peers; // asked by the last listing, not yet handed over
    std::multiset<std::string> open;      // paths with a connection handed out
};

namespace {

// How long a listing waits for the answers of the peers it newly asked, all together.
constexpr auto kPassAnswerTime = std::chrono::milliseconds(500);
// How long one open outside a listing waits for its peer's answer.
constexpr auto kOpenAnswerTime = std::chrono::milliseconds(1000);

struct ListedSocket {
    std::string path;
    ino_t inode;
};

bool StartsWithNoCase(const char* text, const char* prefix) {
    return strncasecmp(text, prefix, std::strlen(prefix)) == 0;
}

class VirtualConnection : public HidConnection {
public:
    VirtualConnection(std::shared_ptr<VirtualBusBackend::State> state, BusPeer peer)
        : m_state(std::move(state)), m_path(std::move(peer.path)), m_fd(peer.fd),
          m_descriptor(std::move(peer.descriptor.reportDescriptor)) {
        m_attributes = {peer.descriptor.vendorId, peer.descriptor.productId,
                        peer.descriptor.versionNumber};
        std::lock_guard lock(m_state->mutex);
        m_state->open.insert(m_path);
    }
    ~VirtualConnection() override {
        close(m_fd);
        std::lock_guard lock(m_state->mutex);
        m_state->open.erase(m_state->open.find(m_path));
    }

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
    std::shared_ptr<VirtualBusBackend::State> m_state;
    std::string m_path;
    int m_fd;
    DeviceAttributes m_attributes;
    std::vector<uint8_t> m_descriptor;
};

// False when the folder exists but cannot be read.
bool ListSockets(const std::string& busDir, std::vector<ListedSocket>& found) {
    DIR* dir = opendir(busDir.c_str());
    if (!dir) // no bus folder yet: simply nothing present
        return errno == ENOENT;
    while (const dirent* entry = readdir(dir)) {
        if (!StartsWithNoCase(entry->d_name, vhid::kSocketPrefix))
            continue;
        std::string path = busDir + "/" + entry->d_name;
        struct stat st {};
        if (stat(path.c_str(), &st) == 0 && S_ISSOCK(st.st_mode))
            found.push_back({std::move(path), st.st_ino});
    }
    closedir(dir);
    // Stable order between passes.
    std::sort(found.begin(), found.end(),
              [](const ListedSocket& a, const ListedSocket& b) { return a.path < b.path; });
    return true;
}

void Drop(BusPeer& peer) {
    if (peer.fd >= 0)
        close(peer.fd);
    peer.fd = -1;
}

// A peer asked before is asked again only when its socket was replaced or it
// went away; one still silent keeps its connection and had its wait already.
bool Reusable(BusPeer& kept, const ListedSocket& socket) {
    if (kept.fd < 0 || kept.inode != socket.inode)
        return false;
    return !kept.answered || DiscardQueued(kept.fd);
}

} // namespace

VirtualBusBackend::VirtualBusBackend(std::string busDir)
    : m_busDir(std::move(busDir)), m_state(std::make_shared<State>()) {
    while (m_busDir.size() > 1 && m_busDir.back() == '/')
        m_busDir.pop_back();
}

VirtualBusBackend::~VirtualBusBackend() {
    std::lock_guard lock(m_state->mutex);
    for (auto& [path, peer] : m_state->peers)
        Drop(peer);
}

bool VirtualBusBackend::Enumerate(std::vector<std::string>& paths) {
    std::vector<ListedSocket> found;
    if (!ListSockets(m_busDir, found))
        return false;
    std::lock_guard pass(m_state->passMutex);
    std::map<std::string, BusPeer> kept;
    std::vector<BusPeer> peers;
    {
        std::lock_guard lock(m_state->mutex);
        kept.swap(m_state->peers);
        for (const ListedSocket& socket : found) {
            if (m_state->open.count(socket.path)) // in use here: its peer answered
                continue;
            auto it = kept.find(socket.path);
            if (it != kept.end() && Reusable(it->second, socket)) {
                peers.push_back(std::move(it->second));
                it->second.fd = -1; // now owned by the new list
            } else {
                peers.push_back({socket.path, socket.inode, -1, false, {}, {}});
            }
        }
    }
    for (auto& [path, peer] : kept)
        Drop(peer);
    // Only peers asked now get the wait; the others had theirs on an earlier pass.
    const auto answerBy = PeerClock::now() + kPassAnswerTime;
    for (BusPeer& peer : peers) {
        if (peer.fd < 0) {
            peer.fd = ConnectTo(peer.path);
            peer.answerBy = answerBy;
        }
    }
    GatherDescriptors(peers);
    {
        std::lock_guard lock(m_state->mutex);
        for (BusPeer& peer : peers) {
            if (peer.fd >= 0 && !m_state->peers.count(peer.path))
                m_state->peers.emplace(peer.path, std::move(peer));
            else
                Drop(peer);
        }
    }
    for (ListedSocket& socket : found)
        paths.push_back(std::move(socket.path));
    return true;
}

bool VirtualBusBackend::OwnsPath(const std::string& path) const {
    return path.size() > m_busDir.size() + 1 && path.compare(0, m_busDir.size(), m_busDir) == 0 &&
           path[m_busDir.size()] == '/' && path.find('/', m_busDir.size() + 1) == std::string::npos;
}

std::unique_ptr<HidConnection> VirtualBusBackend::Open(const std::string& path, OpenMode) {
    if (!OwnsPath(path))
        return nullptr;
    BusPeer peer{path, 0, -1, false, {}, {}};
    bool listed = false;
    {
        std::lock_guard lock(m_state->mutex);
        if (auto it = m_state->peers.find(path); it != m_state->peers.end()) {
            peer = std::move(it->second);
            m_state->peers.erase(it);
            listed = true;
        }
    }
    std::vector<BusPeer> one;
    if (listed && (!peer.answered || DiscardQueued(peer.fd))) {
        // Asked by the listing, which waited already: look once more only.
        peer.answerBy = PeerClock::now();
        one.push_back(std::move(peer));
    } else {
        Drop(peer);
        one.push_back({path, 0, ConnectTo(path), false, PeerClock::now() + kOpenAnswerTime, {}});
    }
    GatherDescriptors(one);
    if (one[0].answered)
        return std::make_unique<VirtualConnection>(m_state, std::move(one[0]));
    std::lock_guard lock(m_state->mutex);
    if (listed && one[0].fd >= 0 && !m_state->peers.count(path))
        m_state->peers.emplace(path,
                               std::move(one[0])); // still silent: the next listing looks again
    else
        Drop(one[0]);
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
