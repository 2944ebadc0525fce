// Backend for real hardware through the kernel's hidraw nodes. One hidraw
// node is one USB interface; each of its top-level collections gets its own
// path, "/dev/hidrawN#vid_XXXX&pid_XXXX&mi_XX&colXX#<HID sysfs name>", so the
// program sees collections as a Windows host would, and a node number the
// kernel has since given to another device never passes for the old one.
#pragma once

#include "platform/hid/hid_backend.h"
#include "platform/hid/hidraw_kernel.h"

#include <functional>
#include <map>
#include <mutex>
#include <set>

namespace kx::hid {

// The facts behind a refused open of a node, from what the kernel told of it.
using AccessFactsSource = std::function<AccessFacts(const HidrawNodeInfo& node)>;
AccessFacts SystemNodeAccessFacts(const HidrawNodeInfo& node);

class HidrawBackend : public HidBackend {
public:
    HidrawBackend() : HidrawBackend(SystemHidrawKernel()) {}
    explicit HidrawBackend(std::shared_ptr<HidrawKernel> kernel,
                           AccessFactsSource facts = SystemNodeAccessFacts)
        : m_kernel(std::move(kernel)), m_facts(std::move(facts)) {}

    const char* Name() const override { return "hidraw"; }
    bool Enumerate(std::vector<std::string>& paths) override;
    bool OwnsPath(const std::string& path) const override;
    std::unique_ptr<HidConnection> Open(const std::string& path, OpenMode mode) override;
    bool Probe(const std::string& path) override;
    std::unique_ptr<ChangeWatch> WatchChanges() override;
    std::vector<AccessProblem> AccessProblems() const override;
    bool AccessDenied(const std::string& path) const override;

private:
    void NoteDenied(const std::string& node, const std::string& path);
    void NoteRejected(const std::string& node, const HidrawNodeInfo& info,
                      const std::string& error);

    std::shared_ptr<HidrawKernel> m_kernel;
    AccessFactsSource m_facts;
    mutable std::mutex m_mutex;
    std::map<std::string, AccessProblem> m_denied; // by node; each told once
    std::set<std::string> m_rejected;              // HID devices whose descriptor was refused
};

// The collection paths of one hidraw node (exposed for tests).
std::vector<std::string> HidrawCollectionPaths(const std::string& devnode,
                                               const HidrawNodeInfo& info);

} // namespace kx::hid
