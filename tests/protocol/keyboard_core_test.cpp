// The emulated keyboard's memory and answers, driven by raw request frames.
#include "device/model/keyboard/keyboard_default_codes.h"
#include "device/protocol/protocol_defs.h"
#include "firmware/keyboard/keyboard_core.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <numeric>

namespace kx::emu {
namespace {

using namespace proto;

// Drives a KeyboardCore directly, with no bus or transport between: Request builds a checksummed
// frame, Ask hands it to Handle and returns the reply, and the tests compare status and payload
// with the core's own memory areas. ReadAll joins such reads into a whole area, and Snapshot
// copies the areas so that refused requests can be shown to change nothing. Each test makes its
// own core, so no state passes between tests, but the steps and table rows inside one test share
// it.
Frame Request(uint8_t command, uint8_t length, uint16_t offset,
              const std::vector<uint8_t>& payload = {}) {
    Frame f{};
    f[kOffReportId] = kReportId;
    f[kOffCommand] = command;
    f[kOffLength] = length;
    SetFrameOffset(f.data(), offset);
    // The copy has no bound of its own, so a payload must fit in the frame behind kOffPayload; the
    // tests pass at most 56 bytes.
    std::copy(payload.begin(), payload.end(), f.begin() + kOffPayload);
    // The checksum goes in last, once the other fields are final; a test that alters the frame
    // afterwards keeps the old sum.
    StoreChecksum(f.data());
    return f;
}

Frame Ask(KeyboardCore& core, const Frame& request, Link link = Link::Wired) {
    auto reply = core.Handle(request.data(), request.size(), link);
    // An ASSERT cannot stand in a function that returns a value. Without a reply the test is
    // marked failed and goes on with a zero-filled frame.
    EXPECT_TRUE(reply.has_value());
    return reply.value_or(Frame{});
}

// Reads a whole area through the protocol, in wired-size chunks.
std::vector<uint8_t> ReadAll(KeyboardCore& core, uint8_t command, size_t total) {
    std::vector<uint8_t> out;
    for (size_t pos = 0; pos < total; pos += kChunkWired) {
        // The last chunk is cut to what is left, because the core refuses a read that passes the
        // end of its area. With 56-byte chunks, 378 bytes take six full reads and one of 42.
        const auto len = static_cast<uint8_t>(std::min<size_t>(kChunkWired, total - pos));
        const Frame reply = Ask(core, Request(command, len, static_cast<uint16_t>(pos)));
        EXPECT_EQ(reply[kOffStatus], kStatusOk);
        out.insert(out.end(), reply.begin() + kOffPayload, reply.begin() + kOffPayload + len);
    }
    return out;
}

std::vector<std::vector<uint8_t>> Snapshot(const KeyboardCore& core) {
    std::vector<std::vector<uint8_t>> all;
    for (MemoryArea a : {MemoryArea::Info, MemoryArea::KeyDefaults, MemoryArea::KeyMap,
                         MemoryArea::LedIndexes, MemoryArea::Profile, MemoryArea::Frame,
                         MemoryArea::Macro, MemoryArea::Shoot, MemoryArea::Power})
        all.push_back(core.Area(a));
    // Colours are held per group, so each group is copied separately and a write that strays into
    // a neighbouring group shows up.
    for (int g = 0; g < kColorGroups; ++g)
        all.push_back(core.Area(MemoryArea::Colors, g));
    return all;
}

TEST(KeyboardCore, RepliesEchoTheHeaderWithAValidChecksum) {
    KeyboardCore core;
    const Frame reply = Ask(core, Request(kCmdReadDeviceInfo, 10, 24));
    EXPECT_EQ(reply[kOffReportId], kReportId);
    EXPECT_EQ(reply[kOffCommand], kCmdReadDeviceInfo);
    EXPECT_EQ(reply[kOffLength], 10);
    EXPECT_EQ(FrameOffset(reply.data()), 24);
    EXPECT_EQ(reply[kOffStatus], kStatusOk);
    EXPECT_TRUE(ChecksumMatches(reply.data()));
    EXPECT_TRUE(std::equal(reply.begin() + kOffPayload, reply.begin() + kOffPayload + 10,
                           core.Area(MemoryArea::Info).begin() + 24));

    Frame other = Request(kCmdReadDeviceInfo, 10, 0);
    // The report ID is changed after the checksum was stored. A foreign ID must get no reply at
    // all, whereas a bad checksum is answered with kStatusFailed.
    other[kOffReportId] = 0x03;
    EXPECT_FALSE(core.Handle(other.data(), other.size(), Link::Wired).has_value());
}

TEST(KeyboardCore, InformationBlockDescribesAFullSizeKeyboard) {
    KeyboardCore core;
    const std::vector<uint8_t> info = ReadAll(core, kCmdReadDeviceInfo, kInfoSize);
    const int n = info[kInfoKeyCount];
    EXPECT_GE(n, 104);
    EXPECT_LE(n, 126);
    // Key codes take three bytes each, so the highest count accepted above, 126, needs 378 bytes,
    // and these must fit in one block.
    EXPECT_LE(n * 3, kMaxBlockSize);
    EXPECT_EQ(n, core.KeyCount());
    EXPECT_EQ(info[kInfoLinkState], 0) << "a fresh keyboard waits for the program to mark it";
    EXPECT_EQ(core.Area(MemoryArea::Macro).size(), info[kInfoMacroUnits] * kMacroUnitBytes);
    // Bytes the program must carry back unchanged are not all zero.
    EXPECT_TRUE(std::any_of(info.begin() + 16, info.end(), [](uint8_t b) { return b != 0; }));
}

TEST(KeyboardCore, KeyDefaultsUseTheFamilyCodesInTheDevicesOwnOrder) {
    KeyboardCore core;
    const size_t n = core.KeyCount();
    const std::vector<uint8_t> codes = ReadAll(core, kCmdReadKeyDefaults, n * 3);
    const KeyboardDefaultCode empty{0x20, 0x00, 0x00};
    std::vector<int> positions; // program position of each keyed slot, in slot order
    for (size_t slot = 0; slot < n; ++slot) {
        const KeyboardDefaultCode code{codes[3 * slot], codes[3 * slot + 1], codes[3 * slot + 2]};
        if (code == empty)
            continue;
        const auto& table = kKeyboardDefaultCodes;
        const long matches = std::count(table.begin(), table.end(), code);
        // Exactly one match means that the code is known and also unambiguous, so the find below
        // gives the only possible position. Empty slots were skipped first, as many slots may
        // share that code.
        ASSERT_EQ(matches, 1) << "slot " << slot << " has a code no single position has";
        positions.push_back(
            static_cast<int>(std::find(table.begin(), table.end(), code) - table.begin()));
    }
    std::vector<int> sorted = positions;
    std::sort(sorted.begin(), sorted.end());
    // Sorting brings equal positions together, so one look at neighbours finds a key that sits in
    // two slots.
    EXPECT_EQ(std::adjacent_find(sorted.begin(), sorted.end()), sorted.end()) << "a key twice";
    EXPECT_GE(positions.size(), 104u) << "a full-size board";
    EXPECT_NE(positions, sorted) << "slot order must not be the program's position order";
    EXPECT_LT(positions.size(), n) << "the matrix has unused cells with the empty code";
}

TEST(KeyboardCore, LedIndexesArePermutationOfTheKeySlots) {
    KeyboardCore core;
    const size_t n = core.KeyCount();
    std::vector<uint8_t> leds = ReadAll(core, kCmdReadLedIndexes, n);
    std::vector<uint8_t> identity(n);
    std::iota(identity.begin(), identity.end(), 0);
    // This must run before the sort below, which destroys the device's order. Once sorted,
    // equality with 0 to n-1 proves that each index occurs exactly once.
    EXPECT_NE(leds, identity);
    std::sort(leds.begin(), leds.end());
    EXPECT_EQ(leds, identity);
}

TEST(KeyboardCore, ChunksOutsideTheirAreaAreRefusedAndChangeNothing) {
    KeyboardCore core;
    const uint16_t keys = static_cast<uint16_t>(core.KeyCount() * 3);
    const uint16_t macro = static_cast<uint16_t>(kMacroUnits * kMacroUnitBytes);
    struct Case {
        const char* what;
        uint8_t command;
        uint16_t offset;
        uint8_t length;
    };
    // Most rows miss by a single byte, to pin the exact limit: the key map row starts at keys - 10
    // and asks for 11, ending at keys + 1. For colours the offset also carries the group, 512
    // apart, so 512 + keys - 1 is the last byte of group 1 and two bytes overrun it.
    const Case cases[] = {
        {"key map past N*3", kCmdWriteKeyMap, static_cast<uint16_t>(keys - 10), 11},
        {"key map page 1", kCmdWriteKeyMap, 512, 3},
        {"key defaults past N*3", kCmdReadKeyDefaults, static_cast<uint16_t>(keys - 2), 3},
        {"LED indexes past N", kCmdReadLedIndexes, static_cast<uint16_t>(keys / 3), 1},
        {"colour group past N*3", kCmdWriteCustomColors, static_cast<uint16_t>(512 + keys - 1), 2},
        {"colour group 8", kCmdWriteCustomColors, 8 * 512, 3},
        {"colour read group 8", kCmdReadCustomColors, 8 * 512, 3},
        {"macro past its size", kCmdWriteMacroData, static_cast<uint16_t>(macro - 4), 5},
        {"profile area end", kCmdWriteProfileData, kKeyboardProfiles * 64 - 1, 2},
        {"information block end", kCmdReadDeviceInfo, 30, 5},
        {"information block write", kCmdWriteDeviceInfo, 1, 34},
        {"power block end", kCmdReadPowerStatus, 4, 3},
        {"live frame end", kCmdStreamLiveColors, kLiveFrameSize - 1, 2},
        {"shoot memory end", kCmdWriteShootData, kShootMemorySize - 1, 2},
        {"more than a frame holds", kCmdWriteMacroData, 0, 57},
    };
    const auto before = Snapshot(core);
    // The filler makes even a partly applied write visible in the snapshot. It stays at 56 bytes
    // for the 57-byte row too, where only the length field claims more.
    std::vector<uint8_t> junk(56, 0xEE);
    for (const Case& c : cases) {
        const Frame reply = Ask(core, Request(c.command, c.length, c.offset, junk));
        EXPECT_EQ(reply[kOffStatus], kStatusRejected) << c.what;
    }
    EXPECT_EQ(Snapshot(core), before);
}

TEST(KeyboardCore, WritesLandWhereAddressedAndOnlyTheirLength) {
    KeyboardCore core;
    struct Case {
        const char* what;
        uint8_t command;
        uint16_t offset;
        MemoryArea area;
        int group;
        size_t at; // inside the area
    };
    // The last column is the offset inside the area: 3 * 512 + 30 becomes byte 30 of colour group
    // 3, while profile offset 2 * 64 + 1 stays 129 because that area is not split.
    const Case cases[] = {
        {"key map", kCmdWriteKeyMap, 57, MemoryArea::KeyMap, 0, 57},
        {"colour group 3", kCmdWriteCustomColors, 3 * 512 + 30, MemoryArea::Colors, 3, 30},
        {"profile record 2", kCmdWriteProfileData, 2 * 64 + 1, MemoryArea::Profile, 0, 129},
        {"live frame", kCmdStreamLiveColors, 480, MemoryArea::Frame, 0, 480},
        {"macro memory", kCmdWriteMacroData, 2040, MemoryArea::Macro, 0, 2040},
        {"shoot memory", kCmdWriteShootData, 112, MemoryArea::Shoot, 0, 112},
        {"information block", kCmdWriteDeviceInfo, 0, MemoryArea::Info, 0, 0},
    };
    // The frame carries 56 distinct bytes, 0x80 to 0xB7, but its length says 8, so a core that
    // copied the whole payload would leave 0x88 and later bytes behind the expected ones.
    std::vector<uint8_t> payload(56);
    std::iota(payload.begin(), payload.end(), 0x80);
    for (const Case& c : cases) {
        const std::vector<uint8_t> before = core.Area(c.area, c.group);
        const uint8_t length = 8;
        const Frame reply = Ask(core, Request(c.command, length, c.offset, payload));
        ASSERT_EQ(reply[kOffStatus], kStatusOk) << c.what;
        std::vector<uint8_t> expected = before;
        std::copy_n(payload.begin(), length, expected.begin() + c.at);
        EXPECT_EQ(core.Area(c.area, c.group), expected) << c.what;
    }
}

TEST(KeyboardCore, CorruptedRequestIsRefused) {
    KeyboardCore core;
    Frame request = Request(kCmdWriteKeyMap, 3, 0, {0x70, 0x01, 0x00});
    // One flipped bit leaves command, offset and length valid, so the checksum alone can cause the
    // refusal.
    request[kOffChecksumLow] ^= 0x01;
    const auto before = core.Area(MemoryArea::KeyMap);
    EXPECT_EQ(Ask(core, request)[kOffStatus], kStatusFailed);
    EXPECT_EQ(core.Area(MemoryArea::KeyMap), before);
    EXPECT_EQ(Ask(core, Request(0x55, 0, 0))[kOffStatus], kStatusFailed) << "unknown command";
}

TEST(KeyboardCore, BracketLightControlAndLinkQuery) {
    KeyboardCore core;
    EXPECT_FALSE(core.InConfig());
    Ask(core, Request(kCmdStartConfig, 0, 0));
    EXPECT_TRUE(core.InConfig());
    Ask(core, Request(kCmdEndConfig, 0, 0));
    EXPECT_FALSE(core.InConfig());
    EXPECT_FALSE(core.LightControl());
    Ask(core, Request(kCmdTakeLightControl, 0, 0));
    EXPECT_TRUE(core.LightControl());
    EXPECT_EQ(Ask(core, Request(kCmdQueryWirelessLink, 0, 0))[kOffPayload], kLinkUp);
}

TEST(KeyboardCore, PowerStateFollowsTheLink) {
    KeyboardCore core;
    const Frame wired = Ask(core, Request(kCmdReadPowerStatus, 6, 0), Link::Wired);
    // Both requests go to the same core with equal bytes, so the link argument alone decides the
    // reported state.
    const Frame wireless = Ask(core, Request(kCmdReadPowerStatus, 6, 0), Link::Wireless);
    EXPECT_EQ(wired[kOffPayload + kPowerState], kPowerStateCharging);
    EXPECT_EQ(wireless[kOffPayload + kPowerState], kPowerStateBattery);
    EXPECT_LE(wireless[kOffPayload + kPowerCharge], 100);
}

} // namespace
} // namespace kx::emu
