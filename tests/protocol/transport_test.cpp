// The exchange of the report transport against real bus peers: the emulated
// keyboard and receiver, and a plain echo peer where the raw bytes matter.
#include "emulated_keyboard.h"

#include "device/protocol/frame_format.h"
#include "platform/debug_out.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

namespace kx {
namespace {

using namespace proto;
using emu::DeviceModel;

// Exercises CReportTransport over the emulated bus: link and block settings, the exchange of one
// request for one reply, and the results that the typed commands build on it. Most tests set a
// fault in the emulated firmware, run a command, then check the result along with the device's
// request log, which tells a repeated read from a repeated request. An exchange makes up to two
// reads for one write, and the stale, late and silent cases all turn on that. Several tests depend
// on real time, so their delays are tied to kTimeoutWiredMs.
Frame Request(uint8_t command, uint8_t length = 0, uint16_t offset = 0) {
    Frame f{};
    f[kOffReportId] = kReportId;
    f[kOffCommand] = command;
    f[kOffLength] = length;
    SetFrameOffset(f.data(), offset);
    StoreChecksum(f.data());
    return f;
}

class DebugCapture {
public:
    DebugCapture() {
        // The callback holds this object's address, so the object must stay in place while capture
        // is on. The destructor sets the capture to null, not to an earlier one, so captures must
        // not be nested.
        DebugOut::SetCapture([this](std::string_view line) { m_lines.emplace_back(line); });
    }
    ~DebugCapture() { DebugOut::SetCapture(nullptr); }
    const std::vector<std::string>& Lines() const { return m_lines; }

private:
    std::vector<std::string> m_lines;
};

class TransportTest : public test::EmulatedKeyboardTest {};

TEST_F(TransportTest, ConstructionAndLinkSettings) {
    CReportTransport t(m_system);
    EXPECT_FALSE(t.IsOpen());
    EXPECT_FALSE(t.IsWireless());
    EXPECT_FALSE(t.IsBusy());
    EXPECT_FALSE(t.IsSynchronised());
    // Before the first SetLinkType call the chunk size is 24 although IsWireless is false; from
    // then on the two agree, as the loop below shows.
    EXPECT_EQ(t.ChunkSize(), 24);
    EXPECT_EQ(t.BlockSize(), 512);
    EXPECT_EQ(t.SecondSize(), 512);

    const std::pair<int, bool> links[] = {{2, true}, {1, false}, {0, false}, {3, false}};
    for (auto [type, wireless] : links) {
        t.SetLinkType(type);
        EXPECT_EQ(t.IsWireless(), wireless) << type;
        EXPECT_EQ(t.ChunkSize(), wireless ? 24 : 56) << type;
    }

    struct Case {
        int size;
        int result;
        int stored;
    };
    // The size is cut to 16 bits before it is checked: 65536 + 5 becomes 5 and is accepted. 513 is
    // refused and leaves the stored 512 alone, which is why that row comes first, while the
    // initial value still stands.
    const Case sizes[] = {{513, 0, 512}, {261, 1, 261}, {512, 1, 512}, {65536 + 5, 1, 5}};
    for (const Case& c : sizes) {
        EXPECT_EQ(t.SetBlockSize(c.size), c.result) << c.size;
        EXPECT_EQ(t.BlockSize(), c.stored) << c.size;
    }
}

TEST_F(TransportTest, RequestIsPaddedOrCutToSixtyFourBytes) {
    test::EchoPeer peer;
    auto t = ConnectPath(PublishPeer(&peer), kLinkWired);
    const Frame full = Request(kCmdStartConfig);
    std::vector<uint8_t> longer(full.begin(), full.end());
    // Six marker bytes follow the complete frame, so a length of 70 shows whether anything past
    // byte 64 reaches the peer.
    longer.insert(longer.end(), 6, 0xEE);
    for (size_t length : {size_t{10}, size_t{70}}) {
        Frame reply{};
        uint32_t got = 0;
        EXPECT_EQ(t->Exchange(longer.data(), length, reply.data(), reply.size(), &got), 1);
        EXPECT_EQ(got, 64u);
    }
    const auto reports = peer.Reports();
    ASSERT_EQ(reports.size(), 2u);
    std::vector<uint8_t> padded(64, 0);
    std::copy_n(full.begin(), 10, padded.begin());
    EXPECT_EQ(reports[0], padded);
    EXPECT_EQ(reports[1], std::vector<uint8_t>(full.begin(), full.end()));
}

TEST_F(TransportTest, ClosedTransportAnswersZeroWithoutIo) {
    auto kb = Emulate(DeviceModel::Keyboard);
    auto t = Connect(kb, kLinkWired);
    t->SetOpen(false);
    DebugCapture debug;
    const Frame request = Request(kCmdStartConfig);
    Frame reply{};
    // A non-zero start value shows that the count is really cleared when the exchange returns
    // early.
    uint32_t got = 99;
    EXPECT_EQ(t->Exchange(request.data(), 64, reply.data(), 64, &got), 0);
    EXPECT_EQ(got, 0u);
    EXPECT_FALSE(t->IsBusy());
    uint8_t info[kInfoSize] = {};
    EXPECT_EQ(t->StartConfig(), 0);
    EXPECT_EQ(t->ReadDeviceInfo(info), 0);
    EXPECT_EQ(t->StreamLiveColors(info, sizeof info), 0);
    EXPECT_TRUE(t->QueryWirelessLink()) << "wired: true without asking";
    // Requests still on their way would be missing from the log, so the bus is flushed before the
    // log is checked.
    m_bus.Flush();
    EXPECT_TRUE(kb.log->Requests().empty());
    EXPECT_TRUE(debug.Lines().empty());
}

TEST_F(TransportTest, StaleReplyIsSkippedOnce) {
    auto kb = Emulate(DeviceModel::Keyboard);
    auto t = Connect(kb, kLinkWired);
    kb.firmware->SetStaleReplies(1);
    uint8_t info[kInfoSize] = {};
    EXPECT_EQ(t->ReadDeviceInfo(info), 1);
    const auto expected = kb.core->Area(emu::MemoryArea::Info);
    EXPECT_TRUE(std::equal(expected.begin(), expected.end(), info));
    EXPECT_EQ(t->StartConfig(), 1) << "nothing left over for the next exchange";
    // Two commands give two requests: the stale reply is passed over by reading again, not by
    // sending the request again.
    EXPECT_EQ(kb.log->Requests().size(), 2u);
}

// A reply that comes after its request gave up carries the same command byte
// as the next read of the same area: it must not be taken for that read's data.
TEST_F(TransportTest, LateReplyToATimedOutReadIsNotTakenForTheNextOne) {
    using namespace std::chrono_literals;
    auto kb = Emulate(DeviceModel::Keyboard);
    auto t = Connect(kb, kLinkWired);
    const auto profile = kb.core->Area(emu::MemoryArea::Profile);
    // The comparison below reads the second chunk of this copy, so a shorter area has to stop the
    // test here.
    ASSERT_GE(profile.size(), 2 * kChunkWired);
    struct Case {
        const char* what;
        std::chrono::milliseconds settle; // after the timed-out read, before the next
    };
    // The reply lands about 300 ms after the first read has given up. A 600 ms pause therefore
    // leaves it queued before the next request, and no pause lets it arrive during the next wait.
    const Case cases[] = {
        {"late reply already queued when the next read starts", 600ms},
        {"late reply arriving while the next read waits", 0ms},
    };
    for (const Case& c : cases) {
        kb.firmware->SetReplyDelay(std::chrono::milliseconds(2 * kTimeoutWiredMs + 300));
        uint8_t index = 0xEE;
        EXPECT_NE(t->ReadProfileData(&index, 1, kProfileCurrentIndex), 1) << c.what;
        std::this_thread::sleep_for(c.settle);
        kb.firmware->SetReplyDelay(0ms);
        std::vector<uint8_t> chunk(kChunkWired, 0xEE);
        // The command is the same as in the abandoned read, but offset and length differ, so the
        // late reply would fill the chunk with the wrong bytes.
        EXPECT_EQ(t->ReadProfileData(chunk.data(), kChunkWired, kChunkWired), 1) << c.what;
        EXPECT_TRUE(std::equal(chunk.begin(), chunk.end(), profile.begin() + kChunkWired))
            << c.what;
        std::this_thread::sleep_for(2 * kTimeoutWiredMs * 1ms); // let every late reply land
    }
}

TEST_F(TransportTest, SilentDeviceTimesOutTwiceThenTheNextCommandWorks) {
    auto kb = Emulate(DeviceModel::Keyboard);
    auto t = Connect(kb, kLinkWired);
    kb.firmware->SetSilent(kCmdStartConfig);
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(t->StartConfig(), 0);
    const auto waited = std::chrono::steady_clock::now() - start;
    // The 50 ms of slack allows for timer inaccuracy, yet a single time-out would still fall
    // short.
    EXPECT_GE(waited, std::chrono::milliseconds(2 * kTimeoutWiredMs - 50)) << "two reads";
    EXPECT_FALSE(t->IsBusy());
    uint8_t info[kInfoSize] = {};
    EXPECT_EQ(t->ReadDeviceInfo(info), 1);
    EXPECT_EQ(info[kInfoKeyCount], kb.core->KeyCount());
}

// Which replies end an exchange, by link and by what the receiver sends back.
TEST_F(TransportTest, ReplyMatchingByLink) {
    auto receiver = Emulate(DeviceModel::KeyboardReceiver);
    struct Case {
        const char* what;
        int link;
        bool awake;
        int stale;
        int result;
    };
    // With one stale reply queued, the first read is used up and the second decides. The wireless
    // link turns the receiver's 0xAA into -101, while on the wired link the same bytes are a
    // second mismatch and give 0.
    const Case cases[] = {
        {"linked keyboard answers through the receiver", kLinkWireless, true, 0, 1},
        {"stale reply then the answer", kLinkWireless, true, 1, 1},
        {"receiver speaks for a sleeping keyboard", kLinkWireless, false, 0, -101},
        {"stale reply then the receiver's 0xAA", kLinkWireless, false, 1, -101},
        // On the wired handle 0xAA is just another reply that does not match; two
        // such replies are a failure, not a success.
        {"two non-matching replies on the wired handle", kLinkWired, false, 1, 0},
    };
    for (const Case& c : cases) {
        // The receiver is shared by all rows, so its awake and stale settings are set anew for
        // each one; only the transport is fresh.
        auto t = Connect(receiver, c.link);
        receiver.core->SetAwake(c.awake);
        receiver.firmware->SetStaleReplies(c.stale);
        uint8_t info[kInfoSize] = {};
        const auto start = std::chrono::steady_clock::now();
        EXPECT_EQ(t->ReadDeviceInfo(info), c.result) << c.what;
        // None of these waits for a read time-out.
        EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(900))
            << c.what;
    }
}

TEST_F(TransportTest, WirelessLinkQueryMatchesItsOwnCommandByte) {
    auto receiver = Emulate(DeviceModel::KeyboardReceiver);
    auto t = Connect(receiver, kLinkWireless);
    EXPECT_TRUE(t->QueryWirelessLink());
    receiver.core->SetAwake(false);
    // A sleeping keyboard makes the query answer false, but makes an ordinary command return -101.
    EXPECT_FALSE(t->QueryWirelessLink());
    EXPECT_EQ(t->StartConfig(), -101);
    receiver.core->SetAwake(true);
    EXPECT_TRUE(t->QueryWirelessLink());
    // Three queries and one StartConfig make four, so a false answer is not retried inside the
    // transport.
    EXPECT_EQ(receiver.log->Requests().size(), 4u);
}

TEST_F(TransportTest, DebugOutputShowsRequestAndReply) {
    auto kb = Emulate(DeviceModel::Keyboard);
    auto t = Connect(kb, kLinkWired);
    const Frame request = Request(kCmdReadDeviceInfo, 34, 0);
    Frame reply{};
    {
        DebugCapture debug;
        ASSERT_EQ(t->Exchange(request.data(), 64, reply.data(), 64), 1);
        const auto req = FormatFrame(request.data());
        const auto rep = FormatFrame(reply.data());
        // Each frame is printed as a label and two rows, the labels meaning "command" and
        // "return", so a full exchange gives six lines.
        EXPECT_EQ(debug.Lines(),
                  (std::vector<std::string>{"命令", req[0], req[1], "返回", rep[0], rep[1]}));
    }
    {
        DebugCapture debug;
        ASSERT_EQ(t->ExchangeQuiet(request.data(), 64, reply.data(), 64), 1);
        EXPECT_TRUE(debug.Lines().empty()) << "the live path is quiet";
    }
    kb.device->Unplug();
    {
        DebugCapture debug;
        // The unplugged device makes the write itself fail, which gives -1, unlike the 0 of a
        // time-out.
        EXPECT_EQ(t->Exchange(request.data(), 64, reply.data(), 64), -1);
        EXPECT_EQ(debug.Lines().size(), 3u) << "only the request when the write fails";
    }
}

} // namespace
} // namespace kx
