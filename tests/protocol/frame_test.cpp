/*
 * Checks the checksum, the judgement of the status byte and the hex dump of a frame, with no
 * device or transport involved. Each test builds its own input and compares it with values worked
 * out by hand, so the tests share no state and can run in any order.
 */
#include "device/protocol/frame_format.h"
#include "device/protocol/protocol_defs.h"

#include <gtest/gtest.h>

namespace kx::proto {
namespace {

TEST(Frame, ChecksumCoversBytesThreeToSixtyThreeLowByteFirst) {
    struct Case {
        const char* what;
        uint8_t fill; // bytes 3..63
        bool onlyFirst;
        uint8_t low, high;
    };
    // 61 * 255 = 15555 = 0x3CC3, so byte 1 gets C3 and byte 2 gets 3C.
    const Case cases[] = {
        {"0x01 then zeros", 0x01, true, 0x01, 0x00},
        {"sixty-one 0xFF (15555)", 0xFF, false, 0xC3, 0x3C},
    };
    for (const Case& c : cases) {
        Frame f{};
        // Bytes 0-2 are outside the sum whatever they hold.
        f[0] = 0x04;
        f[1] = 0x99;
        f[2] = 0x77;
        for (size_t i = 3; i < kFrameSize; ++i)
            f[i] = (!c.onlyFirst || i == 3) ? c.fill : 0;
        StoreChecksum(f.data());
        EXPECT_EQ(f[1], c.low) << c.what;
        EXPECT_EQ(f[2], c.high) << c.what;
        EXPECT_TRUE(ChecksumMatches(f.data())) << c.what;
        // Changing the last byte by one must break the match, which shows that byte 63 is part of
        // the sum.
        f[63] ^= 1;
        EXPECT_FALSE(ChecksumMatches(f.data())) << c.what;
    }
}

TEST(Frame, StatusByteJudgement) {
    // Only 0xFF and 0xFE are failures. Their neighbour 0xFD already counts as success.
    const std::pair<uint8_t, int> cases[] = {
        {0xFF, -102}, {0xFE, -103}, {0x00, 1}, {0x01, 1}, {0xFD, 1}};
    for (auto [status, result] : cases)
        EXPECT_EQ(JudgeStatus(status), result) << int(status);
}

TEST(Frame, HexLayoutGroupsFourBytesWithThreeThenTwoSpaces) {
    Frame f{};
    for (size_t i = 0; i < kFrameSize; ++i)
        f[i] = static_cast<uint8_t>(i * 5);
    // Each line shows 32 bytes, so the second starts with byte 32: 32 * 5 = 160 = a0. The values
    // wrap after byte 51 (ff) to 04.
    const auto lines = FormatFrame(f.data());
    EXPECT_EQ(lines[0], "00 05 0a 0f   14 19 1e 23   28 2d 32 37   3c 41 46 4b  "
                        "50 55 5a 5f  64 69 6e 73  78 7d 82 87  8c 91 96 9b");
    EXPECT_EQ(lines[1], "a0 a5 aa af   b4 b9 be c3   c8 cd d2 d7   dc e1 e6 eb  "
                        "f0 f5 fa ff  04 09 0e 13  18 1d 22 27  2c 31 36 3b");
}

} // namespace
} // namespace kx::proto
