// Wire format of the virtual HID bus: a folder of SOCK_SEQPACKET sockets, one
// per present collection. Another program presenting a device on the bus
// speaks exactly this, so every field here is fixed.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace kx::vhid {

inline constexpr char kMagic[4] = {'K', 'X', 'V', 'H'};
inline constexpr uint16_t kFormatVersion = 1;
inline constexpr size_t kHeaderSize = 14; // magic, version, vid, pid, bcdDevice, descriptor length
inline constexpr size_t kMaxDescriptorSize = 4096;
inline constexpr size_t kMaxReportSize = 4096;
inline constexpr const char* kBusDirEnv = "KESTRELIX_VHID_DIR";
inline constexpr const char* kDefaultBusDirName = "kestrelix-vhid";
inline constexpr const char* kSocketPrefix = "hid#";

struct DescriptorPacket {
    uint16_t vendorId = 0;
    uint16_t productId = 0;
    uint16_t versionNumber = 0;
    std::vector<uint8_t> reportDescriptor;
};

std::vector<uint8_t> EncodeDescriptorPacket(const DescriptorPacket& packet);
// False when the packet is not a well-formed version-1 descriptor packet.
bool DecodeDescriptorPacket(const uint8_t* data, size_t size, DescriptorPacket& out);

// Socket file name for a collection: hid#vid_XXXX&pid_XXXX[&mi_XX][&colXX]#serial
// (mi and col omitted when negative), lowercase hex as a Windows interface path tail.
std::string SocketName(uint16_t vendorId, uint16_t productId, int interfaceNo, int collection,
                       const std::string& serial);

// $KESTRELIX_VHID_DIR, else $XDG_RUNTIME_DIR/kestrelix-vhid, else /tmp/kestrelix-vhid-<uid>.
std::string DefaultBusDir();

} // namespace kx::vhid
