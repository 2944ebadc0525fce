// The known-device list: one entry per supported-device row, free or claimed
// by a present collection. Written by discovery, read by the main window.
#pragma once

#include "device/access/supported_devices.h"

#include <mutex>
#include <optional>
#include <vector>

namespace kx {

class KnownDeviceList {
public:
    KnownDeviceList(); // a copy of the supported-device table, every entry free

    int Size() const { return kSupportedDeviceCount; }
    bool HasFreeEntry() const;
    // A table row and a free entry both have the candidate's vendor, product,
    // interface and collection.
    bool PreMatch(const DeviceIdentity& candidate) const;
    // Completes the candidate's type and role from its table row and binds the
    // first matching free entry to its path; the entry's index, or nothing.
    std::optional<int> Claim(DeviceIdentity& candidate);
    void Free(int index);

    DeviceIdentity Entry(int index) const;
    std::vector<int> ClaimedIndexes() const;

private:
    mutable std::mutex m_mutex;
    std::vector<DeviceIdentity> m_entries;
};

} // namespace kx
