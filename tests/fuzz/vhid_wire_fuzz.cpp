// libFuzzer entry for the virtual bus's descriptor packet: an accepted packet
// must encode back to the same bytes, and its descriptor goes to the parser.
#include "fuzz_support.h"
#include "platform/hid/report_descriptor.h"
#include "platform/hid/vhid_wire.h"

#include <cstdint>
#include <cstring>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    kx::vhid::DescriptorPacket packet;
    if (!kx::vhid::DecodeDescriptorPacket(data, size, packet))
        return 0;
    const std::vector<std::uint8_t> again = kx::vhid::EncodeDescriptorPacket(packet);
    kx::fuzz::Check(again.size() == size && std::memcmp(again.data(), data, size) == 0);
    const kx::hid::ReportDescriptor d = kx::hid::ParseReportDescriptor(
        packet.reportDescriptor.data(), packet.reportDescriptor.size());
    kx::fuzz::Check(d.ok == d.error.empty());
    return 0;
}
