// One device connection speaking the 64-byte command protocol: the wired and
// the 2.4 GHz receiver handle, the request/reply exchange, and the seventeen
// commands built on it. Errors are result codes (protocol_defs.h).
#pragma once

#include "device/access/hid_device.h"
#include "device/protocol/protocol_defs.h"

#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <thread>

namespace kx {

class CReportTransport {
public:
    explicit CReportTransport(const hid::HidSystem& system);
    ~CReportTransport();
    CReportTransport(const CReportTransport&) = delete;
    CReportTransport& operator=(const CReportTransport&) = delete;

    // 2 selects the receiver handle and 24-byte chunks; anything else the wired
    // handle and 56-byte chunks.
    void SetLinkType(int type);
    // 0 (and no change) above 512, else 1.
    int SetBlockSize(int size);

    // One request/reply exchange. The request is sent as exactly 64 bytes
    // (zero-padded or cut); at most `replyLength` (<= 64) bytes of the reply
    // are copied out. Logs both frames to the debug output.
    int Exchange(const uint8_t* request, size_t requestLength, uint8_t* reply, size_t replyLength,
                 uint32_t* bytesRead = nullptr);
    // The same without debug output and with the short wireless time-out.
    int ExchangeQuiet(const uint8_t* request, size_t requestLength, uint8_t* reply,
                      size_t replyLength, uint32_t* bytesRead = nullptr);

    // Exchanges wait on the device, so none may run on the guarded thread (the
    // UI thread); one that does is logged and counted.
    static void GuardThread(std::thread::id id);
    static int GuardedThreadExchanges();

    bool IsOpen() const { return m_open.load(); }
    void SetOpen(bool open) { m_open.store(open); }
    bool IsWireless() const { return m_wireless.load(); }
    uint8_t ChunkSize() const { return m_chunkSize.load(); }
    uint16_t BlockSize() const { return m_blockSize.load(); }
    uint16_t SecondSize() const { return m_secondSize; }
    // True while any exchange is under way; a hint, read without a lock.
    bool IsBusy() const { return m_busy.load(std::memory_order_relaxed) > 0; }
    bool IsSynchronised() const { return m_synchronised.load(); }
    void SetSynchronised(bool on) { m_synchronised.store(on); }

    CHidDevice& WiredDevice() { return m_wired; }
    CHidDevice& WirelessDevice() { return m_wirelessDevice; }
    // Lock order: command or light lock first, then the exchange lock.
    std::mutex& ExchangeLock() { return m_exchangeLock; }
    std::mutex& NotificationLock() { return m_notificationLock; }
    std::mutex& CommandLock() { return m_commandLock; }
    std::mutex& LightLock() { return m_lightLock; }

    // --- Command set (command byte order) -----------------------------------
    int StartConfig();
    int EndConfig(int unused = 1);
    int ReadDeviceInfo(uint8_t* dest);       // 34 bytes
    int WriteDeviceInfo(const uint8_t* src); // 34 bytes, always one report
    int ReadProfileData(uint8_t* dest, int length, int baseOffset);
    int WriteProfileData(const uint8_t* src, int length, int baseOffset);
    int ReadKeyDefaults(uint8_t* dest); // block size bytes
    int WriteKeyMap(const uint8_t* src, int page);
    int ReadCustomColors(uint8_t* dest, int length, int group, int stride);
    int WriteCustomColors(const uint8_t* src, int length, int group, int stride);
    int StreamLiveColors(const uint8_t* src, int length);
    int WriteMacroData(const uint8_t* src, int length);
    int WriteShootData(const uint8_t* src, int length);
    // Copies at most `length` bytes, and never more than the reply carried.
    int ReadPowerStatus(uint8_t* dest, int length, int offset);
    int ReadLedIndexes(uint8_t* dest); // block size / 3 bytes
    int TakeLightControl();
    bool QueryWirelessLink();

private:
    enum class LockKind { Command, Light, None };
    struct Transfer {
        uint8_t command;
        int total;
        uint32_t baseOffset;
        uint8_t chunkSize;
        LockKind lock;
        bool live; // quiet exchange, chunks dropped while busy
    };

    int RunExchange(const uint8_t* request, size_t requestLength, uint8_t* reply,
                    size_t replyLength, uint32_t* bytesRead, bool quiet);
    int ReadLoop(CHidDevice& device, const proto::Frame& request, bool wireless, uint32_t timeoutMs,
                 proto::Frame& reply, uint32_t& received);
    // Reads away what an earlier, timed-out exchange left queued (bounded, so a
    // chattering device cannot hold the exchange).
    void DropStaleInput(CHidDevice& device);
    static constexpr int kMostStaleReports = 16;
    // The one chunker behind every chunked command; `src` for writes, `dest` for reads.
    int RunTransfer(const Transfer& transfer, const uint8_t* src, uint8_t* dest);
    int ExchangeChunk(const Transfer& transfer, proto::Frame& request, proto::Frame& reply);
    // A failed chunk of a command, named in the debug output (live frames are not).
    static void LogFailedChunk(uint8_t command, uint32_t offset, int result);
    // One report under the command lock, judged; the reply is left in `reply`.
    int RunSingle(uint8_t command, uint8_t length, uint16_t offset, const uint8_t* payload,
                  size_t payloadLength, proto::Frame& reply, uint32_t* received = nullptr);
    std::mutex* LockFor(LockKind kind);

    std::atomic<uint16_t> m_blockSize{proto::kMaxBlockSize};
    uint16_t m_secondSize = 512;
    // Counts exchanges in flight, so overlapping exchanges keep it set until the last ends.
    std::atomic<int> m_busy{0};
    std::atomic<bool> m_open{false};
    std::atomic<bool> m_synchronised{false};
    CHidDevice m_wired;
    CHidDevice m_wirelessDevice;
    std::mutex m_exchangeLock;
    // Replies are read in the order their requests went out, so that two exchanges
    // overlapping between write and read each read their own reply first.
    std::condition_variable m_readTurn;
    uint64_t m_nextTicket = 0; // guarded by the exchange lock
    uint64_t m_servedTicket = 0;
    std::mutex m_notificationLock;
    std::mutex m_commandLock;
    std::mutex m_lightLock;
    std::atomic<bool> m_wireless{false};
    std::atomic<uint8_t> m_chunkSize{proto::kChunkWireless};
};

} // namespace kx
