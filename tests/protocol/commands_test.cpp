// The command set on the wire and in the device: chunk layouts, results,
// failure handling and the state each command leaves in the emulated keyboard.
#include "emulated_keyboard.h"

#include "platform/debug_out.h"

#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <numeric>
#include <thread>

namespace kx {
namespace {

using namespace proto;
using emu::DeviceModel;
using emu::MemoryArea;

// Byte i is seed + 3 * i modulo 256, so Pattern(4, 0x10) is 10 13 16 19. The values repeat only
// after 256 bytes, so data shifted by a smaller distance differs in every byte.
std::vector<uint8_t> Pattern(size_t n, uint8_t seed) {
    std::vector<uint8_t> v(n);
    for (size_t i = 0; i < n; ++i)
        v[i] = static_cast<uint8_t>(seed + 3 * i);
    return v;
}

class CommandsTest : public test::EmulatedKeyboardTest {
protected:
    void SetUp() override {
        m_receiver = Emulate(DeviceModel::KeyboardReceiver);
        // The same keyboard on its cable, so both links reach one memory.
        m_keyboard = Emulate(DeviceModel::Keyboard, m_receiver.core);
    }
    // Returns a reference, so faults, log and firmware reached through it belong to the fixture's
    // own device for that link.
    test::EmulatedDevice& On(int link) { return link == kLinkWireless ? m_receiver : m_keyboard; }
    test::EmulatedDevice m_receiver;
    test::EmulatedDevice m_keyboard;
};

// Length and offset as one request carries them. The defaulted comparison lets a whole transfer be
// compared as a vector.
struct Chunk {
    int length;
    int offset;
    bool operator==(const Chunk&) const = default;
};

// Builds the full-size part of an expected transfer: Evenly(4, 0, 56, 56) gives length 56 at
// offsets 0, 56, 112 and 168.
std::vector<Chunk> Evenly(int count, int first, int length, int step) {
    std::vector<Chunk> chunks;
    for (int i = 0; i < count; ++i)
        chunks.push_back({length, first + i * step});
    return chunks;
}

// Takes the first list by value, so it can be extended and returned without touching the caller's.
std::vector<Chunk> Join(std::vector<Chunk> a, const std::vector<Chunk>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// Runs each operation through the real transport and compares the requests the firmware saw with a
// list worked out by hand. Full chunks are 56 bytes on the cable and 24 on 2.4 GHz, except in the
// rows that say otherwise.
TEST_F(CommandsTest, ChunkLengthsAndOffsetsOnBothLinks) {
    const auto keys = Pattern(512, 0x10);
    uint8_t buffer[512] = {};
    struct Case {
        const char* what;
        int link;
        uint8_t command;
        std::function<int(CReportTransport&)> run;
        std::vector<Chunk> chunks;
    };
    // Offsets start at the base the call names, not at zero: group 2 with a stride of 512 begins
    // at 1024, and its second chunk at 1024 + 56 = 1080. LED indexes take one byte for every three
    // of the block size, so 261 gives 87 = 56 + 31. An empty write succeeds without a request.
    const Case cases[] = {
        {"information block, wired",
         kLinkWired,
         kCmdReadDeviceInfo,
         [&](CReportTransport& t) { return t.ReadDeviceInfo(buffer); },
         {{34, 0}}},
        {"information block, 2.4 GHz",
         kLinkWireless,
         kCmdReadDeviceInfo,
         [&](CReportTransport& t) { return t.ReadDeviceInfo(buffer); },
         {{24, 0}, {10, 24}}},
        {"information block written in one report, 2.4 GHz",
         kLinkWireless,
         kCmdWriteDeviceInfo,
         [&](CReportTransport& t) { return t.WriteDeviceInfo(buffer); },
         {{0x22, 0}}},
        {"key map of 261 bytes, wired", kLinkWired, kCmdWriteKeyMap,
         [&](CReportTransport& t) {
             // WriteKeyMap takes no length, so the block size has to be set first. Both calls
             // return 1 on success, and 1 + 1 - 1 gives the 1 expected of every row. SetBlockSize
             // sends nothing itself, or its request would appear in the chunk list.
             return t.SetBlockSize(261) + t.WriteKeyMap(keys.data(), 0) - 1;
         },
         Join(Evenly(4, 0, 56, 56), {{37, 224}})},
        {"key map of 261 bytes, 2.4 GHz", kLinkWireless, kCmdWriteKeyMap,
         [&](CReportTransport& t) {
             // The same 261 bytes split as 10 * 24 + 21 here, against 4 * 56 + 37 on the cable.
             return t.SetBlockSize(261) + t.WriteKeyMap(keys.data(), 0) - 1;
         },
         Join(Evenly(10, 0, 24, 24), {{21, 240}})},
        {"LED indexes for 261 bytes of keys",
         kLinkWired,
         kCmdReadLedIndexes,
         [&](CReportTransport& t) { return t.SetBlockSize(261) + t.ReadLedIndexes(buffer) - 1; },
         {{56, 0}, {31, 56}}},
        {"shoot data, wired",
         kLinkWired,
         kCmdWriteShootData,
         [&](CReportTransport& t) { return t.WriteShootData(keys.data(), 130); },
         {{56, 0}, {56, 56}, {18, 112}}},
        {"shoot data keeps 56 on 2.4 GHz",
         kLinkWireless,
         kCmdWriteShootData,
         [&](CReportTransport& t) { return t.WriteShootData(keys.data(), 130); },
         {{56, 0}, {56, 56}, {18, 112}}},
        {"profile record from base 128, 2.4 GHz",
         kLinkWireless,
         kCmdReadProfileData,
         [&](CReportTransport& t) { return t.ReadProfileData(buffer, 64, 128); },
         {{24, 128}, {24, 152}, {16, 176}}},
        {"colour group 2",
         kLinkWired,
         kCmdReadCustomColors,
         [&](CReportTransport& t) { return t.ReadCustomColors(buffer, 60, 2, 512); },
         {{56, 1024}, {4, 1080}}},
        {"nothing to send",
         kLinkWired,
         kCmdWriteMacroData,
         [&](CReportTransport& t) { return t.WriteMacroData(keys.data(), 0); },
         {}},
    };
    for (const Case& c : cases) {
        test::EmulatedDevice& d = On(c.link);
        auto t = Connect(d, c.link);
        // The rows share two devices, so the log may still hold the requests of an earlier row.
        d.log->Clear();
        EXPECT_EQ(c.run(*t), 1) << c.what;
        std::vector<Chunk> seen;
        for (const Frame& f : d.log->Requests()) {
            EXPECT_EQ(f[kOffReportId], kReportId) << c.what;
            EXPECT_EQ(f[kOffCommand], c.command) << c.what;
            EXPECT_EQ(f[kOffStatus], 0) << c.what;
            EXPECT_TRUE(ChecksumMatches(f.data())) << c.what;
            // Length and offset are read back from the recorded frame, so the encoding on the wire
            // is checked and not just the arguments of the call.
            seen.push_back({f[kOffLength], FrameOffset(f.data())});
        }
        EXPECT_EQ(seen, c.chunks) << c.what;
    }
}

TEST_F(CommandsTest, WriteChunksCarryTheSourceAndAShortChunkKeepsThePreviousTail) {
    auto t = Connect(m_keyboard, kLinkWired);
    const auto keys = Pattern(261, 0x40);
    ASSERT_EQ(t->SetBlockSize(261), 1);
    ASSERT_EQ(t->WriteKeyMap(keys.data(), 0), 1);
    const auto frames = m_keyboard.log->Requests();
    // Frames 3 and 4 are indexed below, so the count has to be right before going on.
    ASSERT_EQ(frames.size(), 5u);
    for (const Frame& f : frames) {
        const int offset = FrameOffset(f.data());
        EXPECT_TRUE(
            std::equal(f.begin() + 8, f.begin() + 8 + f[kOffLength], keys.begin() + offset));
    }
    // The last chunk has 37 data bytes after the 8-byte header. Bytes 45 to 63 are therefore not
    // filled anew and must equal those of the chunk before.
    EXPECT_TRUE(
        std::equal(frames[4].begin() + 8 + 37, frames[4].end(), frames[3].begin() + 8 + 37));
    const auto map = m_keyboard.core->Area(MemoryArea::KeyMap);
    EXPECT_TRUE(std::equal(keys.begin(), keys.end(), map.begin()));
}

TEST_F(CommandsTest, KeyMapPageOtherThanZeroIsRefusedWithoutSending) {
    auto t = Connect(m_keyboard, kLinkWired);
    const auto keys = Pattern(512, 1);
    // The code differs from the -102 and -103 that status bytes give, and the empty log below
    // confirms that the refusal happens before any request leaves.
    EXPECT_EQ(t->WriteKeyMap(keys.data(), 1), -201);
    m_bus.Flush();
    EXPECT_TRUE(m_keyboard.log->Requests().empty());
}

TEST_F(CommandsTest, FailingChunkEndsTheTransfer) {
    struct Case {
        const char* what;
        int link;
        uint8_t command;
        uint8_t status;
        int result;
        size_t requests;
    };
    // 200 bytes would need 4 chunks on the cable and 9 on 2.4 GHz. Two requests therefore mean
    // that the transfer stopped at the refused chunk, without a retry or a further chunk.
    const Case cases[] = {
        {"0xFE on the second macro chunk", kLinkWired, kCmdWriteMacroData, 0xFE, -103, 2},
        {"0xFF on the second macro chunk", kLinkWireless, kCmdWriteMacroData, 0xFF, -102, 2},
        {"0xFE on the second colour chunk", kLinkWireless, kCmdWriteCustomColors, 0xFE, -103, 2},
    };
    const auto data = Pattern(200, 0x22);
    for (const Case& c : cases) {
        test::EmulatedDevice& d = On(c.link);
        auto t = Connect(d, c.link);
        // The last argument is the number of requests answered normally before the fault, so 1
        // makes the second chunk fail.
        d.firmware->SetStatusFault(c.command, c.status, 1);
        // Both links write to one memory, and the wired row has already left its first chunk
        // there. The comparison has to start from the present contents, not from a blank area.
        const auto macroBefore = d.core->Area(MemoryArea::Macro);
        d.log->Clear();
        const int result = c.command == kCmdWriteMacroData
                               ? t->WriteMacroData(data.data(), 200)
                               : t->WriteCustomColors(data.data(), 200, 1, 512);
        EXPECT_EQ(result, c.result) << c.what;
        EXPECT_EQ(d.log->Requests().size(), c.requests) << c.what;
        if (c.command == kCmdWriteMacroData) {
            // The first chunk stays written, the refused one changed nothing.
            auto expected = macroBefore;
            // Asking the transport for the chunk size lets the same check serve both links.
            const size_t first = t->ChunkSize();
            std::copy_n(data.begin(), first, expected.begin());
            EXPECT_EQ(d.core->Area(MemoryArea::Macro), expected) << c.what;
        }
        // The receiver is used again by the next row, which must not meet the old fault.
        d.firmware->ClearFaults();
    }
}

// On 2.4 GHz the block comes as 24 + 10 bytes, so the first part has arrived when the second
// fails. The caller's buffer must still hold only the 0x77 filler: it gets the whole block or
// nothing.
TEST_F(CommandsTest, InformationBlockIsUntouchedWhenItsSecondChunkFails) {
    auto t = Connect(m_receiver, kLinkWireless);
    m_receiver.firmware->SetStatusFault(kCmdReadDeviceInfo, 0xFE, 1);
    uint8_t info[kInfoSize];
    std::fill(std::begin(info), std::end(info), 0x77);
    EXPECT_EQ(t->ReadDeviceInfo(info), -103);
    EXPECT_EQ(m_receiver.log->Requests().size(), 2u);
    EXPECT_TRUE(std::all_of(std::begin(info), std::end(info), [](uint8_t b) { return b == 0x77; }));
}

TEST_F(CommandsTest, StateWrittenOnOneLinkReadsBackOnTheOther) {
    auto wired = Connect(m_keyboard, kLinkWired);
    auto wireless = Connect(m_receiver, kLinkWireless);
    uint8_t info[kInfoSize];
    ASSERT_EQ(wired->ReadDeviceInfo(info), 1);
    // The key count comes from the device, so the colour buffers follow the emulated model at
    // three bytes a key.
    const int n = info[kInfoKeyCount];
    info[kInfoLinkState] = 1;
    EXPECT_EQ(wired->StartConfig(), 1);
    EXPECT_EQ(wired->WriteDeviceInfo(info), 1);
    const auto colors = Pattern(n * 3, 0x31);
    // Group 5 with a stride of 512 starts at offset 2560. The read over the other link has to use
    // the same two numbers to find the data.
    EXPECT_EQ(wired->WriteCustomColors(colors.data(), n * 3, 5, 512), 1);
    const auto record = Pattern(64, 0x09);
    // The third argument is a byte offset and not a record index: 3 * 64 addresses the record at
    // 192.
    EXPECT_EQ(wired->WriteProfileData(record.data(), 64, 3 * 64), 1);
    EXPECT_EQ(wired->EndConfig(1), 1);
    EXPECT_FALSE(m_keyboard.core->InConfig());

    uint8_t back[kInfoSize];
    EXPECT_EQ(wireless->ReadDeviceInfo(back), 1);
    EXPECT_TRUE(std::equal(std::begin(info), std::end(info), back)) << "opaque bytes carried";
    std::vector<uint8_t> readColors(n * 3);
    EXPECT_EQ(wireless->ReadCustomColors(readColors.data(), n * 3, 5, 512), 1);
    EXPECT_EQ(readColors, colors);
    std::vector<uint8_t> readRecord(64);
    EXPECT_EQ(wireless->ReadProfileData(readRecord.data(), 64, 3 * 64), 1);
    EXPECT_EQ(readRecord, record);

    EXPECT_EQ(wireless->TakeLightControl(), 1);
    EXPECT_TRUE(m_keyboard.core->LightControl());
    const auto frame = Pattern(510, 0x55);
    EXPECT_EQ(wireless->StreamLiveColors(frame.data(), 510), 1);
    const auto shown = m_keyboard.core->Area(MemoryArea::Frame);
    EXPECT_TRUE(std::equal(frame.begin(), frame.end(), shown.begin()));
}

TEST_F(CommandsTest, PowerStatusCopiesWhatWasAsked) {
    for (int link : {kLinkWired, kLinkWireless}) {
        auto t = Connect(On(link), link);
        // The 0xCC filler marks the bytes the call must leave alone, here all those after the two
        // requested.
        std::vector<uint8_t> dest(16, 0xCC);
        EXPECT_EQ(t->ReadPowerStatus(dest.data(), 2, 0), 1);
        const auto power = m_keyboard.core->Area(MemoryArea::Power);
        EXPECT_EQ(dest[0], power[kPowerCharge]);
        // Both links read one memory, yet the state byte differs: it depends on the link that
        // asks, while the charge comes from the stored power data.
        EXPECT_EQ(dest[1], link == kLinkWired ? kPowerStateCharging : kPowerStateBattery);
        EXPECT_TRUE(std::all_of(dest.begin() + 2, dest.end(), [](uint8_t b) { return b == 0xCC; }));
    }
}

TEST_F(CommandsTest, PowerStatusNeverCopiesMoreThanTheReplyCarries) {
    test::EchoPeer peer; // answers with status 0 and 56 zero bytes of data
    auto t = ConnectPath(PublishPeer(&peer), kLinkWired);
    // The buffer is larger than the 100 bytes requested, so a copy that ran on past the reply
    // would change filler inside the vector and be noticed.
    std::vector<uint8_t> dest(128, 0xCC);
    EXPECT_EQ(t->ReadPowerStatus(dest.data(), 100, 0), 1);
    // Of the 100 bytes requested only the 56 in the reply are written. Bytes 56 to 99 keep their
    // filler although the call returns 1.
    EXPECT_TRUE(std::all_of(dest.begin(), dest.begin() + 56, [](uint8_t b) { return b == 0; }));
    EXPECT_TRUE(std::all_of(dest.begin() + 56, dest.end(), [](uint8_t b) { return b == 0xCC; }));
}

} // namespace
} // namespace kx
