// libFuzzer entry for the device path parsing: arbitrary text as a path, and a
// socket name built from the input's numbers must parse back to them.
#include "device/access/device_identity.h"
#include "fuzz_support.h"
#include "platform/hid/vhid_wire.h"

#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string path(reinterpret_cast<const char*>(data), size);
    kx::VendorIdFromPath(path);
    kx::ProductIdFromPath(path);
    kx::InterfaceFromPath(path);
    kx::CollectionFromPath(path);
    if (size < 6)
        return 0;
    const uint16_t vid = data[0] | data[1] << 8;
    const uint16_t pid = data[2] | data[3] << 8;
    // Serials never carry the tags themselves, so the parse must find the built ones.
    std::string serial = path.substr(6);
    for (char& c : serial)
        if (c == '&' || c == '_' || c == '#')
            c = '.';
    const std::string name = kx::vhid::SocketName(vid, pid, data[4], data[5], serial);
    kx::fuzz::Check(kx::VendorIdFromPath(name) == vid);
    kx::fuzz::Check(kx::ProductIdFromPath(name) == pid);
    kx::fuzz::Check(kx::InterfaceFromPath(name) == data[4]);
    kx::fuzz::Check(kx::CollectionFromPath(name) == data[5]);
    return 0;
}
