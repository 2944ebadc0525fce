#include "platform/hid/hid_backend.h"

#include <cstdio>

namespace kx::hid {

bool HidSystem::Enumerate(std::vector<std::string>& paths) const {
    // One backend failing to list must not hide the devices of the others;
    // enumeration fails only when no backend could list at all.
    bool any = m_backends.empty();
    // Enumerate stands left of the ||, so a backend is still asked after an earlier one has
    // succeeded.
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
    // Nulls are kept, so entry i belongs to backend i.
    for (const auto& backend : m_backends)
        watches.push_back(backend->WatchChanges());
    return watches;
}

std::vector<AccessProblem> HidSystem::AccessProblems() const {
    std::vector<AccessProblem> all;
    for (const auto& backend : m_backends)
        for (AccessProblem& p : backend->AccessProblems())
            all.push_back(std::move(p));
    return all;
}

bool HidSystem::AccessDenied(const std::string& path) const {
    HidBackend* backend = Route(path);
    return backend && backend->AccessDenied(path);
}

std::vector<std::string> AccessHintArgs(const AccessProblem& problem) {
    char ids[16];
    std::snprintf(ids, sizeof ids, "%04x:%04x", problem.vendorId, problem.productId);
    return {problem.node, ids, problem.detail};
}

std::string AccessHint(const AccessProblem& problem) {
    return FillText(AccessTextOf(problem.cause).english, AccessHintArgs(problem));
}

bool HidSystem::Probe(const std::string& path) const {
    HidBackend* backend = Route(path);
    return backend && backend->Probe(path);
}

} // namespace kx::hid
