/*
 * Pins down the device tables and the code that reads them, from a path string to a claimed entry.
 * Ids are parsed out of paths, looked up as rows of SupportedDevices, and matched by
 * KnownDeviceList, which binds a path to an entry. The last test compares the same table with the
 * udev rule files, so a change of products must be made in both.
 */
#include "device/access/known_device_list.h"

#include <gtest/gtest.h>

#include <fstream>
#include <regex>
#include <set>

namespace kx {
namespace {

// Letter case in the tags does not matter, and digits are read up to the first non-hex character:
// col0a gives 10, and mi_03#7 gives 3 because the # ends the number.
TEST(DevicePath, TagsParseAsHexAndMissingTagsGiveZero) {
    struct Case {
        const char* path;
        uint16_t vid, pid, mi, col;
    };
    const Case cases[] = {
        {"/bus/hid#vid_320f&pid_5055&mi_01&col04#1", 0x320F, 0x5055, 1, 4},
        {"\\\\?\\HID#VID_0C76&PID_1630&MI_03#7&2a&0&0000#{4d1e55b2}", 0x0C76, 0x1630, 3, 0},
        {"/dev/hidraw3#vid_320f&pid_1004&mi_01&col0a", 0x320F, 0x1004, 1, 10},
        {"/dev/hidraw0", 0, 0, 0, 0},
        {"hid#vid_1234567&pid_zz", 0x4567, 0, 0, 0}, // low 16 bits; no digits reads 0
    };
    for (const Case& c : cases) {
        EXPECT_EQ(VendorIdFromPath(c.path), c.vid) << c.path;
        EXPECT_EQ(ProductIdFromPath(c.path), c.pid) << c.path;
        EXPECT_EQ(InterfaceFromPath(c.path), c.mi) << c.path;
        EXPECT_EQ(CollectionFromPath(c.path), c.col) << c.path;
    }
}

TEST(DeviceIdentity, EqualityIgnoresUseAndPartnerAndPath) {
    DeviceIdentity a = SupportedDevices()[0];
    DeviceIdentity b = a;
    b.inUse = 1;
    b.hasPartner = 0;
    b.partner = 7;
    b.path = "/x";
    EXPECT_TRUE(a == b);
    // Row 0 must not already have usage 0x93, or the two would still be equal.
    b.usage = 0x93;
    EXPECT_FALSE(a == b);
}

TEST(SupportedDevices, PartnersPointAtEachOtherAndLookupsFindRows) {
    const auto& table = SupportedDevices();
    for (int i = 0; i < kSupportedDeviceCount; ++i) {
        const DeviceIdentity& r = table[i];
        // The partner value is a row index, read only when hasPartner is set. The link must lead
        // back: if row 2 names row 5, row 5 must name row 2.
        if (r.hasPartner) {
            EXPECT_EQ(table[r.partner].partner, i) << i;
            EXPECT_EQ(table[r.partner].collection, r.collection) << i;
        }
        // This also proves the four key fields unique together: if two rows shared them all, the
        // lookup would fail for one of the two.
        EXPECT_EQ(SupportedRowOf(r.vendorId, r.productId, r.deviceType, r.role), i);
    }
    EXPECT_EQ(SupportedRowOf(0x320F, 0x5055, kTypeKeyboard, 0x01), -1);
    EXPECT_EQ(PageIndexOf(0x320F, 0x5055, kTypeKeyboard, 0), kPageKeyboard);
    EXPECT_EQ(PageIndexOf(0x0C76, 0x1630, kTypeHeadset, 0), kPageHeadset);
    EXPECT_EQ(PageIndexOf(0x320F, 0x5088, kTypeKeyboardReceiver, 0), -1)
        << "receivers go through their wired partner";
    EXPECT_STREQ(DevicePages()[kPageMousePad].family, "MousePad");
    EXPECT_EQ(DeviceLayouts()[kPageKeyboard].keyCount, 170);
    EXPECT_STREQ(DeviceInfos()[kProgramInfoRow].shortName, "AP");
}

// Leaves deviceType and role at their defaults, since Claim is what fills them in.
DeviceIdentity Candidate(uint16_t pid, uint16_t mi, uint16_t col, uint16_t page, uint16_t usage,
                         const std::string& path) {
    DeviceIdentity c;
    c.vendorId = 0x320F;
    c.productId = pid;
    c.interfaceNo = mi;
    c.collection = col;
    c.usagePage = page;
    c.usage = usage;
    c.path = path;
    return c;
}

TEST(KnownDeviceList, ClaimCompletesTypeAndRoleAndBindsTheFirstFreeEntry) {
    KnownDeviceList list;
    EXPECT_TRUE(list.HasFreeEntry());
    DeviceIdentity c = Candidate(0x5088, 1, 3, 0x0C, 1, "/p/rx3");
    EXPECT_TRUE(list.PreMatch(c));
    // Claim writes the type and role into c itself, so the later PreMatch calls see the completed
    // candidate.
    auto index = list.Claim(c);
    ASSERT_TRUE(index);
    // The number depends on the order of entries in a fresh list, so reordering them changes it.
    EXPECT_EQ(*index, 3);
    EXPECT_EQ(c.deviceType, kTypeKeyboardReceiver);
    EXPECT_EQ(c.role, kRoleSecondary);
    EXPECT_EQ(list.Entry(3).path, "/p/rx3");
    EXPECT_FALSE(list.PreMatch(c)) << "no free entry left for it";
    EXPECT_FALSE(list.Claim(c));
    list.Free(3);
    EXPECT_TRUE(list.Entry(3).IsFree());
    EXPECT_TRUE(list.PreMatch(c));
}

TEST(KnownDeviceList, MismatchesAreRefused) {
    KnownDeviceList list;
    struct Case {
        DeviceIdentity c;
        bool preMatch;
    };
    // The last case separates the two steps: PreMatch accepts it without judging the usage, and
    // Claim then refuses it.
    const Case cases[] = {
        {Candidate(0x5055, 1, 5, 0xFF1C, 0x92, "/a"), false}, // no such collection
        {Candidate(0x5055, 0, 4, 0xFF1C, 0x92, "/b"), false}, // wrong interface
        {Candidate(0x9999, 1, 4, 0xFF1C, 0x92, "/c"), false}, // unknown product
        {Candidate(0x5055, 1, 4, 0x0001, 0x06, "/d"), true},  // right slot, wrong usage
    };
    // Iterates by copy because Claim needs a candidate it can write to, and the cases are const.
    for (Case c : cases) {
        EXPECT_EQ(list.PreMatch(c.c), c.preMatch) << c.c.path;
        EXPECT_FALSE(list.Claim(c.c)) << c.c.path;
    }
    EXPECT_TRUE(list.ClaimedIndexes().empty());
}

// Each udev rule grants access to exactly the products the program drives,
// and only to its kind of node: the hidraw nodes, or (the optional rule) the
// input event nodes.
TEST(UdevRule, ListsExactlyTheSupportedProducts) {
    const std::pair<const char*, const char*> rules[] = {
        {"60-kestrelix.rules", R"(KERNEL=="hidraw*", SUBSYSTEM=="hidraw", )"},
        {"61-kestrelix-input.rules", R"(KERNEL=="event*", SUBSYSTEM=="input", )"}};
    std::set<std::pair<int, int>> products;
    for (const DeviceIdentity& r : SupportedDevices())
        products.emplace(r.vendorId, r.productId);
    for (auto [file, nodes] : rules) {
        std::ifstream in(std::string(KX_SOURCE_DIR) + "/data/udev/" + file);
        ASSERT_TRUE(in) << file;
        std::set<std::pair<int, int>> ruled;
        // Ids must be four lowercase hex digits and the uaccess tag must end the line, so 320F in
        // capitals would not match.
        const std::regex rule(
            R"re(ATTRS\{idVendor\}=="([0-9a-f]{4})", ATTRS\{idProduct\}=="([0-9a-f]{4})", TAG\+="uaccess"$)re");
        for (std::string line; std::getline(in, line);) {
            if (line.empty() || line[0] == '#')
                continue;
            EXPECT_EQ(line.find("MODE"), std::string::npos) << "no mode-based access: " << line;
            EXPECT_EQ(line.rfind(nodes, 0), 0u) << file << ": " << line;
            std::smatch m;
            ASSERT_TRUE(std::regex_search(line, m, rule)) << line;
            ruled.emplace(std::stoi(m[1], nullptr, 16), std::stoi(m[2], nullptr, 16));
        }
        // Fails both ways: for a product without a rule and for a rule whose product is not in the
        // table.
        EXPECT_EQ(ruled, products) << file;
    }
}

} // namespace
} // namespace kx
