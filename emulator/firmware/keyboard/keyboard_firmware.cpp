#include "firmware/keyboard/keyboard_firmware.h"

namespace kx::emu {

using namespace proto;

KeyboardFirmware::KeyboardFirmware(BusServer& bus, std::shared_ptr<KeyboardCore> core,
                                   std::string name)
    : DeviceFirmware(bus, std::move(name)), m_core(std::move(core)) {}

std::optional<Frame> KeyboardFirmware::Answer(const uint8_t* report, size_t length) {
    return m_core->Handle(report, length, Link::Wired);
}

ReceiverFirmware::ReceiverFirmware(BusServer& bus, std::shared_ptr<KeyboardCore> paired,
                                   std::string name)
    : DeviceFirmware(bus, std::move(name)), m_paired(std::move(paired)) {}

std::optional<Frame> ReceiverFirmware::Answer(const uint8_t* report, size_t length) {
    if (length <= kOffStatus || report[kOffReportId] != kReportId)
        return std::nullopt;
    if (m_paired->Awake())
        return m_paired->Handle(report, length, Link::Wireless);
    // The keyboard did not answer over the air: the receiver says so itself. Byte 8
    // stays 0, so a link query that matches on this byte still reads "not linked".
    Frame reply{};
    reply[kOffReportId] = kReportId;
    reply[kOffCommand] = kReceiverNoAnswer;
    StoreChecksum(reply.data());
    return reply;
}

} // namespace kx::emu
