#include "firmware/keyboard/keyboard_events.h"

#include "descriptors.h"

namespace kx::emu::events {

std::vector<uint8_t> EventReport(uint16_t code) {
    return {descriptors::kEventReportId, static_cast<uint8_t>(code),
            static_cast<uint8_t>(code >> 8)};
}

} // namespace kx::emu::events
