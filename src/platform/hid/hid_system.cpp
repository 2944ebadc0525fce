#include "platform/hid/hid_backend.h"

namespace kx::hid {

bool HidSystem::Enumerate(std::vector<std::string>& paths) const {
    // One backend failing to list must not hide the devices of the others;
    // enumeration fails only when no backend could list at all.
    bool any = m_backends.empty();
    for (const auto& backend : m_backends)
        any = backend->Enumerate(paths) || any;
    return any;
}

HidBackend* HidSystem::Route(const std::string& path) const {
    for (const auto& backend : m_backends)
        if (backend->OwnsPath(path))
            return backend.get();
    return nullptr;
}

std::unique_ptr<HidConnection> HidSystem::Open(const std::string& path, OpenMode mode) const {
    HidBackend* backend = Route(path);
    return backend ? backend->Open(path, mode) : nullptr;
}

std::vector<std::unique_ptr<ChangeWatch>> HidSystem::WatchChanges() const {
    std::vector<std::unique_ptr<ChangeWatch>> watches;
    for (const auto& backend : m_backends)
        watches.push_back(backend->WatchChanges());
    return watches;
}

bool HidSystem::Probe(const std::string& path) const {
    HidBackend* backend = Route(path);
    return backend && backend->Probe(path);
}

} // namespace kx::hid
