#include "platform/hid/hidraw_backend.h"

#include <gtest/gtest.h>

namespace kx::hid {
namespace {

// Two top-level collections with report ids, as a composite interface presents them.
const std::vector<uint8_t> kTwoCollections = {
    0x05, 0x0C, 0x09, 0x01, 0xA1, 0x01, 0x85, 0x03, 0x15, 0x00, 0x26, 0xFF, 0x03, 0x19, 0x00, 0x2A,
    0xFF, 0x03, 0x75, 0x10, 0x95, 0x01, 0x81, 0x00, 0xC0, 0x06, 0x1C, 0xFF, 0x09, 0x92, 0xA1, 0x01,
    0x85, 0x04, 0x09, 0x01, 0x15, 0x00, 0x26, 0xFF, 0x00, 0x75, 0x08, 0x95, 0x3F, 0x81, 0x02, 0xC0};

TEST(HidrawPaths, OnePathPerTopLevelCollection) {
    EXPECT_EQ(HidrawCollectionPaths("/dev/hidraw2", 0x320F, 0x5055, 1, kTwoCollections),
              (std::vector<std::string>{"/dev/hidraw2#vid_320f&pid_5055&mi_01&col01",
                                        "/dev/hidraw2#vid_320f&pid_5055&mi_01&col02"}));
    const std::vector<uint8_t> single(kTwoCollections.begin(), kTwoCollections.begin() + 25);
    EXPECT_EQ(HidrawCollectionPaths("/dev/hidraw7", 0x0C76, 0x1630, 3, single),
              (std::vector<std::string>{"/dev/hidraw7#vid_0c76&pid_1630&mi_03"}));
    EXPECT_EQ(HidrawCollectionPaths("/dev/hidraw1", 0x046D, 0xC52B, -1, single),
              (std::vector<std::string>{"/dev/hidraw1#vid_046d&pid_c52b"}))
        << "no USB interface (bluetooth): no mi tag";
}

TEST(HidrawPaths, BackendOwnsOnlyHidrawPaths) {
    HidrawBackend backend;
    EXPECT_TRUE(backend.OwnsPath("/dev/hidraw0#vid_320f&pid_5055&mi_01&col04"));
    EXPECT_FALSE(backend.OwnsPath("/run/user/0/kestrelix-vhid/hid#vid_320f&pid_5055"));
    EXPECT_FALSE(backend.Probe("/dev/hidraw999#vid_320f&pid_5055&mi_01&col04"));
    EXPECT_EQ(backend.Open("/dev/hidraw999#vid_320f&pid_5055", {}), nullptr);
}

} // namespace
} // namespace kx::hid
