// The protocol's packets against byte tables written from the SDK's published
// layouts and from what its client libraries send.
#include "sdk/sdk_controller.h"
#include "sdk/sdk_protocol.h"

#include <gtest/gtest.h>

#include <vector>

namespace kx::sdk {
namespace {

using Bytes = std::vector<std::uint8_t>;

// Feeds hand-written packet bodies to the readers and compares a fixed controller's encoding with
// whole byte tables, with no socket involved. Integers are little-endian, so 0x1A, 0x04, 0, 0 is
// 1050. An update body that is cut short or counts more than it holds must give no value rather
// than a partial one. ModeBody and Tiny supply shared inputs, and the expected sizes are worked
// out from their exact contents, so a change to either means recounting the bytes.
TEST(SdkHeader, ReadsTheFourFieldsAndRefusesWhatIsNoPacketOfTheProtocol) {
    struct Case {
        const char* what;
        // Always a whole header, so a refusal can come only from its contents. The size limit is
        // inclusive: 0, 0, 1, 0 is 65536 and passes, 1, 0, 1, 0 is 65537 and does not.
        std::array<std::uint8_t, kHeaderSize> bytes;
        std::optional<Header> expected;
    };
    const Case cases[] = {
        {"update LEDs of device 2, 10 bytes",
         {'O', 'R', 'G', 'B', 2, 0, 0, 0, 0x1A, 0x04, 0, 0, 10, 0, 0, 0},
         Header{2, 1050, 10}},
        {"largest body",
         {'O', 'R', 'G', 'B', 0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 1, 0},
         Header{0, 1, 65536}},
        {"body past the limit",
         {'O', 'R', 'G', 'B', 0, 0, 0, 0, 1, 0, 0, 0, 1, 0, 1, 0},
         std::nullopt},
        {"huge body",
         {'O', 'R', 'G', 'B', 0, 0, 0, 0, 1, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF},
         std::nullopt},
        {"bad magic", {'O', 'R', 'G', 'C', 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}, std::nullopt},
    };
    for (const Case& c : cases) {
        const auto h = ReadHeader(c.bytes);
        // Stops the test on a mismatch, since the comparisons below dereference the expected
        // header whenever one was read.
        ASSERT_EQ(h.has_value(), c.expected.has_value()) << c.what;
        if (h) {
            EXPECT_EQ(h->device, c.expected->device) << c.what;
            EXPECT_EQ(h->id, c.expected->id) << c.what;
            EXPECT_EQ(h->size, c.expected->size) << c.what;
            // Writing the parsed header back must give the same 16 bytes, which ties the writer to
            // the reader's field order.
            EXPECT_EQ(WriteHeader(*h), c.bytes) << c.what;
        }
    }
}

TEST(SdkHeader, KnowsThePacketsAClientSends) {
    for (std::uint32_t id :
         {0u, 1u, 40u, 50u, 150u, 200u, 1000u, 1050u, 1051u, 1052u, 1100u, 1101u, 1102u})
        EXPECT_TRUE(IsClientPacket(id)) << id;
    // Sent by servers only, or by no one at this version.
    for (std::uint32_t id : {100u, 2u, 10u, 51u, 1001u, 1150u, 0xFFFFFFFFu})
        EXPECT_FALSE(IsClientPacket(id)) << id;
}

// After a 4-byte size come a 2-byte count and 4 bytes a colour. Two colours take 2 + 8 = 10 bytes,
// or 14 with the size field itself, and both numbers are accepted for the same body. A size of 15
// claims a byte that is not there; a count of 3 needs 12 colour bytes where 8 remain.
TEST(SdkRequests, LedUpdatesTakeEitherSizeFormAndNoCountPastThePacket) {
    struct Case {
        const char* what;
        Bytes body;
        // An empty list differs from nullopt: a count of 0 is a valid update with no colours, not
        // a refusal.
        std::optional<std::vector<Rgb>> colours;
    };
    const Case cases[] = {
        // openrgb-sdk: the size counts what follows it.
        {"size without itself",
         {10, 0, 0, 0, 2, 0, 1, 2, 3, 0, 4, 5, 6, 0},
         std::vector<Rgb>{{1, 2, 3}, {4, 5, 6}}},
        {"size with itself",
         {14, 0, 0, 0, 2, 0, 1, 2, 3, 0, 4, 5, 6, 0},
         std::vector<Rgb>{{1, 2, 3}, {4, 5, 6}}},
        {"no colours", {6, 0, 0, 0, 0, 0}, std::vector<Rgb>{}},
        {"size past the packet", {15, 0, 0, 0, 2, 0, 1, 2, 3, 0, 4, 5, 6, 0}, std::nullopt},
        {"count past the packet", {10, 0, 0, 0, 3, 0, 1, 2, 3, 0, 4, 5, 6, 0}, std::nullopt},
        {"huge count", {6, 0, 0, 0, 0xFF, 0xFF}, std::nullopt},
        {"cut in the count", {4, 0, 0, 0, 1}, std::nullopt},
        {"empty", {}, std::nullopt},
    };
    for (const Case& c : cases) {
        const auto leds = ReadUpdateLeds(c.body);
        ASSERT_EQ(leds.has_value(), c.colours.has_value()) << c.what;
        if (leds) {
            EXPECT_EQ(leds->colours, *c.colours) << c.what;
        }
    }
}

// The zone form puts a 4-byte zone index between size and count, so one colour gives 4 + 2 + 4 =
// 10. The single-LED form has neither size nor count, just an index and a colour.
TEST(SdkRequests, ZoneAndSingleLedUpdates) {
    const auto zone = ReadUpdateZoneLeds(Bytes{10, 0, 0, 0, 1, 0, 0, 0, 1, 0, 9, 8, 7, 0});
    ASSERT_TRUE(zone);
    EXPECT_EQ(zone->zone, 1u);
    EXPECT_EQ(zone->colours, (std::vector<Rgb>{{9, 8, 7}}));
    // A count of 2 needs 8 colour bytes and 4 are left; the next body ends inside the zone index.
    EXPECT_FALSE(ReadUpdateZoneLeds(Bytes{10, 0, 0, 0, 1, 0, 0, 0, 2, 0, 9, 8, 7, 0}));
    EXPECT_FALSE(ReadUpdateZoneLeds(Bytes{4, 0, 0, 0, 1, 0}));

    const auto led = ReadUpdateSingleLed(Bytes{5, 0, 0, 0, 10, 20, 30, 0});
    ASSERT_TRUE(led);
    EXPECT_EQ(led->led, 5u);
    EXPECT_EQ(led->colour, (Rgb{10, 20, 30}));
    EXPECT_FALSE(ReadUpdateSingleLed(Bytes{5, 0, 0, 0, 10, 20, 30}));
}

// A mode "Wave" (value 1) as openrgb-sdk packs it for protocol 3 and for 2.
Bytes ModeBody(bool brightness) {
    // Mode index 2, the name's length with its closing zero, the name, value 1, flags 0x51 and the
    // speed range 0 to 4: 27 bytes.
    Bytes b = {2, 0,    0, 0, 5, 0, 'W', 'a', 'v', 'e', 0, 1, 0, 0,
               0, 0x51, 0, 0, 0, 0, 0,   0,   0,   4,   0, 0, 0};
    // The brightness range, 0 to 4, sits between the speed range and the colour range, and the
    // brightness itself follows the speed: 12 bytes that version 2 lacks.
    if (brightness)
        b.insert(b.end(), {0, 0, 0, 0, 4, 0, 0, 0});
    b.insert(b.end(), {1, 0, 0, 0, 1, 0, 0, 0, 3, 0, 0, 0});
    if (brightness)
        b.insert(b.end(), {2, 0, 0, 0});
    b.insert(b.end(), {1, 0, 0, 0, 2, 0, 0, 0, 1, 0, 0xFF, 0x80, 0, 0});
    // The size leaves itself out: 65 with brightness, 53 without. One byte holds it only while the
    // body stays under 256 bytes.
    const auto size = static_cast<std::uint8_t>(b.size());
    b.insert(b.begin(), {size, 0, 0, 0});
    return b;
}

// The body does not say which version packed it. A version 2 body read as version 3 has its colour
// range taken for the brightness range, and the data runs out two bytes into the direction.
TEST(SdkRequests, ModeChangesAreReadAsTheNegotiatedVersionLaysThemOut) {
    ModeData wave;
    wave.name = "Wave";
    wave.value = 1;
    wave.flags = 0x51;
    wave.speedMax = 4;
    wave.coloursMin = wave.coloursMax = 1;
    wave.speed = 3;
    wave.direction = 1;
    wave.colourMode = 2;
    wave.colours = {{0xFF, 0x80, 0}};
    // Copied from wave so that the two differ in brightness alone; the version 2 result must keep
    // ModeData's defaults there.
    ModeData bright = wave;
    bright.brightnessMax = 4;
    bright.brightness = 2;

    const auto v3 = ReadUpdateMode(ModeBody(true), 3);
    ASSERT_TRUE(v3);
    EXPECT_EQ(v3->index, 2u);
    EXPECT_EQ(v3->mode, bright);
    const auto v2 = ReadUpdateMode(ModeBody(false), 2);
    ASSERT_TRUE(v2);
    EXPECT_EQ(v2->mode, wave);
    // Read with the wrong version, the colours no longer fit the packet.
    EXPECT_FALSE(ReadUpdateMode(ModeBody(false), 3));
    // Byte 8 is the low byte of the name's length, after 4 bytes of size and 4 of index; 255
    // reaches past the 69-byte body.
    Bytes longName = ModeBody(true);
    longName[8] = 0xFF; // the name's length past the packet
    EXPECT_FALSE(ReadUpdateMode(longName, 3));
}

TEST(SdkRequests, VersionsAndTheClientName) {
    EXPECT_EQ(ReadVersionRequest(Bytes{4, 0, 0, 0}), 4u);
    EXPECT_FALSE(ReadVersionRequest(Bytes{4, 0, 0}));
    // An empty body is a valid request and means version 0, while one cut inside the number is
    // refused.
    EXPECT_EQ(ReadControllerDataRequest(Bytes{}), 0u);
    EXPECT_EQ(ReadControllerDataRequest(Bytes{3, 0, 0, 0}), 3u);
    EXPECT_FALSE(ReadControllerDataRequest(Bytes{3, 0}));
    // The closing zero is optional and does not become part of the name.
    EXPECT_EQ(ReadClientName(Bytes{'a', 'b', 0}), "ab");
    EXPECT_EQ(ReadClientName(Bytes{'a', 'b'}), "ab");
}

// Each string is a different letter, so two swapped fields show up in the bytes.
Controller Tiny() {
    Controller c;
    c.type = DeviceType::Keyboard;
    c.name = "K";
    c.vendor = "V";
    c.description = "D";
    c.version = "1";
    c.serial = "S";
    c.location = "L";
    ModeData direct;
    direct.name = "Direct";
    direct.flags = modeflag::kPerLedColour;
    direct.colourMode = static_cast<std::uint32_t>(ColourMode::PerLed);
    c.modes = {direct};
    // One row of two cells: LED 0, then a cell without an LED, which is sent as four 0xFF bytes.
    c.zones = {{"Z", ZoneType::Matrix, 1, 1, 2, {0, kNoLed}}};
    c.leds = {{"A", 0}};
    c.colours = {{1, 2, 3}};
    return c;
}

TEST(SdkController, DataBlockForTheOldestAndTheNewestVersion) {
    // The leading size counts itself: the table is 137 bytes long. The matrix length of 16 is
    // height and width, 8 bytes, plus two 4-byte cells.
    const Bytes
        v0 = {137,  0,    0,    0,    5,    0,   0,   0, // size, keyboard
              2,    0,    'K',  0,    2,    0,   'D', 0,   2, 0, '1', 0, 2,
              0,    'S',  0,    2,    0,    'L', 0, // strings
              1,    0,    0,    0,    0,    0,      // one mode, the first active
              7,    0,    'D',  'i',  'r',  'e', 'c', 't', 0, 0, 0,   0, 0, // name, value
              0x20, 0,    0,    0,    0,    0,   0,   0,   0, 0, 0,   0,    // flags, speed range
              0,    0,    0,    0,    0,    0,   0,   0,   0, 0, 0,   0,    // colour range, speed
              0,    0,    0,    0,    1,    0,   0,   0,   0, 0, // direction, per LED, no colours
              1,    0,    2,    0,    'Z',  0,   2,   0,   0, 0, // one matrix zone
              1,    0,    0,    0,    1,    0,   0,   0,   1, 0, 0,   0, // one LED
              16,   0,    1,    0,    0,    0,   2,   0,   0, 0, 0,   0, 0,
              0,    0xFF, 0xFF, 0xFF, 0xFF,                      // 1 x 2 map
              1,    0,    2,    0,    'A',  0,   0,   0,   0, 0, // LED "A"
              1,    0,    1,    2,    3,    0};                  // its colour
    EXPECT_EQ(EncodeController(Tiny(), 0), v0);

    // 18 bytes more than version 0: 4 for the vendor, 8 for the brightness range, 4 for the
    // brightness and 2 for the segment count.
    const Bytes v4 = {155, 0, 0, 0, 5, 0, 0, 0, 2, 0, 'K', 0, 2, 0, 'V',
                      0, // the vendor from version 1
                      2, 0, 'D', 0, 2, 0, '1', 0, 2, 0, 'S', 0, 2, 0, 'L', 0, 1, 0, 0, 0, 0, 0, 7,
                      0, 'D', 'i', 'r', 'e', 'c', 't', 0, 0, 0, 0, 0, 0x20, 0, 0, 0, 0, 0, 0, 0, 0,
                      0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,                // brightness
                                                                      // range from
                                                                      // version 3
                      0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, // brightness from version 3
                      0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 1, 0, 2, 0, 'Z', 0, 2, 0, 0, 0, 1, 0, 0, 0, 1,
                      0, 0, 0, 1, 0, 0, 0, 16, 0, 1, 0, 0, 0, 2, 0, 0, 0, 0, 0, 0, 0, 0xFF, 0xFF,
                      0xFF, 0xFF, 0, 0, // no segments from version 4
                      1, 0, 2, 0, 'A', 0, 0, 0, 0, 0, 1, 0, 1, 2, 3, 0};
    EXPECT_EQ(EncodeController(Tiny(), 4), v4);
    // The sizes pin where additions start: version 1 has gained just the 4 vendor bytes, and
    // version 3 lacks just the 2-byte segment count.
    EXPECT_EQ(EncodeController(Tiny(), 1).size(), v0.size() + 4);
    EXPECT_EQ(EncodeController(Tiny(), 3).size(), v4.size() - 2);
}

// Of the matrix's 18 bytes the 2-byte length stays; height, width and both cells go, 16 in all.
// With width 3 and two cells sent, a client going by the width would take the LED count and name
// length for the third cell.
TEST(SdkController, AMatrixThatDoesNotMatchItsSizeIsLeftOut) {
    Controller c = Tiny();
    c.zones[0].width = 3; // 1 x 3 cells announced, 2 given
    const Bytes block = EncodeController(c, 0);
    EXPECT_EQ(block.size(), EncodeController(Tiny(), 0).size() - 16);
}

} // namespace
} // namespace kx::sdk
