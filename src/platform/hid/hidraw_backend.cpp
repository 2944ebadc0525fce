#include "platform/hid/hidraw_backend.h"

#include "platform/debug_out.h"
#include "platform/hid/access_facts.h"
#include "platform/hid/hidraw_connection.h"
#include "platform/hid/report_descriptor.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <linux/hidraw.h>
#include <strings.h>
#include <sys/ioctl.h>

namespace kx::hid {
namespace {

constexpr const char* kNodePrefix = "/dev/hidraw";

// "/dev/hidraw3#vid_320f&pid_5055&mi_01&col04#0003:320F:5055.0007"
struct PathParts {
    std::string node;
    std::string identity; // "vid_320f&pid_5055&mi_01", without the collection
    int collection = 0;   // 1-based; 0 when the node has a single collection
    std::string hidName;
};

// Cuts the path at its first two '#'. The example above gives collection 4 and hidName
// "0003:320F:5055.0007"; a path without '#' is a bare node and leaves the other fields at their
// defaults.
PathParts SplitPath(const std::string& path) {
    PathParts parts;
    const size_t first = path.find('#');
    parts.node = path.substr(0, first);
    if (first == std::string::npos)
        return parts;
    const size_t second = path.find('#', first + 1);
    std::string ids =
        path.substr(first + 1, second == std::string::npos ? second : second - first - 1);
    if (second != std::string::npos)
        parts.hidName = path.substr(second + 1);
    if (const size_t col = ids.find("&col"); col != std::string::npos) {
        // Hexadecimal, to match the %02zx in PathsOf: "&col0a" is collection 10. The 4 skips the
        // "&col" itself.
        parts.collection = static_cast<int>(std::strtoul(ids.c_str() + col + 4, nullptr, 16));
        ids.erase(col);
    }
    parts.identity = std::move(ids);
    return parts;
}

std::string IdentityOf(const HidrawNodeInfo& info) {
    char ids[48];
    // n is the length written, 17 for "vid_320f&pid_5055", and so the place where the interface
    // part is appended. A negative interface number leaves that part out.
    const int n =
        std::snprintf(ids, sizeof ids, "vid_%04x&pid_%04x", info.vendorId, info.productId);
    if (info.interfaceNo >= 0)
        std::snprintf(ids + n, sizeof ids - n, "&mi_%02x", info.interfaceNo & 0xFF);
    return ids;
}

// The node still belongs to the device the path was made for: same ids, same
// interface, and the same HID device (its sysfs name counts additions).
bool SameDevice(const PathParts& parts, const HidrawNodeInfo& info) {
    // Letter case is ignored in the ids, but the HID name has to match exactly.
    return strcasecmp(parts.identity.c_str(), IdentityOf(info).c_str()) == 0 &&
           parts.hidName == info.hidName;
}

// Two collections give paths tagged "&col01" and "&col02", numbered from 1 in descriptor order. A
// count of 0, which callers pass for a descriptor that did not parse, gives one untagged path.
std::vector<std::string> PathsOf(const std::string& devnode, const HidrawNodeInfo& info,
                                 size_t collections) {
    const std::string base = devnode + "#" + IdentityOf(info);
    const std::string tail = info.hidName.empty() ? "" : "#" + info.hidName;
    std::vector<std::string> paths;
    if (collections <= 1) { // a single collection carries no "&col" tag
        paths.push_back(base + tail);
        return paths;
    }
    for (size_t i = 1; i <= collections; ++i) {
        char col[16];
        std::snprintf(col, sizeof col, "&col%02zx", i);
        paths.push_back(base + col + tail);
    }
    return paths;
}

bool ReadDescriptor(HidrawKernel& kernel, int fd, std::vector<uint8_t>& out) {
    int size = 0;
    if (kernel.Ioctl(fd, HIDIOCGRDESCSIZE, &size) < 0 || size <= 0 ||
        size > HID_MAX_DESCRIPTOR_SIZE)
        return false;
    hidraw_report_descriptor rd{};
    // The kernel reads this field to know how many bytes to copy, so it must be set before the
    // second request. The check above keeps it within the value array.
    rd.size = static_cast<uint32_t>(size);
    if (kernel.Ioctl(fd, HIDIOCGRDESC, &rd) < 0)
        return false;
    out.assign(rd.value, rd.value + rd.size);
    return true;
}

} // namespace

std::vector<std::string> HidrawCollectionPaths(const std::string& devnode,
                                               const HidrawNodeInfo& info) {
    const ReportDescriptor parsed = ParseReportDescriptor(info.descriptor);
    return PathsOf(devnode, info, parsed.ok ? parsed.collections.size() : 0);
}

bool HidrawBackend::Enumerate(std::vector<std::string>& paths) {
    std::vector<std::string> nodes;
    if (!m_kernel->ListNodes(nodes))
        return false;
    for (const std::string& node : nodes) {
        HidrawNodeInfo info;
        // A node whose details cannot be read is left out without failing the whole listing.
        if (!m_kernel->NodeInfo(node, true, info))
            continue;
        const ReportDescriptor parsed = ParseReportDescriptor(info.descriptor);
        // The node is still listed, under a single untagged path; Open is where a descriptor that
        // does not parse is refused.
        if (!parsed.ok)
            NoteRejected(node, info, parsed.error);
        for (auto& p : PathsOf(node, info, parsed.ok ? parsed.collections.size() : 0))
            paths.push_back(std::move(p));
    }
    // A node that went away takes its permission problem with it.
    std::lock_guard lock(m_mutex);
    std::erase_if(m_denied, [&](const auto& entry) {
        return std::find(nodes.begin(), nodes.end(), entry.first) == nodes.end();
    });
    return true;
}

bool HidrawBackend::OwnsPath(const std::string& path) const {
    // Searching backwards from position 0 can match only at the start, so this is a prefix test.
    return path.rfind(kNodePrefix, 0) == 0;
}

std::unique_ptr<HidConnection> HidrawBackend::Open(const std::string& path, OpenMode mode) {
    if (!OwnsPath(path))
        return nullptr;
    const PathParts parts = SplitPath(path);
    const int access = mode.read && mode.write ? O_RDWR : (mode.write ? O_WRONLY : O_RDONLY);
    const int fd = m_kernel->Open(parts.node, access | O_NONBLOCK | O_CLOEXEC);
    // Errors arrive as negated errno values. Only permission refusals are recorded; other
    // failures, such as a node that has gone, just give null.
    if (fd == -EACCES || fd == -EPERM) {
        NoteDenied(parts.node, path);
        return nullptr;
    }
    if (fd < 0)
        return nullptr;
    auto file = std::make_shared<HidrawFile>(m_kernel, fd);
    {
        std::lock_guard lock(m_mutex);
        // The node did open, so an earlier refusal no longer holds, even if one of the checks
        // below rejects the path.
        m_denied.erase(parts.node);
    }
    // Asked of the open descriptor, so a renumbering just before the open shows too.
    HidrawNodeInfo info;
    if (!m_kernel->OpenedNodeInfo(fd, info) || !SameDevice(parts, info))
        return nullptr;
    HidrawCollection collection;
    // The descriptor is read again from the open node, because the path carries only a collection
    // number and not the report ids the connection needs.
    if (!ReadDescriptor(*m_kernel, fd, collection.descriptor))
        return nullptr;
    const ReportDescriptor parsed = ParseReportDescriptor(collection.descriptor);
    if (!parsed.ok) {
        NoteRejected(parts.node, info, parsed.error);
        return nullptr;
    }
    const size_t count = parsed.collections.size();
    // Paths count collections from 1 and the parsed list from 0, so "&col04" becomes index 3 and
    // needs a node with at least four collections. An untagged path takes index 0.
    const int index = parts.collection > 0 ? parts.collection - 1 : 0;
    // A path with no collection tag names a node of one collection, and a tagged one a node of
    // several.
    if (index >= static_cast<int>(count) || (parts.collection == 0) != (count == 1))
        return nullptr;
    collection.attributes = {info.vendorId, info.productId, info.version};
    collection.index = index;
    // These ids belong to the chosen collection alone, while usesReportIds is taken from the
    // descriptor as a whole.
    collection.reportIds = parsed.collections[index].reportIds;
    collection.usesReportIds = parsed.usesReportIds;
    return std::make_unique<HidrawConnection>(std::move(file), std::move(collection));
}

bool HidrawBackend::Probe(const std::string& path) {
    HidrawNodeInfo info;
    if (!OwnsPath(path))
        return false;
    const PathParts parts = SplitPath(path);
    // A node that exists is not enough, since its number may have passed to another device. The
    // collection number is not checked here, only in Open.
    return m_kernel->NodeInfo(parts.node, false, info) && SameDevice(parts, info);
}

std::unique_ptr<ChangeWatch> HidrawBackend::WatchChanges() {
    auto watch = std::make_unique<HidrawWatch>();
    // A watch without a descriptor is turned into null, which tells the caller to list on its
    // clock.
    return watch->Fd() >= 0 ? std::move(watch) : nullptr;
}

std::vector<AccessProblem> HidrawBackend::AccessProblems() const {
    std::lock_guard lock(m_mutex);
    std::vector<AccessProblem> problems;
    for (const auto& [node, problem] : m_denied)
        problems.push_back(problem);
    return problems;
}

bool HidrawBackend::AccessDenied(const std::string& path) const {
    std::lock_guard lock(m_mutex);
    // Entries are kept by node, so a refusal met through one collection answers for the node's
    // other collections too.
    return m_denied.count(SplitPath(path).node) != 0;
}

AccessFacts SystemNodeAccessFacts(const HidrawNodeInfo& node) {
    return SystemAccessFacts(node.accessTagged, node.seat);
}

void HidrawBackend::NoteDenied(const std::string& node, const std::string& path) {
    {
        std::lock_guard lock(m_mutex);
        if (m_denied.count(node))
            return; // told already
    }
    AccessProblem problem;
    problem.node = node;
    unsigned vendor = 0, product = 0;
    if (std::sscanf(SplitPath(path).identity.c_str(), "vid_%4x&pid_%4x", &vendor, &product) == 2) {
        problem.vendorId = static_cast<uint16_t>(vendor);
        problem.productId = static_cast<uint16_t>(product);
    }
    HidrawNodeInfo info;
    m_kernel->NodeInfo(node, false, info); // untagged and seat0 when it cannot tell
    const AccessFacts facts = m_facts(info);
    problem.cause = DiagnoseAccess(facts);
    problem.detail = AccessDetail(problem.cause, facts);
    {
        std::lock_guard lock(m_mutex);
        if (!m_denied.emplace(node, problem).second)
            return;
    }
    DebugOut::Line(AccessHint(problem));
}

void HidrawBackend::NoteRejected(const std::string& node, const HidrawNodeInfo& info,
                                 const std::string& error) {
    {
        std::lock_guard lock(m_mutex);
        // Kept by HID name where there is one, so a device that returns under a new name is
        // reported again even on the same node. Enumerate does not prune this set as it does
        // m_denied.
        if (!m_rejected.insert(info.hidName.empty() ? node : info.hidName).second)
            return;
    }
    DebugOut::Line("hidraw: report descriptor of " + node + " (" + IdentityOf(info) +
                   ") refused, " + error);
}

} // namespace kx::hid
