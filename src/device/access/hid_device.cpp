/*
 * Opens one HID collection through the backend, loads its parsed capabilities and moves reports
 * with time limits. Open stores the path and access modes and leaves the work to Reopen, which can
 * therefore repeat the request later; LoadCapabilities builds the tables that UnpackReport fills.
 * BeginIo and EndIo bracket each read or write, and their pending flags let DetachConnection
 * release and await the calls. Where both locks are needed, m_openMutex is taken before m_ioMutex.
 */
#include "device/access/hid_device.h"

#include "device/access/device_identity.h"

#include <algorithm>
#include <cstdint>
#include <sys/eventfd.h>
#include <unistd.h>

namespace kx {
namespace {

// Values above INT32_MAX are capped because the cast would make them negative: 3000000000 becomes
// 2147483647. kInfinite is tested first, or it would be capped like the rest.
int ToTimeout(uint32_t ms) {
    return ms == CHidDevice::kInfinite ? hid::kInfiniteTimeout
                                       : static_cast<int>(std::min<uint32_t>(ms, INT32_MAX));
}

// Makes one entry for each button capability, whatever its range, but one for each single usage of
// a value capability. A value range 0x30 to 0x32 therefore gives three entries.
void BuildDataTable(const hid::CollectionCaps& caps, hid::ReportType type,
                    std::vector<HidDataEntry>& table) {
    const hid::ReportTypeCaps& rt = caps.of(type);
    table.clear();
    for (const hid::ButtonCaps& b : rt.buttons) {
        HidDataEntry e;
        e.isButton = true;
        e.usagePage = b.usagePage;
        e.reportId = b.reportId;
        e.usageMin = b.usageMin;
        e.usageMax = b.isRange ? b.usageMax : b.usageMin;
        e.maxUsageCount = hid::MaxUsageListLength(caps, type, b.usagePage);
        // The list gets its full size here; UnpackReport reuses it and never grows it.
        e.usageList.assign(e.maxUsageCount, 0);
        table.push_back(std::move(e));
    }
    for (const hid::ValueCaps& v : rt.values) {
        HidDataEntry e;
        e.usagePage = v.usagePage;
        e.reportId = v.reportId;
        if (v.isRange) {
            // The counter is 32 bits wide so that a range ending at 0xFFFF still ends; a 16-bit
            // one would wrap to 0.
            for (uint32_t u = v.usageMin; u <= v.usageMax; ++u) {
                e.usage = static_cast<uint16_t>(u);
                table.push_back(e);
            }
        } else if (v.usages.empty()) {
            e.usage = v.usageMin;
            table.push_back(e);
        } else {
            // A field list names its usages one by one; each is its own value entry.
            std::vector<uint32_t> seen;
            for (uint32_t full : v.usages) {
                if (std::find(seen.begin(), seen.end(), full) != seen.end())
                    continue;
                seen.push_back(full);
                // The upper half is the usage page and the lower half the usage: 0x00090002 gives
                // page 9, usage 2. This overrides the page of the capability.
                e.usagePage = static_cast<uint16_t>(full >> 16);
                e.usage = static_cast<uint16_t>(full & 0xFFFF);
                table.push_back(e);
            }
        }
    }
}

} // namespace

CHidDevice::CHidDevice(const hid::HidSystem& system) : m_system(system) {
    m_abortFd = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
}

CHidDevice::~CHidDevice() {
    // Close may still need m_abortFd to release pending calls, so the descriptor is closed last.
    Close();
    FreePathList();
    if (m_abortFd >= 0)
        close(m_abortFd);
}

bool CHidDevice::Enumerate() {
    // The old list goes first, so a failed enumeration leaves an empty list and not a stale one.
    FreePathList();
    std::vector<std::string> found;
    if (!m_system.Enumerate(found))
        return false;
    // The list grows as an array would: capacity 8, then doubled each time it fills.
    size_t capacity = 4;
    // The first path finds size and capacity both 0 and reserves 8; the ninth finds both at 8 and
    // reserves 16.
    for (std::string& path : found) {
        if (m_paths.size() == m_pathCapacity) {
            capacity *= 2;
            m_paths.reserve(capacity);
            m_pathCapacity = capacity;
        }
        m_paths.push_back(std::move(path));
    }
    // With no paths found the loop never ran, and the reported capacity is still 8.
    if (m_pathCapacity == 0)
        m_pathCapacity = capacity * 2;
    return true;
}

// The pointer refers into m_paths and is valid until the next Enumerate or FreePathList. Null
// marks the end of the list.
const std::string* CHidDevice::NextPath() {
    if (m_pathCursor >= m_paths.size())
        return nullptr;
    return &m_paths[m_pathCursor++];
}

void CHidDevice::FreePathList() {
    m_paths.clear();
    m_paths.shrink_to_fit();
    m_pathCapacity = 0;
    m_pathCursor = 0;
}

bool CHidDevice::Open(const std::string& path, bool readAccess, bool writeAccess, bool overlapped,
                      bool exclusive) {
    if (path.size() > kMaxPathLength) // the path field holds no more
        return false;
    {
        // Held only for this block, because Reopen locks the same non-recursive mutex.
        std::lock_guard lock(m_openMutex);
        m_readAccess = readAccess;
        m_writeAccess = writeAccess;
        m_overlapped = overlapped;
        m_exclusive = exclusive;
        m_devicePath = path;
    }
    return Reopen();
}

bool CHidDevice::Reopen() {
    std::lock_guard lock(m_openMutex);
    // Detaching waits for calls on the old connection, so any of them that sets m_gone has done so
    // before the flag is cleared below.
    FreeCapabilities();
    m_gone = false;
    if (m_devicePath.empty())
        return false;
    auto connection = m_system.Open(m_devicePath, {m_readAccess, m_writeAccess, m_exclusive});
    if (!connection)
        return false;
    {
        // BeginIo reads m_connection from other threads under this lock, so the new one is stored
        // under it too.
        std::lock_guard io(m_ioMutex);
        m_connection = std::move(connection);
    }
    if (!LoadCapabilities()) {
        FreeCapabilities();
        return false;
    }
    return true;
}

void CHidDevice::Close() {
    std::lock_guard lock(m_openMutex);
    FreeCapabilities();
}

bool CHidDevice::IsOpen() const {
    std::lock_guard io(m_ioMutex);
    return m_connection != nullptr;
}

bool CHidDevice::LoadCapabilities() {
    // m_connection is read without m_ioMutex here. That holds because it is replaced only under
    // m_openMutex, which Reopen has locked.
    const hid::ReportDescriptor parsed =
        hid::ParseReportDescriptor(m_connection->ReportDescriptor());
    const int index = m_connection->CollectionIndex();
    // One descriptor can declare several top-level collections, and the index picks the one this
    // path stands for. An index outside the parsed list fails the open.
    if (!parsed.ok || index < 0 || index >= static_cast<int>(parsed.collections.size()))
        return false;
    m_collection = parsed.collections[index];
    m_attributes = m_connection->Attributes();
    m_caps = {m_collection.usagePage, m_collection.usage,
              m_collection.of(hid::ReportType::Input).byteLength,
              m_collection.of(hid::ReportType::Output).byteLength,
              m_collection.of(hid::ReportType::Feature).byteLength};
    for (int t = 0; t < hid::kReportTypeCount; ++t) {
        const auto type = static_cast<hid::ReportType>(t);
        // Sized to the longest report of the type as the descriptor gives it, so the buffer
        // pointer may be null when the collection has no such report.
        m_reportBuffer[t].assign(m_collection.of(type).byteLength, 0);
        BuildDataTable(m_collection, type, m_dataTable[t]);
    }
    m_mi = InterfaceFromPath(m_devicePath);
    m_col = CollectionFromPath(m_devicePath);
    return true;
}

void CHidDevice::FreeCapabilities() {
    DetachConnection();
    m_collection = {};
    m_caps = {};
    m_attributes = {};
    for (int t = 0; t < hid::kReportTypeCount; ++t) {
        m_reportBuffer[t].clear();
        m_dataTable[t].clear();
    }
}

// The connection leaves under the same lock that releases the calls on it: a
// call starting in between would otherwise take it and wait with the abort
// already cleared. Returns once none is in flight, so nothing a released call
// still uses is freed under it.
void CHidDevice::DetachConnection() {
    std::unique_lock io(m_ioMutex);
    std::shared_ptr<hid::HidConnection> leaving = std::move(m_connection);
    if (m_readPending || m_writePending) {
        // The event stays readable until it is drained, so one write releases a pending read and a
        // pending write alike.
        const uint64_t one = 1;
        (void)!write(m_abortFd, &one, sizeof one);
        // Waiting gives up m_ioMutex, which EndIo needs to clear its flag.
        m_ioIdle.wait(io, [this] { return !m_readPending && !m_writePending; });
        // Without this read the event would stay set and abort the first call on the next
        // connection.
        uint64_t drained = 0;
        (void)!read(m_abortFd, &drained, sizeof drained);
    }
    io.unlock();
    leaving.reset(); // outside the lock: closing may take a moment
}

// Returns a shared reference, so the connection outlives the call even after DetachConnection has
// emptied the member. Null means closed, or a call of the same kind still running; the caller
// fails at once and does not queue.
std::shared_ptr<hid::HidConnection> CHidDevice::BeginIo(Io kind) {
    std::lock_guard io(m_ioMutex);
    bool& pending = kind == Io::Read ? m_readPending : m_writePending;
    if (!m_connection || pending) // one read and one write at a time
        return nullptr;
    pending = true;
    return m_connection;
}

void CHidDevice::EndIo(Io kind) {
    std::lock_guard io(m_ioMutex);
    (kind == Io::Read ? m_readPending : m_writePending) = false;
    m_ioIdle.notify_all();
}

// Every failure returns false with a count of 0, whether the time ran out, the call was released
// or the device went away. DeviceGone tells the last case apart. Each successful BeginIo must be
// matched by EndIo, or DetachConnection would wait forever.
bool CHidDevice::ReadReport(uint8_t* buffer, uint32_t count, uint32_t* bytesRead,
                            uint32_t timeoutMs) {
    if (bytesRead)
        *bytesRead = 0;
    auto connection = BeginIo(Io::Read);
    if (!connection)
        return false;
    size_t received = 0;
    const hid::IoStatus status =
        connection->Read(buffer, count, received, ToTimeout(timeoutMs), m_abortFd);
    if (status == hid::IoStatus::Gone) // before the call ends, so a reopen clears it
        m_gone = true;
    EndIo(Io::Read);
    if (status != hid::IoStatus::Ok)
        return false;
    if (bytesRead)
        *bytesRead = static_cast<uint32_t>(received);
    return true;
}

// Works like ReadReport but with its own pending flag, so a write can run while a read is waiting.
bool CHidDevice::WriteReport(const uint8_t* buffer, uint32_t count, uint32_t* bytesWritten,
                             uint32_t timeoutMs) {
    if (bytesWritten)
        *bytesWritten = 0;
    auto connection = BeginIo(Io::Write);
    if (!connection)
        return false;
    size_t sent = 0;
    const hid::IoStatus status =
        connection->Write(buffer, count, sent, ToTimeout(timeoutMs), m_abortFd);
    if (status == hid::IoStatus::Gone) // before the call ends, so a reopen clears it
        m_gone = true;
    EndIo(Io::Write);
    if (status != hid::IoStatus::Ok)
        return false;
    if (bytesWritten)
        *bytesWritten = static_cast<uint32_t>(sent);
    return true;
}

// The first byte selects the entries by report id; entries of other reports keep their earlier
// contents, and isSet is not cleared here. A value that cannot be read stops the loop and returns
// false, leaving later entries as they were. A failed scaling or button lookup is only noted in
// status.
bool CHidDevice::UnpackReport(const uint8_t* report, uint16_t length, hid::ReportType type,
                              HidDataEntry* table, int count, const hid::CollectionCaps& caps) {
    if (!report || length == 0)
        return true;
    const uint8_t reportId = report[0];
    for (int i = 0; i < count; ++i) {
        HidDataEntry& e = table[i];
        if (e.reportId != reportId)
            continue;
        if (e.isButton) {
            std::vector<uint16_t> usages;
            e.status = static_cast<uint32_t>(
                hid::GetUsages(caps, type, e.usagePage, report, length, usages, e.maxUsageCount));
            size_t kept = 0;
            // The lookup is by usage page, which several button ranges can share, so usages
            // outside this entry's range are dropped. With range 1 to 5, pressed usages 2 and 7
            // leave 2 followed by 0.
            for (uint16_t u : usages)
                if (u >= e.usageMin && u <= e.usageMax && kept < e.usageList.size())
                    e.usageList[kept++] = u;
            // The end mark is written only if there is room; a full list has none, so readers must
            // also stop at its size.
            if (kept < e.usageList.size())
                e.usageList[kept] = 0;
        } else {
            const hid::HidStatus s =
                hid::GetUsageValue(caps, type, e.usagePage, e.usage, report, length, e.value);
            e.status = static_cast<uint32_t>(s);
            if (s != hid::HidStatus::Success)
                return false;
            e.status = static_cast<uint32_t>(hid::GetScaledUsageValue(
                caps, type, e.usagePage, e.usage, report, length, e.scaledValue));
        }
        e.isSet = true;
    }
    return true;
}

bool CHidDevice::UnpackReport(const uint8_t* report, uint16_t length, hid::ReportType type) {
    // The table was built from the same m_collection that is passed along, so its entries match
    // the capabilities used to decode them.
    auto& table = m_dataTable[static_cast<int>(type)];
    return UnpackReport(report, length, type, table.data(), static_cast<int>(table.size()),
                        m_collection);
}

} // namespace kx
