/*
 * Serves emulated device collections as Unix SEQPACKET sockets in one directory, all from a single
 * thread. That thread waits in epoll for new clients, incoming reports and the wake-up descriptor,
 * then runs the tasks that are due. Calls from other threads that change a collection are posted
 * as tasks and waited for through RunOnBus. The mutex guards what other threads touch directly:
 * the task queue, the listening descriptors and the connection lists. A collection's sockets come
 * and go with Unplug and Replug, while the object itself lives as long as the server.
 */
#include "bus/bus_server.h"

#include "platform/hid/vhid_wire.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <future>
#include <map>
#include <queue>
#include <sys/epoll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace kx::emu {

using Clock = std::chrono::steady_clock;

struct BusServer::Impl {
    struct Task {
        Clock::time_point due;
        uint64_t sequence;
        std::function<void()> run;
        // With std::greater, the queue's top is the earliest task. Equal times fall back to the
        // sequence number, so such tasks run in the order they were posted.
        bool operator>(const Task& o) const {
            return due != o.due ? due > o.due : sequence > o.sequence;
        }
    };
    struct Watch {
        VirtualCollection* collection;
        bool listener;
    };

    std::string busDir;
    int epollFd = -1;
    int wakeFd = -1;
    std::thread thread;
    std::thread::id threadId;
    // Set and read on the bus thread once that runs, so it needs no lock.
    bool stopping = false;
    std::mutex mutex; // tasks, connection lists
    std::priority_queue<Task, std::vector<Task>, std::greater<Task>> tasks;
    uint64_t sequence = 0;
    // Entries stay here after Unplug, which keeps the pointers from Publish valid for a later
    // Replug.
    std::vector<std::unique_ptr<VirtualCollection>> collections;
    std::map<int, Watch> watches; // bus thread only

    void Wake() {
        const uint64_t one = 1;
        (void)!write(wakeFd, &one, sizeof one);
    }

    // The wake-up makes Loop compute its time-out again; otherwise it could sleep past the new
    // task, or without end if the queue was empty.
    void Post(std::function<void()> run, std::chrono::milliseconds delay) {
        {
            std::lock_guard lock(mutex);
            tasks.push({Clock::now() + delay, sequence++, std::move(run)});
        }
        Wake();
    }

    // Runs `fn` on the bus thread and waits for it.
    void RunOnBus(const std::function<void()>& fn) {
        // Waiting here on the bus thread itself would never end, since that thread would have to
        // run the task.
        if (std::this_thread::get_id() == threadId) {
            fn();
            return;
        }
        // The task may refer to fn and done on this stack because the function does not return
        // before it has run. The caller must not hold the mutex, which Post takes.
        std::promise<void> done;
        Post(
            [&] {
                fn();
                done.set_value();
            },
            std::chrono::milliseconds(0));
        done.get_future().wait();
    }

    bool Listen(VirtualCollection& c);
    void CloseAll(VirtualCollection& c);
    void Accept(VirtualCollection& c);
    void Receive(int fd, VirtualCollection& c);
    void DropConnection(int fd, VirtualCollection& c);
    int NextTimeout();
    void RunDueTasks();
    void Loop();
};

bool BusServer::Impl::Listen(VirtualCollection& c) {
    sockaddr_un addr{};
    // The path needs room for its terminating null as well, so a length equal to the array is
    // already too long.
    if (c.m_path.size() >= sizeof(addr.sun_path))
        return false;
    addr.sun_family = AF_UNIX;
    std::memcpy(addr.sun_path, c.m_path.c_str(), c.m_path.size() + 1);
    const int fd = socket(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (fd < 0)
        return false;
    unlink(c.m_path.c_str()); // a stale socket left by a killed emulator
    if (bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 || listen(fd, 16) != 0) {
        close(fd);
        return false;
    }
    epoll_event ev{};
    ev.events = EPOLLIN;
    ev.data.fd = fd;
    epoll_ctl(epollFd, EPOLL_CTL_ADD, fd, &ev);
    watches[fd] = {&c, true};
    // Present reads m_listenFd from other threads.
    std::lock_guard lock(mutex);
    c.m_listenFd = fd;
    return true;
}

// Can be called again on a closed collection: the descriptor is then -1 and the list empty.
// Clients see their connection end.
void BusServer::Impl::CloseAll(VirtualCollection& c) {
    std::lock_guard lock(mutex);
    if (c.m_listenFd >= 0) {
        unlink(c.m_path.c_str());
        epoll_ctl(epollFd, EPOLL_CTL_DEL, c.m_listenFd, nullptr);
        watches.erase(c.m_listenFd);
        close(c.m_listenFd);
        c.m_listenFd = -1;
    }
    for (int fd : c.m_connections) {
        epoll_ctl(epollFd, EPOLL_CTL_DEL, fd, nullptr);
        watches.erase(fd);
        close(fd);
    }
    c.m_connections.clear();
}

void BusServer::Impl::Accept(VirtualCollection& c) {
    const int fd = accept4(c.m_listenFd, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);
    if (fd < 0)
        return;
    const vhid::DescriptorPacket packet{c.m_desc.vendorId, c.m_desc.productId,
                                        c.m_desc.versionNumber, c.m_desc.reportDescriptor};
    const std::vector<uint8_t> bytes = vhid::EncodeDescriptorPacket(packet);
    {
        // The descriptor goes first and the connection joins the input list in
        // the same step, so a report sent right after the peer's open reaches it.
        std::lock_guard lock(mutex);
        if (send(fd, bytes.data(), bytes.size(), MSG_NOSIGNAL) !=
            static_cast<ssize_t>(bytes.size())) {
            // The connection is not in any list or in epoll yet, so closing it is enough.
            close(fd);
            return;
        }
        c.m_connections.push_back(fd);
    }
    epoll_event ev{};
    ev.events = EPOLLIN;
    ev.data.fd = fd;
    // Reports that arrived before this point are not lost: epoll is level-triggered and signals
    // data already waiting.
    epoll_ctl(epollFd, EPOLL_CTL_ADD, fd, &ev);
    watches[fd] = {&c, false};
}

void BusServer::Impl::DropConnection(int fd, VirtualCollection& c) {
    epoll_ctl(epollFd, EPOLL_CTL_DEL, fd, nullptr);
    watches.erase(fd);
    // Removing and closing under one lock keeps SendInput on another thread from using a closed
    // descriptor, or its number after reuse.
    std::lock_guard lock(mutex);
    c.m_connections.erase(std::remove(c.m_connections.begin(), c.m_connections.end(), fd),
                          c.m_connections.end());
    close(fd);
}

void BusServer::Impl::Receive(int fd, VirtualCollection& c) {
    uint8_t report[vhid::kMaxReportSize];
    const ssize_t n = recv(fd, report, sizeof report, MSG_DONTWAIT);
    if (n < 0 && (errno == EAGAIN || errno == EINTR))
        return;
    // Zero means the peer has closed; other errors end the connection as well.
    if (n <= 0) {
        DropConnection(fd, c);
        return;
    }
    // The handler runs on the bus thread without the lock held, so it can call SendInput or Post.
    // Without a handler the report is dropped.
    if (ReportHandler* handler = c.m_handler)
        handler->OnOutputReport(c, report, static_cast<size_t>(n));
}

// Gives epoll_wait its time-out: -1 waits without limit when no task is queued. With 2.4 ms left,
// the cast gives 2 and adding 1 gives 3, so the loop does not wake too early.
int BusServer::Impl::NextTimeout() {
    std::lock_guard lock(mutex);
    if (tasks.empty())
        return -1;
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(tasks.top().due - Clock::now());
    return left.count() > 0 ? static_cast<int>(left.count()) + 1 : 0;
}

void BusServer::Impl::RunDueTasks() {
    for (;;) {
        std::function<void()> run;
        {
            std::lock_guard lock(mutex);
            if (tasks.empty() || tasks.top().due > Clock::now())
                return;
            // top() is const, hence the cast. Moving run out leaves due and sequence as they are,
            // so the heap order still holds for pop. The task then runs unlocked and may post
            // others.
            run = std::move(const_cast<Task&>(tasks.top()).run);
            tasks.pop();
        }
        run();
    }
}

void BusServer::Impl::Loop() {
    while (!stopping) {
        epoll_event events[16];
        const int n = epoll_wait(epollFd, events, 16, NextTimeout());
        for (int i = 0; i < n; ++i) {
            const int fd = events[i].data.fd;
            if (fd == wakeFd) {
                // Reading resets the event counter; otherwise epoll would report it again at once.
                uint64_t drained = 0;
                (void)!read(wakeFd, &drained, sizeof drained);
                continue;
            }
            auto it = watches.find(fd);
            if (it == watches.end())
                continue; // closed by an earlier event of this batch
            if (it->second.listener)
                Accept(*it->second.collection);
            else
                Receive(fd, *it->second.collection);
        }
        RunDueTasks();
    }
}

BusServer::BusServer(std::string busDir) : m_impl(std::make_unique<Impl>()), m_busDir(busDir) {
    m_impl->busDir = std::move(busDir);
    mkdir(m_busDir.c_str(), 0700);
    struct stat st {};
    m_impl->epollFd = epoll_create1(EPOLL_CLOEXEC);
    m_impl->wakeFd = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    // The result of mkdir is not needed, since an existing directory is fine too; stat decides.
    m_ok = stat(m_busDir.c_str(), &st) == 0 && S_ISDIR(st.st_mode) && m_impl->epollFd >= 0 &&
           m_impl->wakeFd >= 0;
    if (!m_ok)
        return;
    epoll_event ev{};
    ev.events = EPOLLIN;
    ev.data.fd = m_impl->wakeFd;
    epoll_ctl(m_impl->epollFd, EPOLL_CTL_ADD, m_impl->wakeFd, &ev);
    std::promise<void> started;
    m_impl->thread = std::thread([this, &started] {
        m_impl->threadId = std::this_thread::get_id();
        started.set_value();
        m_impl->Loop();
    });
    // Waits until threadId is set, because RunOnBus compares against it.
    started.get_future().wait();
}

BusServer::~BusServer() {
    if (m_impl->thread.joinable()) {
        // The sockets are closed on the bus thread, which owns watches. Only after the join can
        // the descriptors that Loop waits on be closed.
        m_impl->RunOnBus([this] {
            for (auto& c : m_impl->collections)
                m_impl->CloseAll(*c);
            m_impl->stopping = true;
        });
        m_impl->thread.join();
    }
    if (m_impl->wakeFd >= 0)
        close(m_impl->wakeFd);
    if (m_impl->epollFd >= 0)
        close(m_impl->epollFd);
}

// Returns null if the server is not usable or the socket cannot be set up. The server keeps
// ownership of the collection.
VirtualCollection* BusServer::Publish(const CollectionDesc& desc, ReportHandler* handler) {
    if (!m_ok)
        return nullptr;
    const std::string path = m_busDir + "/" +
                             vhid::SocketName(desc.vendorId, desc.productId, desc.interfaceNo,
                                              desc.collection, desc.serial);
    VirtualCollection* result = nullptr;
    m_impl->RunOnBus([&] {
        auto c =
            std::unique_ptr<VirtualCollection>(new VirtualCollection(*m_impl, desc, path, handler));
        if (!m_impl->Listen(*c))
            return;
        result = c.get();
        m_impl->collections.push_back(std::move(c));
    });
    return result;
}

void BusServer::Unplug(VirtualCollection* collection) {
    if (collection)
        m_impl->RunOnBus([&] { m_impl->CloseAll(*collection); });
}

// Also true if the collection is already listening, in which case nothing changes.
bool BusServer::Replug(VirtualCollection* collection) {
    if (!collection)
        return false;
    bool ok = false;
    m_impl->RunOnBus([&] { ok = collection->m_listenFd >= 0 || m_impl->Listen(*collection); });
    return ok;
}

void BusServer::Post(std::function<void()> task, std::chrono::milliseconds delay) {
    m_impl->Post(std::move(task), delay);
}

// Returns after the tasks that were due before this call have run; tasks with a later due time may
// still be waiting.
void BusServer::Flush() {
    m_impl->RunOnBus([] {});
}

bool VirtualCollection::Present() const {
    std::lock_guard lock(m_bus.mutex);
    return m_listenFd >= 0;
}

int VirtualCollection::ConnectionCount() const {
    std::lock_guard lock(m_bus.mutex);
    return static_cast<int>(m_connections.size());
}

// A client whose socket buffer is full misses the report instead of blocking the sender, and one
// that has gone does not raise SIGPIPE.
void VirtualCollection::SendInput(const uint8_t* report, size_t length) {
    std::lock_guard lock(m_bus.mutex);
    for (int fd : m_connections)
        (void)!send(fd, report, length, MSG_DONTWAIT | MSG_NOSIGNAL);
}

} // namespace kx::emu
