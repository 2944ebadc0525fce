#include "platform/desktop/process_watch.h"

#include <QSocketNotifier>
#include <QTimer>
#include <cerrno>
#include <charconv>
#include <cstring>
#include <dirent.h>
#include <linux/cn_proc.h>
#include <linux/connector.h>
#include <linux/netlink.h>
#include <optional>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace kx::desktop {
namespace {

// How long the kernel's answer to the listen request is waited for: it comes
// while the request is sent, so this only bounds a kernel that never answers.
constexpr int kAckWaitMs = 200;

// The pids of /proc, numbers only.
template <typename F> void ForEachPid(F&& f) {
    DIR* dir = ::opendir("/proc");
    if (!dir)
        return;
    while (const dirent* entry = ::readdir(dir)) {
        int pid = 0;
        const char* end = entry->d_name + std::strlen(entry->d_name);
        if (auto [p, ec] = std::from_chars(entry->d_name, end, pid);
            ec == std::errc() && p == end && pid > 0)
            f(pid);
    }
    ::closedir(dir);
}

// A message of the connector's process events, from the kernel; null otherwise.
// A copy: the event lies in the message at an offset its 64-bit fields are
// not aligned for.
std::optional<proc_event> EventIn(const char* data, std::size_t length, const sockaddr_nl& from) {
    if (from.nl_pid != 0) // only the kernel speaks here
        return std::nullopt;
    const auto* header = reinterpret_cast<const nlmsghdr*>(data);
    if (length < sizeof(nlmsghdr) || !NLMSG_OK(header, length) ||
        header->nlmsg_len < NLMSG_LENGTH(sizeof(cn_msg) + sizeof(proc_event)))
        return std::nullopt;
    cn_msg message;
    const char* at = static_cast<const char*>(NLMSG_DATA(header));
    std::memcpy(&message, at, sizeof message);
    if (message.id.idx != CN_IDX_PROC || message.id.val != CN_VAL_PROC ||
        message.len < sizeof(proc_event))
        return std::nullopt;
    proc_event event;
    std::memcpy(&event, at + sizeof(cn_msg), sizeof event);
    return event;
}

} // namespace

std::unique_ptr<ProcessWatch> ProcessWatch::Start(Source source) {
    std::unique_ptr<ProcessWatch> watch(new ProcessWatch(source));
    if (source == Source::Connector && !watch->OpenConnector())
        return nullptr;
    watch->Scan();
    if (source == Source::Scan) {
        watch->m_timer = std::make_unique<QTimer>();
        QObject::connect(watch->m_timer.get(), &QTimer::timeout, [w = watch.get()] { w->Scan(); });
        watch->m_timer->start(kScanMs);
    }
    return watch;
}

ProcessWatch::~ProcessWatch() {
    m_notifier.reset();
    if (m_socket >= 0)
        ::close(m_socket);
}

const char* ProcessWatch::Name() const {
    return m_source == Source::Connector ? "process connector" : "proc scan";
}

bool ProcessWatch::OpenConnector() {
    m_socket = ::socket(AF_NETLINK, SOCK_DGRAM | SOCK_CLOEXEC | SOCK_NONBLOCK, NETLINK_CONNECTOR);
    if (m_socket < 0)
        return false;
    sockaddr_nl self{};
    self.nl_family = AF_NETLINK;
    self.nl_groups = CN_IDX_PROC;
    self.nl_pid = 0; // the kernel gives the socket its own address
    // One netlink message: the connector header, then the listen operation.
    alignas(nlmsghdr) char request[NLMSG_SPACE(sizeof(cn_msg) + sizeof(proc_cn_mcast_op))] = {};
    auto* header = reinterpret_cast<nlmsghdr*>(request);
    header->nlmsg_len = NLMSG_LENGTH(sizeof(cn_msg) + sizeof(proc_cn_mcast_op));
    header->nlmsg_type = NLMSG_DONE;
    header->nlmsg_pid = 0;
    auto* message = static_cast<cn_msg*>(NLMSG_DATA(header));
    message->id = {CN_IDX_PROC, CN_VAL_PROC};
    message->len = sizeof(proc_cn_mcast_op);
    const proc_cn_mcast_op op = PROC_CN_MCAST_LISTEN;
    std::memcpy(message->data, &op, sizeof op);
    if (::bind(m_socket, reinterpret_cast<sockaddr*>(&self), sizeof self) != 0 ||
        ::send(m_socket, request, header->nlmsg_len, 0) != static_cast<ssize_t>(header->nlmsg_len))
        return false;
    // The kernel answers the request with an acknowledgement carrying its verdict.
    pollfd p{m_socket, POLLIN, 0};
    alignas(nlmsghdr) char buffer[1024];
    while (::poll(&p, 1, kAckWaitMs) > 0) {
        sockaddr_nl from{};
        socklen_t fromLength = sizeof from;
        const ssize_t n = ::recvfrom(m_socket, buffer, sizeof buffer, 0,
                                     reinterpret_cast<sockaddr*>(&from), &fromLength);
        if (n <= 0)
            return false;
        const std::optional<proc_event> event = EventIn(buffer, static_cast<std::size_t>(n), from);
        if (event && event->what == proc_event::PROC_EVENT_NONE) {
            if (event->event_data.ack.err != 0)
                return false;
            m_notifier = std::make_unique<QSocketNotifier>(m_socket, QSocketNotifier::Read);
            QObject::connect(m_notifier.get(), &QSocketNotifier::activated,
                             [this] { OnConnectorReadable(); });
            return true;
        }
    }
    return false;
}

void ProcessWatch::OnConnectorReadable() {
    alignas(nlmsghdr) char buffer[4096];
    bool changed = false;
    for (;;) {
        sockaddr_nl from{};
        socklen_t fromLength = sizeof from;
        const ssize_t n = ::recvfrom(m_socket, buffer, sizeof buffer, 0,
                                     reinterpret_cast<sockaddr*>(&from), &fromLength);
        if (n < 0 && errno == ENOBUFS) {
            // Events were lost: /proc says what runs now.
            Scan();
            continue;
        }
        if (n <= 0)
            break;
        const std::optional<proc_event> event = EventIn(buffer, static_cast<std::size_t>(n), from);
        if (!event)
            continue;
        if (event->what == proc_event::PROC_EVENT_EXEC &&
            event->event_data.exec.process_pid == event->event_data.exec.process_tgid) {
            Seen(event->event_data.exec.process_pid);
            changed = true;
        } else if (event->what == proc_event::PROC_EVENT_EXIT &&
                   event->event_data.exit.process_pid == event->event_data.exit.process_tgid) {
            changed |= m_running.erase(event->event_data.exit.process_pid) > 0;
        }
    }
    if (changed)
        Publish();
}

void ProcessWatch::Seen(int pid) {
    ProgramInfo program;
    if (OwnProcess(pid) && ReadProcessProgram(pid, program))
        m_running[pid] = std::move(program);
    else
        m_running.erase(pid);
}

void ProcessWatch::Scan() {
    std::map<int, ProgramInfo> before;
    before.swap(m_running);
    ForEachPid([&](int pid) {
        auto known = before.find(pid);
        char exe[4096];
        const std::string link = "/proc/" + std::to_string(pid) + "/exe";
        const ssize_t n = ::readlink(link.c_str(), exe, sizeof exe - 1);
        // A known process that did not exec since keeps what was read of it.
        if (known != before.end() && n > 0 &&
            known->second.exe == std::string_view(exe, static_cast<std::size_t>(n)))
            m_running.insert(before.extract(known));
        else
            Seen(pid);
    });
    Publish();
}

void ProcessWatch::Publish() {
    std::vector<ProgramInfo> programs;
    programs.reserve(m_running.size());
    for (const auto& [pid, program] : m_running)
        programs.push_back(program);
    SetPrograms(std::move(programs));
}

} // namespace kx::desktop
