/*
 * Gives discovery a descriptor to poll, from inotify for a folder or from a udev monitor for
 * hidraw nodes. Events are read only to empty the descriptor: nothing about them reaches the
 * caller, which has to list again to learn what changed. If setting up inotify or the monitor
 * fails, Fd returns -1 and Drain does nothing.
 */
#include "platform/hid/change_watch.h"

#include <cerrno>
#include <filesystem>
#include <libudev.h>
#include <sys/inotify.h>
#include <unistd.h>

namespace kx::hid {
namespace {

constexpr uint32_t kFolderEvents =
    IN_CREATE | IN_DELETE | IN_MOVED_FROM | IN_MOVED_TO | IN_DELETE_SELF | IN_MOVE_SELF;

} // namespace

FolderWatch::FolderWatch(std::string folder) : m_folder(std::move(folder)) {
    m_fd = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    Arm();
}

FolderWatch::~FolderWatch() {
    if (m_fd >= 0)
        close(m_fd);
}

void FolderWatch::Arm() {
    if (m_fd < 0)
        return;
    if (m_watch >= 0)
        inotify_rm_watch(m_fd, m_watch);
    m_watch = inotify_add_watch(m_fd, m_folder.c_str(), kFolderEvents | IN_ONLYDIR);
    m_onParent = m_watch < 0;
    if (m_onParent) // not there yet: its creation is the change to wait for
        m_watch = inotify_add_watch(m_fd, std::filesystem::path(m_folder).parent_path().c_str(),
                                    IN_CREATE | IN_MOVED_TO | IN_ONLYDIR);
}

void FolderWatch::Drain() {
    if (m_fd < 0)
        return;
    alignas(inotify_event) char buffer[4096];
    bool rearm = false;
    // The descriptor is non-blocking, so read fails once the queue is empty and the loop ends
    // instead of hanging.
    for (ssize_t n; (n = read(m_fd, buffer, sizeof buffer)) > 0;) {
        for (char* p = buffer; p < buffer + n;) {
            const auto* e = reinterpret_cast<const inotify_event*>(p);
            rearm = rearm || m_onParent || (e->mask & (IN_DELETE_SELF | IN_MOVE_SELF | IN_IGNORED));
            // Records vary in length: e->len counts the name bytes after the fixed header, padding
            // included, and is 0 when there is no name.
            p += sizeof(inotify_event) + e->len;
        }
    }
    if (rearm)
        Arm();
}

HidrawWatch::HidrawWatch() {
    m_udev = udev_new();
    if (!m_udev)
        return;
    m_monitor = udev_monitor_new_from_netlink(m_udev, "udev");
    // The filter is set before receiving starts, so events of other subsystems are not queued.
    if (m_monitor &&
        udev_monitor_filter_add_match_subsystem_devtype(m_monitor, "hidraw", nullptr) >= 0 &&
        udev_monitor_enable_receiving(m_monitor) >= 0)
        return;
    if (m_monitor)
        udev_monitor_unref(m_monitor);
    m_monitor = nullptr;
}

HidrawWatch::~HidrawWatch() {
    if (m_monitor)
        udev_monitor_unref(m_monitor);
    if (m_udev)
        udev_unref(m_udev);
}

int HidrawWatch::Fd() const {
    return m_monitor ? udev_monitor_get_fd(m_monitor) : -1;
}

void HidrawWatch::Drain() {
    if (!m_monitor)
        return;
    // Each received device is a reference of its own and must be released.
    while (udev_device* d = udev_monitor_receive_device(m_monitor))
        udev_device_unref(d);
}

} // namespace kx::hid
