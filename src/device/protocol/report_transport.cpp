/*
 * Sends a 64-byte request to a HID device and reads back the reply that belongs to it. Exchange
 * and ExchangeQuiet both go through RunExchange, which writes the frame under m_exchangeLock,
 * draws a ticket, waits for its turn and lets ReadLoop pick the reply out with Answers. The ticket
 * counters m_nextTicket and m_servedTicket keep replies read in the order the requests went out,
 * whichever threads sent them. SetLinkType decides which handle is used and with which time-out;
 * until SetOpen(true) an exchange ends without touching the device.
 */
#include "device/protocol/report_transport.h"

#include "device/protocol/frame_format.h"
#include "platform/debug_out.h"

#include <algorithm>
#include <cstring>

namespace kx {
namespace {

using namespace proto;

// Holds the count up for its own lifetime, so each early return of RunExchange lowers it again; a
// copy would lower it twice for one rise.
class BusyScope {
public:
    explicit BusyScope(std::atomic<int>& busy) : m_busy(busy) { m_busy.fetch_add(1); }
    ~BusyScope() { m_busy.fetch_sub(1); }
    BusyScope(const BusyScope&) = delete;
    BusyScope& operator=(const BusyScope&) = delete;

private:
    std::atomic<int>& m_busy;
};

// A reply answers a request when it echoes the command byte and, where the
// device echoes them, the chunk's length and offset: a late reply to an
// earlier, timed-out request is then never taken for this one's.
bool Answers(const Frame& reply, const Frame& request) {
    if (reply[kOffCommand] != request[kOffCommand])
        return false;
    // Length and offset both 0 count as not echoed, and then the command byte alone decides. A
    // request for 56 bytes at offset 112 thus accepts 0/0 or exactly 56/112.
    const bool echoed = reply[kOffLength] != 0 || FrameOffset(reply.data()) != 0;
    return !echoed || (reply[kOffLength] == request[kOffLength] &&
                       FrameOffset(reply.data()) == FrameOffset(request.data()));
}

void LogFrame(const char* title, const uint8_t* frame) {
    DebugOut::Line(title);
    for (const std::string& line : FormatFrame(frame))
        DebugOut::Line(line);
}

} // namespace

CReportTransport::CReportTransport(const hid::HidSystem& system)
    : m_wired(system), m_wirelessDevice(system) {}

CReportTransport::~CReportTransport() {
    // Release any read still waiting before the members go.
    m_wired.Close();
    m_wirelessDevice.Close();
}

void CReportTransport::SetLinkType(int type) {
    const bool wireless = type == kLinkWireless;
    m_wireless.store(wireless);
    m_chunkSize.store(wireless ? kChunkWireless : kChunkWired);
}

int CReportTransport::SetBlockSize(int size) {
    const uint16_t block = static_cast<uint16_t>(size);
    if (block > kMaxBlockSize)
        return 0;
    m_blockSize.store(block);
    return 1;
}

int CReportTransport::Exchange(const uint8_t* request, size_t requestLength, uint8_t* reply,
                               size_t replyLength, uint32_t* bytesRead) {
    return RunExchange(request, requestLength, reply, replyLength, bytesRead, false);
}

int CReportTransport::ExchangeQuiet(const uint8_t* request, size_t requestLength, uint8_t* reply,
                                    size_t replyLength, uint32_t* bytesRead) {
    return RunExchange(request, requestLength, reply, replyLength, bytesRead, true);
}

namespace {
// A default-constructed id belongs to no running thread, so nothing is counted before GuardThread
// is called.
std::atomic<std::thread::id> g_guardedThread{};
std::atomic<int> g_guardedExchanges{0};
} // namespace

void CReportTransport::GuardThread(std::thread::id id) {
    g_guardedThread = id;
}

int CReportTransport::GuardedThreadExchanges() {
    return g_guardedExchanges.load();
}

int CReportTransport::RunExchange(const uint8_t* request, size_t requestLength, uint8_t* reply,
                                  size_t replyLength, uint32_t* bytesRead, bool quiet) {
    // The && order matters: the counter rises only on the guarded thread, and the line is logged
    // only for the first such exchange, when fetch_add returns 0.
    if (std::this_thread::get_id() == g_guardedThread.load() &&
        g_guardedExchanges.fetch_add(1) == 0)
        DebugOut::Line("device exchange on the UI thread");
    BusyScope busy(m_busy);
    // Cleared ahead of the first return, so each failing path reports 0 bytes.
    if (bytesRead)
        *bytesRead = 0;
    if (!IsOpen())
        return kResultNoReply;

    Frame out{};
    std::memcpy(out.data(), request, std::min(requestLength, kFrameSize));
    // Read once, so that handle and time-out agree even if SetLinkType runs during the exchange.
    const bool wireless = IsWireless();
    CHidDevice& device = wireless ? m_wirelessDevice : m_wired;
    const uint32_t timeout = !wireless ? kTimeoutWiredMs
                             : quiet   ? kTimeoutWirelessQuietMs
                                       : kTimeoutWirelessMs;
    const bool log = !quiet && DebugOut::Enabled();
    if (log)
        LogFrame("命令", out.data());
    uint64_t ticket;
    {
        std::lock_guard lock(m_exchangeLock);
        // Equal counters mean no ticket is outstanding. With next at 5 and served at 4, ticket 4
        // still waits for its reply, and draining would take it away.
        if (m_servedTicket == m_nextTicket)
            DropStaleInput(device); // nobody waits for a reply: anything queued is stale
        // A failed write draws no ticket; one that nobody serves would block every later exchange.
        if (!device.WriteReport(out.data(), kFrameSize, nullptr, timeout))
            return kResultWriteFailed;
        ticket = m_nextTicket++;
    }

    Frame in{};
    uint32_t received = 0;
    int result;
    {
        std::unique_lock lock(m_exchangeLock);
        // Waiting gives up the lock, so other threads can send meanwhile; ReadLoop then runs with
        // it held.
        m_readTurn.wait(lock, [&] { return m_servedTicket == ticket; });
        result = ReadLoop(device, out, wireless, timeout, in, received);
        // Moves on whatever the result was, or the next ticket would wait forever.
        ++m_servedTicket;
    }
    // All waiters share one condition but only one holds the next ticket, so waking a single one
    // could pick the wrong thread.
    m_readTurn.notify_all();
    // An unreachable result hands out its frame too; without a reply the caller's buffer stays
    // untouched.
    if (result != kResultNoReply && reply) {
        const size_t copied = std::min({replyLength, kFrameSize, static_cast<size_t>(received)});
        std::memcpy(reply, in.data(), copied);
        if (bytesRead)
            *bytesRead = static_cast<uint32_t>(copied);
    }
    if (log)
        LogFrame("返回", in.data());
    return result;
}

void CReportTransport::DropStaleInput(CHidDevice& device) {
    Frame stale{};
    // The first read that fails or brings nothing ends the drain, so an empty queue costs one
    // read.
    for (int n = 0; n < kMostStaleReports; ++n) {
        uint32_t received = 0;
        if (!device.ReadReport(stale.data(), kFrameSize, &received, 0) || received == 0)
            return;
        DebugOut::Line("dropped a late reply to an earlier request");
    }
}

int CReportTransport::ReadLoop(CHidDevice& device, const Frame& request, bool wireless,
                               uint32_t timeoutMs, Frame& reply, uint32_t& received) {
    for (int read = 0; read < kMaxReadsPerExchange; ++read) {
        // Cleared for each read, so a short report is never compared through bytes of the one
        // before.
        reply.fill(0);
        received = 0;
        if (!device.ReadReport(reply.data(), kFrameSize, &received, timeoutMs))
            continue; // a failed read counts as one of the two
        // The command byte is tested first so that a query whose own byte is 0xAA matches.
        if (Answers(reply, request))
            return kResultOk;
        // Ends the loop on the wireless link only; on the wired handle the same report is merely
        // one that does not match, and reading goes on.
        if (wireless && reply[kOffCommand] == kReceiverNoAnswer)
            return kResultUnreachable;
    }
    // Neither reply answered this command: a failure, never a success.
    return kResultNoReply;
}

} // namespace kx
