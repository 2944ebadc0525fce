// One top-level collection opened through its interface's hidraw node.
// Every open descriptor of a node receives every report of the interface,
// and the kernel queues at most a ring's worth per descriptor, dropping the
// newest when it is full. So reads skip the reports of the other collections,
// and a write first empties the queue (keeping this collection's own reports)
// so that the reply to it finds room.
#pragma once

#include "platform/hid/hid_backend.h"
#include "platform/hid/hidraw_kernel.h"
#include "platform/hid/hidraw_writer.h"

#include <array>
#include <deque>
#include <mutex>

namespace kx::hid {

// What the kernel keeps per open descriptor: a ring of 64 slots, one of
// which always stays free.
inline constexpr size_t kHidrawRingSlots = 64;

struct HidrawCollection {
    DeviceAttributes attributes;
    std::vector<uint8_t> descriptor;
    int index = 0;                  // 0-based, descriptor order
    std::vector<uint8_t> reportIds; // the collection's own
    bool usesReportIds = false;
};

class HidrawConnection : public HidConnection {
public:
    HidrawConnection(std::shared_ptr<HidrawFile> file, HidrawCollection collection);

    const DeviceAttributes& Attributes() const override { return m_collection.attributes; }
    const std::vector<uint8_t>& ReportDescriptor() const override {
        return m_collection.descriptor;
    }
    int CollectionIndex() const override { return m_collection.index; }
    IoStatus Read(uint8_t* buffer, size_t capacity, size_t& received, int timeoutMs,
                  int abortFd) override;
    IoStatus Write(const uint8_t* report, size_t length, size_t& sent, int timeoutMs,
                   int abortFd) override;

private:
    enum class Take { Mine, Other, Empty, Gone, Failed };
    Take ReadOne(uint8_t* buffer, size_t capacity, size_t& received);
    bool Mine(uint8_t reportId) const;
    void KeepQueuedReports();

    std::shared_ptr<HidrawFile> m_file;
    HidrawCollection m_collection;
    std::mutex m_reading; // held by a read for as long as it waits
    std::deque<std::vector<uint8_t>> m_kept;
    std::array<uint8_t, 4096> m_scratch{}; // a longer report is cut, as any short read cuts it
    HidrawWriter m_writer;
};

} // namespace kx::hid
