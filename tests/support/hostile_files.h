// What a test puts in the place of a data file to see that the program keeps
// the user's file and stays responsive: a FIFO, a file past a size limit
// (sparse, so it costs no disk), a file nobody may read, a symlink; and the
// proof that a read returns instead of blocking on a FIFO. That proof is not a
// timing: the read gets a generous deadline (kPromptDeadline), and a read
// still blocked then is released by opening the FIFO's other end, so a
// failing test ends and says so instead of hanging.
#pragma once

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <fstream>
#include <functional>
#include <future>
#include <mutex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace kx::test {

inline constexpr std::chrono::seconds kPromptDeadline{5};

inline bool MakeFifo(const std::filesystem::path& path) {
    std::error_code ec;
    std::filesystem::remove(path, ec);
    return ::mkfifo(path.c_str(), 0600) == 0;
}

// `head` followed by zeros up to `size` bytes; the zeros take no disk.
inline void MakeSparseFile(const std::filesystem::path& path, std::uintmax_t size,
                           const std::string& head = "{}") {
    {
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        out << head;
    }
    std::filesystem::resize_file(path, size);
}

// Root reads a file of mode 000 anyway, so that form only tells something
// when the tests do not run as root.
inline bool RootReadsEverything() {
    return ::geteuid() == 0;
}

inline std::string FileText(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// What identifies one version of a file (or a FIFO): its inode, type and
// size and its modification time. Unchanged when nothing wrote or replaced it.
struct FileIdentity {
    bool exists = false;
    ino_t inode = 0;
    mode_t mode = 0;
    off_t size = 0;
    std::int64_t mtimeNs = 0;
    bool operator==(const FileIdentity&) const = default;
};

inline FileIdentity IdentityOf(const std::filesystem::path& path) {
    struct stat info {};
    if (::lstat(path.c_str(), &info) != 0)
        return {};
    return {true, info.st_ino, info.st_mode, info.st_size,
            static_cast<std::int64_t>(info.st_mtim.tv_sec) * 1000000000 + info.st_mtim.tv_nsec};
}

// Opens each FIFO's writing end and closes it again: a reader blocked on one
// then gets its end of file. A FIFO no one reads is not changed.
inline void ReleaseFifos(const std::vector<std::filesystem::path>& fifos) {
    for (const std::filesystem::path& fifo : fifos) {
        const int fd = ::open(fifo.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
        if (fd >= 0)
            ::close(fd);
    }
}

// Runs `call` on a thread of its own: true when it returned within the
// deadline. A call still blocked then is released through `fifos` and waited for.
inline bool ReturnsPromptly(const std::function<void()>& call,
                            const std::vector<std::filesystem::path>& fifos,
                            std::chrono::seconds deadline = kPromptDeadline) {
    std::promise<void> done;
    std::future<void> returned = done.get_future();
    std::thread thread([&] {
        call();
        done.set_value();
    });
    const bool prompt = returned.wait_for(deadline) == std::future_status::ready;
    while (returned.wait_for(std::chrono::milliseconds(100)) != std::future_status::ready)
        ReleaseFifos(fifos);
    thread.join();
    return prompt;
}

// For a call that must run on the UI thread: a watchdog on a thread of its
// own which, once the deadline passes before Finish(), keeps releasing the
// FIFOs until Finish() and remembers that it had to.
class FifoWatchdog {
public:
    explicit FifoWatchdog(std::vector<std::filesystem::path> fifos,
                          std::chrono::seconds deadline = kPromptDeadline)
        : m_fifos(std::move(fifos)), m_thread([this, deadline] { Watch(deadline); }) {}
    ~FifoWatchdog() { Finish(); }
    FifoWatchdog(const FifoWatchdog&) = delete;
    FifoWatchdog& operator=(const FifoWatchdog&) = delete;

    // True when the call under watch returned before the deadline.
    bool Finish() {
        {
            std::lock_guard lock(m_mutex);
            m_finished = true;
        }
        m_wake.notify_all();
        if (m_thread.joinable())
            m_thread.join();
        return !m_fired;
    }

private:
    void Watch(std::chrono::seconds deadline) {
        std::unique_lock lock(m_mutex);
        if (m_wake.wait_for(lock, deadline, [this] { return m_finished; }))
            return;
        m_fired = true;
        while (
            !m_wake.wait_for(lock, std::chrono::milliseconds(100), [this] { return m_finished; }))
            ReleaseFifos(m_fifos);
    }

    std::vector<std::filesystem::path> m_fifos;
    std::mutex m_mutex;
    std::condition_variable m_wake;
    bool m_finished = false;
    std::atomic<bool> m_fired{false};
    std::thread m_thread;
};

} // namespace kx::test
