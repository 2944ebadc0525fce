/*
 * Converts descriptor packets to and from their byte form, and builds the names under which
 * sockets are found. The encoder and decoder share one fixed layout with little-endian 16-bit
 * fields, so a change to one offset must be made in both. A 50-byte descriptor gives a 64-byte
 * packet whose bytes 12 and 13 are 0x32 and 0x00.
 */
#include "platform/hid/vhid_wire.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <unistd.h>

namespace kx::vhid {
namespace {

void PutU16(std::vector<uint8_t>& out, uint16_t v) {
    out.push_back(static_cast<uint8_t>(v & 0xFF));
    out.push_back(static_cast<uint8_t>(v >> 8));
}

uint16_t GetU16(const uint8_t* p) {
    return static_cast<uint16_t>(p[0] | (p[1] << 8));
}

} // namespace

std::vector<uint8_t> EncodeDescriptorPacket(const DescriptorPacket& packet) {
    std::vector<uint8_t> out(kMagic, kMagic + 4);
    PutU16(out, kFormatVersion);
    PutU16(out, packet.vendorId);
    PutU16(out, packet.productId);
    PutU16(out, packet.versionNumber);
    PutU16(out, static_cast<uint16_t>(packet.reportDescriptor.size()));
    out.insert(out.end(), packet.reportDescriptor.begin(), packet.reportDescriptor.end());
    return out;
}

bool DecodeDescriptorPacket(const uint8_t* data, size_t size, DescriptorPacket& out) {
    // The size test comes first: it keeps memcmp and the fixed offsets below inside the buffer.
    if (size < kHeaderSize || std::memcmp(data, kMagic, 4) != 0)
        return false;
    if (GetU16(data + 4) != kFormatVersion)
        return false;
    const size_t length = GetU16(data + 12);
    // The length must match exactly, so both a cut-off packet and trailing bytes are refused.
    if (length > kMaxDescriptorSize || kHeaderSize + length != size)
        return false;
    // Written only after every check, so a failed decode leaves out untouched.
    out.vendorId = GetU16(data + 6);
    out.productId = GetU16(data + 8);
    out.versionNumber = GetU16(data + 10);
    out.reportDescriptor.assign(data + kHeaderSize, data + kHeaderSize + length);
    return true;
}

std::string SocketName(uint16_t vendorId, uint16_t productId, int interfaceNo, int collection,
                       const std::string& serial) {
    char buf[64];
    // Vendor 0x1A2B, product 0x3C, interface 1, collection -1 and serial S give
    // hid#vid_1a2b&pid_003c&mi_01#S.
    int n = std::snprintf(buf, sizeof buf, "hid#vid_%04x&pid_%04x", vendorId, productId);
    if (interfaceNo >= 0)
        n += std::snprintf(buf + n, sizeof buf - n, "&mi_%02x", interfaceNo & 0xFF);
    if (collection >= 0)
        std::snprintf(buf + n, sizeof buf - n, "&col%02x", collection & 0xFF);
    return std::string(buf) + "#" + serial;
}

std::string DefaultBusDir() {
    // A variable that is set but empty counts as unset.
    if (const char* dir = std::getenv(kBusDirEnv); dir && *dir)
        return dir;
    if (const char* runtime = std::getenv("XDG_RUNTIME_DIR"); runtime && *runtime)
        return std::string(runtime) + "/" + kDefaultBusDirName;
    return "/tmp/" + std::string(kDefaultBusDirName) + "-" + std::to_string(getuid());
}

} // namespace kx::vhid
