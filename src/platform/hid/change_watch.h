// A descriptor that becomes readable when the collections a backend lists may
// have changed, so discovery can sleep until then instead of listing on a clock.
#pragma once

#include <string>

struct udev;
struct udev_monitor;

namespace kx::hid {

class ChangeWatch {
public:
    virtual ~ChangeWatch() = default;
    // -1 when no watch could be set up (the caller lists on its clock then).
    virtual int Fd() const = 0;
    // Consumes what made the descriptor readable.
    virtual void Drain() = 0;
};

// Files appearing in, leaving or renamed within a folder (inotify). The folder
// may not exist yet: its parent is watched until it does.
class FolderWatch : public ChangeWatch {
public:
    explicit FolderWatch(std::string folder);
    ~FolderWatch() override;
    int Fd() const override { return m_fd; }
    void Drain() override;

private:
    void Arm();
    std::string m_folder;
    int m_fd = -1;
    int m_watch = -1;
    bool m_onParent = false;
};

// hidraw nodes added or removed (a udev monitor on the kernel's uevents).
class HidrawWatch : public ChangeWatch {
public:
    HidrawWatch();
    ~HidrawWatch() override;
    int Fd() const override;
    void Drain() override;

private:
    udev* m_udev = nullptr;
    udev_monitor* m_monitor = nullptr;
};

} // namespace kx::hid
