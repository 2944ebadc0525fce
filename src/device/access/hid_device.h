// One opened HID top-level collection with time-limited reads and writes that
// another thread can release, plus the list of every collection path present.
#pragma once

#include "platform/hid/hid_backend.h"
#include "platform/hid/report_descriptor.h"

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace kx {

// One button capability or one value usage of a report type.
struct HidDataEntry {
    bool isButton = false;
    uint16_t usagePage = 0;
    uint32_t status = static_cast<uint32_t>(hid::HidStatus::Success);
    uint32_t reportId = 0;
    bool isSet = false;
    // button entry
    uint32_t usageMin = 0;
    uint32_t usageMax = 0;
    uint32_t maxUsageCount = 0;
    std::vector<uint16_t> usageList; // maxUsageCount entries, 0 after the last usage
    // value entry
    uint16_t usage = 0;
    uint32_t value = 0;
    int32_t scaledValue = 0;
};

struct HidCaps {
    uint16_t usagePage = 0;
    uint16_t usage = 0;
    uint16_t inputReportByteLength = 0;
    uint16_t outputReportByteLength = 0;
    uint16_t featureReportByteLength = 0;
};

class CHidDevice {
public:
    static constexpr uint32_t kInfinite = 0xFFFFFFFF;
    static constexpr size_t kMaxPathLength = 259;

    explicit CHidDevice(const hid::HidSystem& system);
    ~CHidDevice();
    CHidDevice(const CHidDevice&) = delete;
    CHidDevice& operator=(const CHidDevice&) = delete;

    // Path list.
    bool Enumerate();
    const std::string* NextPath();
    void FreePathList();
    int PathCount() const { return static_cast<int>(m_paths.size()); }
    size_t PathCapacity() const { return m_pathCapacity; }

    bool Open(const std::string& path, bool readAccess, bool writeAccess, bool overlapped,
              bool exclusive);
    bool Reopen();
    void Close();

    bool ReadReport(uint8_t* buffer, uint32_t count, uint32_t* bytesRead, uint32_t timeoutMs);
    bool WriteReport(const uint8_t* buffer, uint32_t count, uint32_t* bytesWritten,
                     uint32_t timeoutMs);

    static bool UnpackReport(const uint8_t* report, uint16_t length, hid::ReportType type,
                             HidDataEntry* table, int count, const hid::CollectionCaps& caps);
    // Unpacks into this collection's own input/output/feature table.
    bool UnpackReport(const uint8_t* report, uint16_t length, hid::ReportType type);

    bool IsOpen() const;
    // The last read or write found the device removed; reading again is pointless.
    bool DeviceGone() const { return m_gone.load(); }
    const HidCaps& GetCaps() const { return m_caps; }
    const hid::DeviceAttributes& GetAttributes() const { return m_attributes; }
    const hid::CollectionCaps& GetCollectionCaps() const { return m_collection; }
    uint8_t* GetInputReportBuffer() { return m_reportBuffer[0].data(); }
    HidDataEntry* GetInputData() { return m_dataTable[0].data(); }
    int GetInputDataCount() const { return static_cast<int>(m_dataTable[0].size()); }
    std::vector<HidDataEntry>& DataTable(hid::ReportType type) {
        return m_dataTable[static_cast<int>(type)];
    }
    uint32_t GetMI() const { return m_mi; }
    uint32_t GetCOL() const { return m_col; }
    const std::string& GetDevicePath() const { return m_devicePath; }

private:
    enum class Io { Read, Write };
    bool LoadCapabilities();
    void FreeCapabilities();
    // Takes the connection away so no call can start on it, then releases
    // the calls in flight and waits for them.
    void DetachConnection();
    std::shared_ptr<hid::HidConnection> BeginIo(Io kind);
    void EndIo(Io kind);

    const hid::HidSystem& m_system;
    std::vector<std::string> m_paths;
    size_t m_pathCapacity = 0;
    size_t m_pathCursor = 0;

    bool m_readAccess = false;
    bool m_writeAccess = false;
    bool m_overlapped = false;
    bool m_exclusive = false;
    std::string m_devicePath;

    std::shared_ptr<hid::HidConnection> m_connection; // the "handle"
    hid::CollectionCaps m_collection;
    HidCaps m_caps;
    hid::DeviceAttributes m_attributes;
    std::vector<uint8_t> m_reportBuffer[hid::kReportTypeCount];
    std::vector<HidDataEntry> m_dataTable[hid::kReportTypeCount];
    uint32_t m_mi = 0;
    uint32_t m_col = 0;

    int m_abortFd = -1;     // eventfd; readable while pending calls are being released
    std::mutex m_openMutex; // serialises Open/Reopen/Close
    mutable std::mutex m_ioMutex;
    std::condition_variable m_ioIdle;
    bool m_readPending = false;
    bool m_writePending = false;
    std::atomic<bool> m_gone{false};
};

} // namespace kx
