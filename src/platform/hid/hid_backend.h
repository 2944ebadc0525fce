// The operating system's HID access as the program needs it: list collection
// paths, open one collection, read and write whole reports with a time-out that
// an abort descriptor can cut short, and probe whether a path is still there.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/hid/access_cause.h"
#include "platform/hid/change_watch.h"

namespace kx::hid {

class ChangeWatch;

struct DeviceAttributes {
    uint16_t vendorId = 0;
    uint16_t productId = 0;
    uint16_t versionNumber = 0;
};

struct OpenMode {
    bool read = true;
    bool write = true;
    bool exclusive = false;
};

// Gone: the device was removed (the kernel answers EIO or ENODEV); nothing
// sent to this connection again can succeed.
enum class IoStatus { Ok, Timeout, Aborted, Failed, Gone };

inline constexpr int kInfiniteTimeout = -1;

// One opened collection. Reads and writes may run concurrently on different
// threads; each call returns when done, on time-out, or when `abortFd`
// becomes readable (the caller owns that descriptor and its reset).
class HidConnection {
public:
    virtual ~HidConnection() = default;
    virtual const DeviceAttributes& Attributes() const = 0;
    // The report descriptor of the interface, and which of its top-level
    // collections (0-based, descriptor order) this connection is.
    virtual const std::vector<uint8_t>& ReportDescriptor() const = 0;
    virtual int CollectionIndex() const { return 0; }
    // Reads one input report; byte 0 is the report id (0 when the device has none).
    virtual IoStatus Read(uint8_t* buffer, size_t capacity, size_t& received, int timeoutMs,
                          int abortFd) = 0;
    virtual IoStatus Write(const uint8_t* report, size_t length, size_t& sent, int timeoutMs,
                           int abortFd) = 0;
};

// A collection that is present but whose node the user may not open, and why.
struct AccessProblem {
    std::string node; // "/dev/hidraw3"
    uint16_t vendorId = 0;
    uint16_t productId = 0;
    AccessCause cause = AccessCause::Refused;
    std::string detail; // what the cause's message names (AccessDetail)
};

// The values of the cause's message: node, ids, detail.
std::vector<std::string> AccessHintArgs(const AccessProblem& problem);
// What to tell the user, in English: the node, what is wrong and how to mend it.
std::string AccessHint(const AccessProblem& problem);

class HidBackend {
public:
    virtual ~HidBackend() = default;
    virtual const char* Name() const = 0;
    // Appends the paths of every present collection; false when listing failed.
    virtual bool Enumerate(std::vector<std::string>& paths) = 0;
    virtual bool OwnsPath(const std::string& path) const = 0;
    virtual std::unique_ptr<HidConnection> Open(const std::string& path, OpenMode mode) = 0;
    // True while the collection behind the path is present.
    virtual bool Probe(const std::string& path) = 0;
    // Tells when the listed collections may have changed; null when the
    // backend cannot (its caller lists on a clock then).
    virtual std::unique_ptr<ChangeWatch> WatchChanges() { return nullptr; }
    // Collections whose last open failed for want of permission, one per node.
    virtual std::vector<AccessProblem> AccessProblems() const { return {}; }
    virtual bool AccessDenied(const std::string& /*path*/) const { return false; }
};

// The backends the program uses together; paths are routed to the backend
// that owns them. Owned by whoever builds the program's object graph.
class HidSystem {
public:
    void Add(std::unique_ptr<HidBackend> backend) { m_backends.push_back(std::move(backend)); }
    bool Enumerate(std::vector<std::string>& paths) const;
    std::unique_ptr<HidConnection> Open(const std::string& path, OpenMode mode) const;
    bool Probe(const std::string& path) const;
    size_t BackendCount() const { return m_backends.size(); }
    // One watch per backend; an entry is null where a backend has none.
    std::vector<std::unique_ptr<ChangeWatch>> WatchChanges() const;
    std::vector<AccessProblem> AccessProblems() const;
    // True when the last open of the path failed for want of permission.
    bool AccessDenied(const std::string& path) const;

private:
    HidBackend* Route(const std::string& path) const;
    std::vector<std::unique_ptr<HidBackend>> m_backends;
};

} // namespace kx::hid
