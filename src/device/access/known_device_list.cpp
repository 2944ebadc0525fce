/*
 * Tracks which supported devices are present by marking entries of a private copy of the
 * supported-device table as claimed or free. PreMatch screens a candidate without looking at its
 * usages; Claim then binds it to an entry and returns the index that Free and Entry take. One
 * mutex guards the entries, while the table is read without it because it is constant.
 */
#include "device/access/known_device_list.h"

namespace kx {
namespace {

bool SameSlot(const DeviceIdentity& a, const DeviceIdentity& b) {
    return a.vendorId == b.vendorId && a.productId == b.productId &&
           a.interfaceNo == b.interfaceNo && a.collection == b.collection;
}

bool SameCollection(const DeviceIdentity& a, const DeviceIdentity& b) {
    return SameSlot(a, b) && a.usagePage == b.usagePage && a.usage == b.usage;
}

} // namespace

// Both calls return the same static array, so the iterators form one range and entry i starts as
// table row i.
KnownDeviceList::KnownDeviceList()
    : m_entries(SupportedDevices().begin(), SupportedDevices().end()) {}

bool KnownDeviceList::HasFreeEntry() const {
    std::lock_guard lock(m_mutex);
    for (const DeviceIdentity& e : m_entries)
        if (e.IsFree())
            return true;
    return false;
}

// A true result reserves nothing, since the lock is released on return; Claim searches again under
// its own lock.
bool KnownDeviceList::PreMatch(const DeviceIdentity& candidate) const {
    bool inTable = false;
    for (const DeviceIdentity& row : SupportedDevices())
        inTable = inTable || SameSlot(row, candidate);
    if (!inTable)
        return false;
    std::lock_guard lock(m_mutex);
    for (const DeviceIdentity& e : m_entries)
        if (e.IsFree() && SameSlot(e, candidate))
            return true;
    return false;
}

std::optional<int> KnownDeviceList::Claim(DeviceIdentity& candidate) {
    const DeviceIdentity* row = nullptr;
    for (const DeviceIdentity& r : SupportedDevices())
        if (!row && SameCollection(r, candidate))
            row = &r;
    if (!row)
        return std::nullopt;
    // Set before the search, so the candidate keeps its type and role even when no entry is free.
    candidate.deviceType = row->deviceType;
    candidate.role = row->role;
    std::lock_guard lock(m_mutex);
    // Vendor 0x320F, product 0x50EF, interface 1, collection 3 with usage page 0x000C and usage 1
    // gets index 5; an identical second candidate gets nothing until Free(5).
    for (size_t i = 0; i < m_entries.size(); ++i) {
        DeviceIdentity& e = m_entries[i];
        if (e.IsFree() && SameCollection(e, candidate) && e.deviceType == candidate.deviceType &&
            e.role == candidate.role) {
            e.inUse = 1;
            e.path = candidate.path;
            return static_cast<int>(i);
        }
    }
    return std::nullopt;
}

void KnownDeviceList::Free(int index) {
    std::lock_guard lock(m_mutex);
    if (index < 0 || index >= static_cast<int>(m_entries.size()))
        return;
    m_entries[index].inUse = 0;
    m_entries[index].path.clear();
}

DeviceIdentity KnownDeviceList::Entry(int index) const {
    std::lock_guard lock(m_mutex);
    if (index < 0 || index >= static_cast<int>(m_entries.size()))
        return {};
    return m_entries[index];
}

std::vector<int> KnownDeviceList::ClaimedIndexes() const {
    std::lock_guard lock(m_mutex);
    std::vector<int> claimed;
    for (size_t i = 0; i < m_entries.size(); ++i)
        if (m_entries[i].inUse)
            claimed.push_back(static_cast<int>(i));
    return claimed;
}

} // namespace kx
