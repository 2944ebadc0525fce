// The chunker shared by every chunked command, and the single-report path.
#include "device/protocol/report_transport.h"

#include "platform/debug_out.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace kx {

using namespace proto;

// Null for None: ExchangeChunk then takes no command or light lock.
std::mutex* CReportTransport::LockFor(LockKind kind) {
    switch (kind) {
    case LockKind::Command:
        return &m_commandLock;
    case LockKind::Light:
        return &m_lightLock;
    case LockKind::None:
        break;
    }
    return nullptr;
}

int CReportTransport::RunTransfer(const Transfer& transfer, const uint8_t* src, uint8_t* dest) {
    // Cleared once: a short last chunk of a write keeps the previous chunk's tail.
    Frame request{};
    Frame reply{};
    request[kOffReportId] = kReportId;
    request[kOffCommand] = transfer.command;
    const int size = transfer.chunkSize;
    for (int position = 0; position < transfer.total; position += size) {
        const int length = position + size < transfer.total ? size : transfer.total - position;
        request[kOffLength] = static_cast<uint8_t>(length);
        SetFrameOffset(request.data(), transfer.baseOffset + static_cast<uint32_t>(position));
        request[kOffStatus] = 0;
        if (src)
            std::memcpy(&request[kOffPayload], src + position, static_cast<size_t>(length));
        StoreChecksum(request.data());
        const int result = ExchangeChunk(transfer, request, reply);
        if (result != kResultOk) {
            if (!transfer.live && IsOpen())
                LogFailedChunk(transfer.command, transfer.baseOffset + position, result);
            return result;
        }
        if (dest)
            std::memcpy(dest + position, &reply[kOffPayload], static_cast<size_t>(length));
    }
    return kResultOk;
}

void CReportTransport::LogFailedChunk(uint8_t command, uint32_t offset, int result) {
    if (!DebugOut::Enabled())
        return;
    char line[80];
    std::snprintf(line, sizeof line, "command %02x at offset %u failed: %d", command, offset,
                  result);
    DebugOut::Line(line);
}

int CReportTransport::ExchangeChunk(const Transfer& transfer, Frame& request, Frame& reply) {
    reply.fill(0); // a short reply must not leave the previous chunk's data behind
    int result;
    {
        // Owns nothing until a mutex is assigned. It is taken anew for each chunk, so another
        // command can run between two chunks of one transfer.
        std::unique_lock<std::mutex> lock;
        if (std::mutex* mutex = LockFor(transfer.lock))
            lock = std::unique_lock(*mutex);
        // Tested after the lock is held, so waiting for the light lock is not mistaken for an idle
        // device. A dropped chunk counts as success, and RunTransfer goes on with the next.
        if (transfer.live && IsBusy()) {
            // A real-time stream never queues behind other traffic; the next frame is fresher.
            DebugOut::Line("放弃灯光数据");
            return kResultOk;
        }
        result = transfer.live ? ExchangeQuiet(request.data(), kFrameSize, reply.data(), kFrameSize)
                               : Exchange(request.data(), kFrameSize, reply.data(), kFrameSize);
    }
    return result == kResultOk ? JudgeStatus(reply[kOffStatus]) : result;
}

int CReportTransport::RunSingle(uint8_t command, uint8_t length, uint16_t offset,
                                const uint8_t* payload, size_t payloadLength, Frame& reply,
                                uint32_t* received) {
    // `length` goes into the frame as given, independent of `payloadLength`, so a read can name a
    // length with a null payload. A payload beyond kPayloadCapacity is cut.
    Frame request{};
    request[kOffReportId] = kReportId;
    request[kOffCommand] = command;
    request[kOffLength] = length;
    SetFrameOffset(request.data(), offset);
    if (payload)
        std::memcpy(&request[kOffPayload], payload, std::min(payloadLength, kPayloadCapacity));
    StoreChecksum(request.data());
    reply.fill(0);
    int result;
    {
        std::lock_guard lock(m_commandLock);
        result = Exchange(request.data(), kFrameSize, reply.data(), kFrameSize, received);
    }
    // The status byte is judged only when a matching reply arrived; a transport failure is passed
    // on as it is.
    return result == kResultOk ? JudgeStatus(reply[kOffStatus]) : result;
}

} // namespace kx
