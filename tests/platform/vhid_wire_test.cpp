/*
 * Checks the byte form of a descriptor packet and the text of the socket names. A packet is
 * encoded, compared with a literal byte list and decoded back, so a change of layout fails even if
 * encoder and decoder change together. Damaged copies of a valid packet then go through the
 * decoder, which has to refuse them.
 */
#include "platform/hid/vhid_wire.h"

#include <gtest/gtest.h>

namespace kx::vhid {
namespace {

TEST(VhidWire, DescriptorPacketLayoutIsFixed) {
    const DescriptorPacket p{0x320F, 0x5055, 0x0105, {0x05, 0x0C, 0x09, 0x01}};
    const std::vector<uint8_t> bytes = EncodeDescriptorPacket(p);
    // Numbers are little-endian: 0x320F is stored as 0x0F, 0x32. The "4, 0" is the 16-bit
    // descriptor length, which ends a 14-byte header, so this packet has 18 bytes.
    const std::vector<uint8_t> expected = {'K',  'X',  'V',  'H', 1, 0,    0x0F, 0x32, 0x55,
                                           0x50, 0x05, 0x01, 4,   0, 0x05, 0x0C, 0x09, 0x01};
    EXPECT_EQ(bytes, expected);
    DescriptorPacket back;
    ASSERT_TRUE(DecodeDescriptorPacket(bytes.data(), bytes.size(), back));
    EXPECT_EQ(back.vendorId, 0x320F);
    EXPECT_EQ(back.productId, 0x5055);
    EXPECT_EQ(back.versionNumber, 0x0105);
    EXPECT_EQ(back.reportDescriptor, p.reportDescriptor);
}

TEST(VhidWire, MalformedPacketsAreRefused) {
    // Two descriptor bytes, so offset 12 holds 2 and the values 3 and 1 below both disagree with
    // the packet size.
    const std::vector<uint8_t> good = EncodeDescriptorPacket({1, 2, 3, {9, 9}});
    auto with = [&](size_t at, uint8_t v) {
        auto b = good;
        b[at] = v;
        return b;
    };
    const std::vector<std::vector<uint8_t>> bad = {
        {},
        {'K', 'X', 'V', 'H', 1, 0},
        with(0, 'X'),                                       // magic
        with(4, 2),                                         // version 2
        with(12, 3),                                        // length longer than the packet
        with(12, 1),                                        // length shorter than the packet
        std::vector<uint8_t>(good.begin(), good.end() - 1), // truncated
    };
    for (const auto& b : bad) {
        DescriptorPacket out;
        EXPECT_FALSE(DecodeDescriptorPacket(b.data(), b.size(), out)) << b.size();
    }
}

TEST(VhidWire, SocketNamesLookLikeInterfacePathTails) {
    // Ids become four lowercase hex digits, and a -1 drops its "mi_" or "col" part.
    EXPECT_EQ(SocketName(0x320F, 0x5055, 1, 4, "s1"), "hid#vid_320f&pid_5055&mi_01&col04#s1");
    EXPECT_EQ(SocketName(0x0C76, 0x1630, 3, -1, "x"), "hid#vid_0c76&pid_1630&mi_03#x");
    EXPECT_EQ(SocketName(0xABCD, 0x0001, -1, -1, "y"), "hid#vid_abcd&pid_0001#y");
}

} // namespace
} // namespace kx::vhid
