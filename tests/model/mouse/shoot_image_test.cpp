// The shoot image the mouse keeps its recoil patterns in, from the pattern
// files of a folder: its header and block offsets, each event's four bytes,
// gaps and missing files, and a damaged file refused.
#include "support/temp_dir.h"

#include "device/model/mouse/shoot_image.h"
#include "device/protocol/shoot_defs.h"
#include "profile/json_helpers.h"
#include "profile/shoot_data.h"

#include <gtest/gtest.h>

#include <fstream>

namespace kx::test {
namespace {

using namespace model;
namespace sd = proto::shoot;

const std::filesystem::path kFactory = std::filesystem::path(KX_SOURCE_DIR) / "DefaultData";

int U16(const std::vector<std::uint8_t>& b, std::size_t at) {
    return b[at] | b[at + 1] << 8;
}

class ShootImageTest : public ::testing::Test {
protected:
    std::filesystem::path Gun(int gun) const {
        return m_dir.Path() + "/" + shoot::ShootFileName(gun);
    }
    void CopyFactory() const {
        for (int gun = 0; gun < sd::kGuns; ++gun)
            std::filesystem::copy_file(kFactory / shoot::ShootFileName(gun), Gun(gun));
    }
    TempDir m_dir;
};

TEST_F(ShootImageTest, FourFullPatternsMake2920Bytes) {
    CopyFactory();
    Json::Value gun2 = json::ParseJsonFile(Gun(2));
    shoot::WriteBullet(gun2, 29, {true, true, 255, 17, 0x1234});
    ASSERT_TRUE(json::WriteJsonFile(Gun(2), gun2));
    const ShootImage image = MakeShootImage(m_dir.Path());
    ASSERT_EQ(image.result, ShootImageResult::Ok);
    const std::vector<std::uint8_t>& b = image.bytes;
    ASSERT_EQ(b.size(), 2920u);
    EXPECT_EQ(b[0], 0xAA);
    EXPECT_EQ(b[1], 0x55);
    EXPECT_EQ(U16(b, 2), 2920);
    EXPECT_EQ(U16(b, 4), 4);
    for (std::size_t i = 6; i < 16; ++i)
        EXPECT_EQ(b[i], 0) << "reserved byte " << i;
    for (int gun = 0; gun < 4; ++gun) {
        const std::size_t block = 24 + static_cast<std::size_t>(gun) * (4 + 4 * 180);
        EXPECT_EQ(U16(b, 16 + 2 * gun), static_cast<int>(block)) << "gun " << gun;
        EXPECT_EQ(U16(b, block), 180);
        EXPECT_EQ(U16(b, block + 2), 0);
    }
    // Gun 2's last bullet: press, release, then the moves as edited.
    const std::size_t last = 24 + 2 * (4 + 4 * 180) + 4 + 4 * 174;
    const std::vector<std::uint8_t> expected = {10, 0, 0x81, 1,   0,    0,    0x01, 1,
                                                5,  0, 0x84, 255, 0x34, 0x12, 0x85, 17,
                                                0,  0, 0x84, 0,   0,    0,    0x85, 0};
    EXPECT_EQ(std::vector<std::uint8_t>(b.begin() + static_cast<long>(last),
                                        b.begin() + static_cast<long>(last + 24)),
              expected);
}

TEST_F(ShootImageTest, GapsAreZeroEventsAndMissingFilesAddNone) {
    ASSERT_TRUE(shoot::SaveBulletToFile(Gun(1), 5, {false, false, 2, 3, 40}));
    std::ofstream(Gun(3)).close(); // empty
    const ShootImage image = MakeShootImage(m_dir.Path());
    ASSERT_EQ(image.result, ShootImageResult::Ok);
    const std::vector<std::uint8_t>& b = image.bytes;
    ASSERT_EQ(b.size(), sd::ImageLength(36));
    EXPECT_EQ(U16(b, 16), 24);
    EXPECT_EQ(U16(b, 18), 28) << "gun 0 has no events";
    EXPECT_EQ(U16(b, 20), 28 + 4 + 4 * 36);
    EXPECT_EQ(U16(b, 28), 36);
    for (std::size_t i = 32; i < 32 + 4 * 30; ++i)
        ASSERT_EQ(b[i], 0) << "gap byte " << i;
    EXPECT_EQ(b[32 + 4 * 30 + 2], 0x81) << "bullet 5's press follows the gaps";
}

TEST_F(ShootImageTest, ADamagedPatternIsRefusedNotPacked) {
    CopyFactory();
    std::ofstream(Gun(2)) << R"({"Events":[{"Action":"up","Button":300,"Delay":0,"Type":4}]})";
    const ShootImage image = MakeShootImage(m_dir.Path());
    EXPECT_EQ(image.result, ShootImageResult::BadPattern);
    EXPECT_EQ(image.gun, 2);
    EXPECT_TRUE(image.bytes.empty());
}

} // namespace
} // namespace kx::test
