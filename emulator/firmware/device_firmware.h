// What every emulated command-answering device shares: it takes output
// reports on the bus thread, asks the device for its reply, and bends the
// exchange with the faults switched on (status, silence, a stale reply,
// slowness, dropping off the bus), tracing each frame it sees and sends.
#pragma once

#include "device/protocol/protocol_defs.h"
#include "virtual_device.h"

#include <array>
#include <atomic>
#include <chrono>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

namespace kx::emu {

inline constexpr int kAnyCommand = -1;

struct FaultPlan {
    struct StatusFault {
        uint8_t status;
        int skip; // requests of the command answered normally first
    };
    std::map<uint8_t, StatusFault> status; // by command byte
    std::optional<int> silent;             // a command byte, or kAnyCommand
    int staleReplies = 0;                  // replies still to be preceded by a stale one
    std::chrono::milliseconds delay{0};
    int dropAfter = -1; // reports still answered before the device leaves the bus; -1 never
};

enum class TraceKind { Request, Reply, StaleReply };
using TraceSink =
    std::function<void(const std::string& device, TraceKind kind, const proto::Frame& frame)>;

class DeviceFirmware : public Firmware {
public:
    DeviceFirmware(BusServer& bus, std::string name);
    ~DeviceFirmware() override;

    void OnOutputReport(VirtualCollection& from, const uint8_t* report, size_t length) override;

    const std::string& Name() const { return m_name; }
    // Sends one event code on the notification collection; false without one.
    bool SendEvent(uint16_t code);
    // Faults: safe from any thread.
    void SetStatusFault(uint8_t command, uint8_t status, int skip = 0);
    void SetSilent(std::optional<int> command);
    void SetStaleReplies(int count);
    void SetReplyDelay(std::chrono::milliseconds delay);
    // What dropping off the bus means for this device (run on the bus thread).
    void SetDropOffAction(std::function<void()> action);
    // Drops off after answering `reports` more reports; 0 at once, -1 never.
    void SetDropAfter(int reports);
    void ClearFaults();
    FaultPlan Faults() const;
    void SetTrace(TraceSink trace);
    // Requests received with this command byte since the device was made; with
    // firstChunks, only those at offset 0 (one per chunked transfer).
    uint64_t RequestCount(uint8_t command, bool firstChunks = false) const;

protected:
    // The device's reply to one report; nullopt when it does not answer it.
    virtual std::optional<proto::Frame> Answer(const uint8_t* report, size_t length) = 0;

private:
    struct Life {
        std::mutex mutex;
        bool alive = true;
    };
    struct Outcome {
        std::optional<proto::Frame> stale;
        std::optional<proto::Frame> reply;
        std::chrono::milliseconds delay{0};
        bool dropOff = false;
    };
    Outcome Decide(const uint8_t* report, size_t length);
    void Deliver(VirtualCollection& to, Outcome outcome);
    void Send(VirtualCollection& to, TraceKind kind, const proto::Frame& frame);
    void Trace(TraceKind kind, const proto::Frame& frame);

    BusServer& m_bus;
    std::string m_name;
    std::shared_ptr<Life> m_life = std::make_shared<Life>();
    mutable std::mutex m_mutex; // faults and trace
    FaultPlan m_faults;
    std::function<void()> m_dropOff;
    TraceSink m_trace;
    std::array<std::atomic<uint64_t>, 256> m_requests{};
    std::array<std::atomic<uint64_t>, 256> m_firstChunks{};
};

} // namespace kx::emu
