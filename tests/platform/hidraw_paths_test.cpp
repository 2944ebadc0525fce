/*
 * Checks how a hidraw node is turned into device paths and which paths the backend accepts. Node
 * fills in a description by hand, HidrawCollectionPaths combines it with the device file name into
 * one string for each top-level collection, and the backend case passes strings of the same form
 * to OwnsPath, Probe and Open. The collections come from the raw report descriptor, so the number
 * of paths follows from its bytes.
 */
#include "platform/hid/hidraw_backend.h"

#include <gtest/gtest.h>

namespace kx::hid {
namespace {

// Two top-level collections with report ids, as a composite interface presents them.
const std::vector<uint8_t> kTwoCollections = {
    0x05, 0x0C, 0x09, 0x01, 0xA1, 0x01, 0x85, 0x03, 0x15, 0x00, 0x26, 0xFF, 0x03, 0x19, 0x00, 0x2A,
    0xFF, 0x03, 0x75, 0x10, 0x95, 0x01, 0x81, 0x00, 0xC0, 0x06, 0x1C, 0xFF, 0x09, 0x92, 0xA1, 0x01,
    0x85, 0x04, 0x09, 0x01, 0x15, 0x00, 0x26, 0xFF, 0x00, 0x75, 0x08, 0x95, 0x3F, 0x81, 0x02, 0xC0};

HidrawNodeInfo Node(uint16_t vendor, uint16_t product, int interfaceNo, std::string hidName,
                    std::vector<uint8_t> descriptor) {
    HidrawNodeInfo info;
    info.vendorId = vendor;
    info.productId = product;
    info.interfaceNo = interfaceNo;
    info.hidName = std::move(hidName);
    info.descriptor = std::move(descriptor);
    return info;
}

TEST(HidrawPaths, OnePathPerTopLevelCollection) {
    EXPECT_EQ(HidrawCollectionPaths(
                  "/dev/hidraw2", Node(0x320F, 0x5055, 1, "0003:320F:5055.0007", kTwoCollections)),
              (std::vector<std::string>{
                  "/dev/hidraw2#vid_320f&pid_5055&mi_01&col01#0003:320F:5055.0007",
                  "/dev/hidraw2#vid_320f&pid_5055&mi_01&col02#0003:320F:5055.0007"}));
    // The first 25 bytes run up to and including the first 0xC0, so the copy is a complete
    // descriptor with one collection. With a single collection the path carries no col tag.
    const std::vector<uint8_t> single(kTwoCollections.begin(), kTwoCollections.begin() + 25);
    EXPECT_EQ(
        HidrawCollectionPaths("/dev/hidraw7",
                              Node(0x0C76, 0x1630, 3, "0003:0C76:1630.0002", single)),
        (std::vector<std::string>{"/dev/hidraw7#vid_0c76&pid_1630&mi_03#0003:0C76:1630.0002"}));
    EXPECT_EQ(HidrawCollectionPaths("/dev/hidraw1",
                                    Node(0x046D, 0xC52B, -1, "0005:046D:C52B.0001", single)),
              (std::vector<std::string>{"/dev/hidraw1#vid_046d&pid_c52b#0005:046D:C52B.0001"}))
        << "no USB interface (bluetooth): no mi tag";
}

TEST(HidrawPaths, BackendOwnsOnlyHidrawPaths) {
    HidrawBackend backend;
    EXPECT_TRUE(backend.OwnsPath("/dev/hidraw0#vid_320f&pid_5055&mi_01&col04"));
    // The part after # has the same form as in an owned path, so the front of the string decides.
    EXPECT_FALSE(backend.OwnsPath("/run/user/0/kestrelix-vhid/hid#vid_320f&pid_5055"));
    // Owning a path does not mean that its node can be opened: with no such node present, Probe
    // answers false and Open returns null.
    EXPECT_FALSE(backend.Probe("/dev/hidraw999#vid_320f&pid_5055&mi_01&col04#0003:320F:5055.0001"));
    EXPECT_EQ(backend.Open("/dev/hidraw999#vid_320f&pid_5055", {}), nullptr);
}

} // namespace
} // namespace kx::hid
