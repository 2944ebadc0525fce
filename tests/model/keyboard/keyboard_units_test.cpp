// The keyboard's protocol-facing units without a device: maps, key table,
// record and event decoding.
#include "device/model/base/device_events.h"
#include "device/model/keyboard/key_maps.h"
#include "device/model/keyboard/key_table.h"
#include "device/model/keyboard/keyboard_record.h"

#include <gtest/gtest.h>

#include <vector>

namespace kx::model {
namespace {

// Lays the codes end to end as the device reports them, three bytes per slot, so slot n starts at
// byte 3n.
std::vector<std::uint8_t> Codes(std::initializer_list<KeyboardDefaultCode> codes) {
    std::vector<std::uint8_t> bytes;
    for (const auto& c : codes)
        bytes.insert(bytes.end(), c.begin(), c.end());
    return bytes;
}

const KeyboardDefaultCode kEsc = kKeyboardDefaultCodes[0];
const KeyboardDefaultCode kQ = kKeyboardDefaultCodes[43];
// Matches the default code of the positions in the table that have no key, such as 104 and 169
// below.
const KeyboardDefaultCode kEmpty = {0x20, 0, 0};

// Both input lists are indexed by slot, while the resulting maps are indexed by key position. A
// position gets the lowest slot holding its default code, then that slot's LED. Q sits in slots 1
// and 3, so it takes slot 1 and LED 3. Escape keeps slot 2 even though its LED index is refused.
TEST(KeyMaps, FirstMatchingSlotAndItsLed) {
    const auto defaults = Codes({kEmpty, kQ, kEsc, kQ, kEmpty});
    const std::vector<std::uint8_t> leds = {4, 3, 9, 1, 0};
    const KeyMaps maps = BuildKeyMaps(defaults, leds, 5);
    struct Case {
        int position;
        std::uint8_t slot, led;
    };
    const Case cases[] = {
        {0, 2, kNoLed}, // Escape: slot 2, whose LED index 9 is not below 5
        {43, 1, 3},     // Q twice on the device: the first slot
        {104, 0, 4},    // an empty position takes the first empty slot
        {169, 0, 4},
        {1, kNoSlot, kNoLed}, // F1 is not on this device
        {110, kNoSlot, kNoLed},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(maps.slotOf[c.position], c.slot) << "position " << c.position;
        EXPECT_EQ(maps.ledOf[c.position], c.led) << "position " << c.position;
    }
}

TEST(KeyMaps, UnusableDeviceDataGivesEmptyMaps) {
    const std::vector<std::uint8_t> defaults(3 * 171, 0x20), leds(171, 0);
    struct Case {
        int slots;
        std::size_t defaultBytes, ledBytes;
    };
    // In turn: 171 slots with data of matching size, no slots at all, 9 bytes of codes where 4
    // slots need 12, and 3 LED bytes for 4 slots. None may produce a partial map.
    for (const Case& c : {Case{171, 513, 171}, Case{0, 0, 0}, Case{4, 9, 4}, Case{4, 12, 3}}) {
        const KeyMaps maps = BuildKeyMaps(std::span(defaults).first(c.defaultBytes),
                                          std::span(leds).first(c.ledBytes), c.slots);
        EXPECT_EQ(maps.slotOf[104], kNoSlot) << c.slots << " slots";
        EXPECT_EQ(maps.ledOf[104], kNoLed);
    }
}

// Builds a key on its home position, with the factory code from the table and whatever current
// code the test assigns.
KeyListEntry Entry(int position, KeyCode current) {
    KeyListEntry e;
    e.position = e.defaultPosition = static_cast<std::uint16_t>(position);
    const auto& d = kKeyboardDefaultCodes[position];
    e.defaultCode = {d[0], d[1], d[2]};
    e.current = current;
    return e;
}

// One entry for each of 170 positions, in order, so that `keys[p]` is the key at position p.
// Current and default codes are equal until a test changes one.
std::vector<KeyListEntry> DefaultKeys() {
    std::vector<KeyListEntry> keys;
    for (int p = 0; p < 170; ++p) {
        const auto& d = kKeyboardDefaultCodes[p];
        keys.push_back(Entry(p, {d[0], d[1], d[2]}));
    }
    return keys;
}

// Positions 0..3 on slots 3..0, position 130 on slot 4 (a lamp position).
SlotTable Slots() {
    // Slots run against positions here, which makes numbering by position distinguishable from
    // numbering by slot. Positions not listed stay without a slot.
    SlotTable slots;
    slots.fill(kNoSlot);
    slots[0] = 3;
    slots[1] = 2;
    slots[2] = 1;
    slots[3] = 0;
    slots[130] = 4;
    return slots;
}

// In codes starting with 0x70 or 0x71 the second byte is an index into the program's macro list.
// The table sent to the device holds compact numbers instead, given out as macros first appear by
// position; the third byte passes through unchanged.
TEST(KeyTable, MacrosAreNumberedInPositionOrderAndUnknownOnesFallBack) {
    std::vector<KeyListEntry> keys = DefaultKeys();
    keys[0].current = {0x70, 4, 1};   // macro 4: the first used -> 0
    keys[1].current = {0x71, 1, 2};   // macro 1 -> 1
    keys[2].current = {0x70, 4, 3};   // macro 4 again -> 0
    keys[3].current = {0x70, 7, 0};   // not in a list of 5: its default
    keys[130].current = {0x70, 2, 0}; // a lamp position: never written or counted
    // The filler 0xEE shows which bytes were left as they came in.
    const std::vector<std::uint8_t> defaults(15, 0xEE);
    // The place in this list is the number on the device and the value is the macro's index in the
    // program: macro 4 becomes 0 and macro 1 becomes 1. Macro 7 is beyond the list, and macro 2
    // sits on a lamp position, so neither appears.
    EXPECT_EQ(UsedMacros(keys, Slots(), 5, 5), (std::vector<int>{4, 1}));
    const std::vector<std::uint8_t> table = AssembleKeyTable(defaults, Slots(), 5, keys, 5);
    const std::vector<std::uint8_t> expected = {
        0x20, 0x00, 0x3C, // slot 0: position 3 (F3) with its default
        0x70, 0x00, 0x03, // slot 1: position 2
        0x71, 0x01, 0x02, // slot 2: position 1
        0x70, 0x00, 0x01, // slot 3: position 0
        0xEE, 0xEE, 0xEE, // slot 4: untouched
    };
    EXPECT_EQ(table, expected);
}

// Macro 0 would be valid in a list of 3, so it is the slot limit alone that keeps position 0 out
// of both the table and the macro count. Positions 3 and 2 fill slots 0 and 1 with their defaults.
TEST(KeyTable, SlotsBeyondTheDeviceAreNeverWritten) {
    std::vector<KeyListEntry> keys = DefaultKeys();
    keys[0].current = {0x70, 0, 0};
    keys[1].current = {0x20, 0, 0x04};
    const std::vector<std::uint8_t> defaults(6, 0xEE);
    // Two slots: positions 0 and 1 sit on slots 3 and 2, outside.
    EXPECT_EQ(AssembleKeyTable(defaults, Slots(), 2, keys, 3),
              (std::vector<std::uint8_t>{0x20, 0x00, 0x3C, 0x20, 0x00, 0x3B}));
    EXPECT_TRUE(UsedMacros(keys, Slots(), 2, 3).empty());
}

// A macro index must be below the list size: with 3 macros, index 2 stays and index 3 returns to
// the key's default code.
TEST(KeyTable, MissingMacrosAreReset) {
    std::vector<KeyListEntry> keys = DefaultKeys();
    keys[5].current = {0x70, 2, 0};
    keys[6].current = {0x71, 3, 0};
    keys[7].current = {0x20, 0, 9}; // not a macro: left alone
    EXPECT_TRUE(ResetMissingMacros(keys, 3));
    EXPECT_EQ(keys[5].current, (KeyCode{0x70, 2, 0}));
    EXPECT_EQ(keys[6].current, keys[6].defaultCode);
    EXPECT_EQ(keys[7].current, (KeyCode{0x20, 0, 9}));
    // The result tells whether a key was changed, so a second pass over repaired keys gives false.
    EXPECT_FALSE(ResetMissingMacros(keys, 3));
}

// Matching is exact, with no rounding to the nearest option: 61 seconds does not become index 0
// but falls to 4, the same index as 0xFFFF, which stands for never.
TEST(KeyboardRecord, SleepSecondsToIndex) {
    const std::pair<std::uint16_t, std::uint16_t> cases[] = {
        {60, 0}, {180, 1}, {300, 2}, {1800, 3}, {0xFFFF, 4}, {0, 4}, {61, 4}};
    for (const auto& [seconds, index] : cases)
        EXPECT_EQ(SleepIndexFromSeconds(seconds), index) << seconds;
}

// What the program does not offer leaves the keyboard's own bytes: a sleep
// index outside 0..4, a report rate code outside 0..6.
TEST(KeyboardRecord, ValuesOutsideTheOptionsKeepTheKeyboardsBytes) {
    using namespace record;
    // The first three fields are the settings to write; the other four are the record bytes
    // expected afterwards.
    struct Case {
        std::uint16_t sleep, rate, rate24;
        std::uint8_t sleepLow, sleepHigh, rateByte, rate24Byte;
    };
    const Case cases[] = {
        {7, 9, 0xFFFF, 0x2c, 0x01, 0x03, 0x05}, // all kept as read
        {0, 2, 6, 0x3c, 0x00, 0x02, 0x06},      // all written
        {4, 7, 0, 0xFF, 0xFF, 0x03, 0x00},      // never; rate kept, 2.4 GHz written
    };
    const std::vector<LightModeEntry> modes = {{"a", true, 1}};
    for (const Case& c : cases) {
        KeyboardRecord rec{};
        rec[kSleepLow] = 0x2c; // 300 s as the keyboard had it
        // The low byte comes first: 0x01 * 256 + 0x2c = 300. In the same layout, index 0 writes 60
        // seconds as 0x3c, 0x00.
        rec[kSleepHigh] = 0x01;
        // The two rates start from different values, so a kept byte can be told from a written one
        // and a mix-up between the fields would show.
        rec[kPollingRate] = 3;
        rec[kPollingRate24G] = 5;
        KeyboardSystemSettings system;
        system.sleep = c.sleep;
        system.pollingRate = c.rate;
        system.pollingRate24G = c.rate24;
        WriteRecord(rec, 0, LightSetting{}, modes, system);
        EXPECT_EQ(rec[kSleepLow], c.sleepLow) << c.sleep;
        EXPECT_EQ(rec[kSleepHigh], c.sleepHigh) << c.sleep;
        EXPECT_EQ(rec[kPollingRate], c.rateByte) << c.rate;
        EXPECT_EQ(rec[kPollingRate24G], c.rate24Byte) << c.rate24;
    }
}

// Bytes that cannot mean a light value are treated as absent: the current one stays.
TEST(KeyboardRecord, OutOfRangeLightBytesKeepTheCurrentSetting) {
    using namespace record;
    // Each value here differs from what the valid bytes further down should give, so both keeping
    // and replacing are visible.
    LightSetting current;
    current.brightness = 3;
    current.speed = 1;
    current.direction = 1;
    current.multicolor = 0;
    KeyboardRecord rec{};
    rec[kBrightness] = 9;
    rec[kSpeed] = 0x20;
    rec[kDirection] = 0x14;
    rec[kMulticolor] = 7;
    const RecordReading bad = ReadRecord(rec, {}, current, {});
    EXPECT_EQ(bad.light.brightness, 3);
    EXPECT_EQ(bad.light.speed, 1);
    EXPECT_EQ(bad.light.direction, 1);
    EXPECT_EQ(bad.light.multicolor, 0);
    // The same four bytes, now within range, must all replace the current values.
    rec[kBrightness] = 4;
    rec[kSpeed] = 4;
    rec[kDirection] = 0;
    rec[kMulticolor] = 1;
    const RecordReading good = ReadRecord(rec, {}, current, {});
    EXPECT_EQ(good.light.brightness, 4);
    // Speed is not copied as it stands: byte 4 in the record reads as setting 0, whereas
    // brightness 4 stays 4.
    EXPECT_EQ(good.light.speed, 0);
    EXPECT_EQ(good.light.direction, 0);
    EXPECT_EQ(good.light.multicolor, 1);
}

// The high byte selects the kind. For key events the low byte is the slot, so 0x608 is the release
// of slot 8. In 0x11xx codes the low byte splits into mark and profile: 0x1123 gives mark 2 and
// profile 3. Refresh and reload are the single codes 0x401 and 0x402, and their neighbours 0x400
// and 0x403 are ignored. Fields that a kind does not use stay 0.
TEST(KeyboardEvents, DecodedByCode) {
    struct Case {
        std::uint16_t code;
        EventKind kind;
        int slot, profile, mark;
        bool marked;
    };
    const Case cases[] = {
        {0x401, EventKind::Refresh, 0, 0, 0, false},
        {0x402, EventKind::Reload, 0, 0, 0, false},
        {0x500, EventKind::KeyPress, 0, 0, 0, false},
        {0x5FF, EventKind::KeyPress, 255, 0, 0, false},
        {0x608, EventKind::KeyRelease, 8, 0, 0, false},
        {0x1003, EventKind::ProfileSwitch, 0, 3, 0, false},
        {0x1123, EventKind::ProfileSwitch, 0, 3, 2, true},
        {0x11F7, EventKind::ProfileSwitch, 0, 7, 15, true},
        {0x400, EventKind::Ignored, 0, 0, 0, false},
        {0x403, EventKind::Ignored, 0, 0, 0, false},
        {0x700, EventKind::Ignored, 0, 0, 0, false},
        {0x1200, EventKind::Ignored, 0, 0, 0, false},
        {0x0000, EventKind::Ignored, 0, 0, 0, false},
    };
    for (const Case& c : cases) {
        const DeviceEvent e = DecodeKeyboardEvent(c.code);
        // Each expectation has its own message stream, so `std::hex` is repeated to print the code
        // as the table writes it.
        EXPECT_EQ(e.kind, c.kind) << std::hex << c.code;
        EXPECT_EQ(e.slot, c.slot) << std::hex << c.code;
        EXPECT_EQ(e.profile, c.profile) << std::hex << c.code;
        EXPECT_EQ(e.mark, c.mark) << std::hex << c.code;
        EXPECT_EQ(e.marked, c.marked) << std::hex << c.code;
    }
}

} // namespace
} // namespace kx::model
