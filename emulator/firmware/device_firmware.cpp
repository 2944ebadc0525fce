/*
 * Takes each output report through counting, tracing, a decision and delivery. Decide applies the
 * active faults and asks the derived class for its answer; Deliver sends the result at once or
 * posts it to the bus for later. Faults, trace sink and drop-off action can be changed from other
 * threads, so m_mutex guards them, and callbacks are copied out and called after it is released.
 * Posted tasks share ownership of m_life, which tells them whether the device still exists.
 */
#include "firmware/device_firmware.h"

#include "firmware/keyboard/keyboard_events.h"

#include <cstring>

namespace kx::emu {

using namespace proto;

namespace {

// Short reports are filled with zeros and long ones cut at kFrameSize, so header bytes can be read
// whatever length arrived.
Frame Padded(const uint8_t* report, size_t length) {
    Frame frame{};
    std::memcpy(frame.data(), report, std::min(length, kFrameSize));
    return frame;
}

// A leftover reply to some other command, as a device may have queued earlier.
Frame StaleFor(uint8_t command) {
    Frame stale{};
    stale[kOffReportId] = kReportId;
    // The command must differ from the one being answered, or the frame would pass for the real
    // reply.
    stale[kOffCommand] = command == kCmdStartConfig ? kCmdEndConfig : kCmdStartConfig;
    StoreChecksum(stale.data());
    return stale;
}

// Echoes the request bytes from the command up to the status, leaves those after the status zero,
// and computes the checksum last so that it covers the final contents.
Frame StatusReply(const Frame& request, uint8_t status) {
    Frame reply{};
    reply[kOffReportId] = kReportId;
    std::memcpy(&reply[kOffCommand], &request[kOffCommand], kOffStatus - kOffCommand);
    reply[kOffStatus] = status;
    StoreChecksum(reply.data());
    return reply;
}

} // namespace

DeviceFirmware::DeviceFirmware(BusServer& bus, std::string name)
    : m_bus(bus), m_name(std::move(name)) {}

DeviceFirmware::~DeviceFirmware() {
    // Delayed replies still queued on the bus must not reach a destroyed device.
    std::lock_guard lock(m_life->mutex);
    m_life->alive = false;
}

void DeviceFirmware::OnOutputReport(VirtualCollection& from, const uint8_t* report, size_t length) {
    const Frame request = Padded(report, length);
    m_requests[request[kOffCommand]].fetch_add(1, std::memory_order_relaxed);
    // Only the first chunk of a transfer has both offset bytes zero, so this counts transfers
    // rather than reports.
    if (request[kOffOffsetLow] == 0 && request[kOffOffsetHigh] == 0)
        m_firstChunks[request[kOffCommand]].fetch_add(1, std::memory_order_relaxed);
    Trace(TraceKind::Request, request);
    Deliver(from, Decide(report, length));
}

DeviceFirmware::Outcome DeviceFirmware::Decide(const uint8_t* report, size_t length) {
    const Frame request = Padded(report, length);
    const uint8_t command = request[kOffCommand];
    Outcome outcome;
    std::optional<FaultPlan::StatusFault> statusFault;
    {
        std::lock_guard lock(m_mutex);
        outcome.delay = m_faults.delay;
        // With dropAfter at 2, the first report leaves 1 and the second reaches 0 and sets
        // dropOff. Values of 0 and -1 are left alone. Silenced requests count too, because this
        // comes before the silence check.
        if (m_faults.dropAfter > 0)
            outcome.dropOff = --m_faults.dropAfter == 0;
        // Returning here means a silenced request never reaches Answer and uses up no status skip.
        if (m_faults.silent && (*m_faults.silent == kAnyCommand || *m_faults.silent == command))
            return outcome;
        if (auto it = m_faults.status.find(command); it != m_faults.status.end()) {
            // A skip of 2 lets two requests through; later ones get the fault until it is changed
            // or cleared.
            if (it->second.skip > 0)
                --it->second.skip;
            else
                statusFault = it->second;
        }
    }
    // A refused request changes nothing on the device.
    outcome.reply =
        statusFault ? StatusReply(request, statusFault->status) : Answer(report, length);
    // The lock is not held while Answer runs, so the stale count is read afresh here. It goes down
    // only when there is a reply to precede.
    std::lock_guard lock(m_mutex);
    if (outcome.reply && m_faults.staleReplies > 0) {
        --m_faults.staleReplies;
        outcome.stale = StaleFor(command);
    }
    return outcome;
}

// The order is stale frame, reply, drop-off, so the last reply leaves before the device does. `to`
// is kept by reference and must outlive a delayed delivery.
void DeviceFirmware::Deliver(VirtualCollection& to, Outcome outcome) {
    auto run = [this, &to, outcome]() {
        if (outcome.stale)
            Send(to, TraceKind::StaleReply, *outcome.stale);
        if (outcome.reply)
            Send(to, TraceKind::Reply, *outcome.reply);
        if (outcome.dropOff) {
            std::function<void()> dropOff;
            {
                std::lock_guard lock(m_mutex);
                dropOff = m_dropOff;
            }
            if (dropOff)
                dropOff();
        }
    };
    if (outcome.delay.count() <= 0) {
        run();
        return;
    }
    m_bus.Post(
        [life = m_life, run] {
            // Held for the whole run, so the destructor waits for a delivery in progress and later
            // ones find `alive` false.
            std::lock_guard lock(life->mutex);
            if (life->alive)
                run();
        },
        outcome.delay);
}

void DeviceFirmware::Send(VirtualCollection& to, TraceKind kind, const Frame& frame) {
    to.SendInput(frame.data(), frame.size());
    Trace(kind, frame);
}

void DeviceFirmware::Trace(TraceKind kind, const Frame& frame) {
    // The sink is called on a copy, so it can call the setters here without deadlocking on
    // m_mutex.
    TraceSink trace;
    {
        std::lock_guard lock(m_mutex);
        trace = m_trace;
    }
    if (trace)
        trace(m_name, kind, frame);
}

void DeviceFirmware::SetStatusFault(uint8_t command, uint8_t status, int skip) {
    std::lock_guard lock(m_mutex);
    m_faults.status[command] = {status, skip};
}

void DeviceFirmware::SetSilent(std::optional<int> command) {
    std::lock_guard lock(m_mutex);
    m_faults.silent = command;
}

void DeviceFirmware::SetStaleReplies(int count) {
    std::lock_guard lock(m_mutex);
    m_faults.staleReplies = count;
}

void DeviceFirmware::SetReplyDelay(std::chrono::milliseconds delay) {
    std::lock_guard lock(m_mutex);
    m_faults.delay = delay;
}

void DeviceFirmware::SetDropOffAction(std::function<void()> action) {
    std::lock_guard lock(m_mutex);
    m_dropOff = std::move(action);
}

void DeviceFirmware::SetDropAfter(int reports) {
    std::function<void()> dropOff;
    {
        std::lock_guard lock(m_mutex);
        m_faults.dropAfter = reports;
        dropOff = m_dropOff;
    }
    // Decide ignores a count of 0, so an immediate drop-off is posted from here, which also puts
    // the action on the bus thread.
    if (reports == 0 && dropOff)
        m_bus.Post([life = m_life, dropOff] {
            std::lock_guard lock(life->mutex);
            if (life->alive)
                dropOff();
        });
}

// The drop-off action and trace sink are not part of the plan and stay set; replies already posted
// keep their delay.
void DeviceFirmware::ClearFaults() {
    std::lock_guard lock(m_mutex);
    m_faults = FaultPlan{};
}

FaultPlan DeviceFirmware::Faults() const {
    std::lock_guard lock(m_mutex);
    return m_faults;
}

uint64_t DeviceFirmware::RequestCount(uint8_t command, bool firstChunks) const {
    return (firstChunks ? m_firstChunks : m_requests)[command].load(std::memory_order_relaxed);
}

void DeviceFirmware::SetTrace(TraceSink trace) {
    std::lock_guard lock(m_mutex);
    m_trace = std::move(trace);
}

bool DeviceFirmware::SendEvent(uint16_t code) {
    if (!m_notification)
        return false;
    m_notification->SendInput(events::EventReport(code));
    return true;
}

} // namespace kx::emu
