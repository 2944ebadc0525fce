/*
 * Exercises CHidDevice over a virtual bus: listing paths, opening a collection, timed and endless
 * reads and writes, and unpacking reports into data entries. The test plays both ends, sending
 * input and recording output through the emulated collection while the device object works on the
 * same path. Several tests park a read or write on a second thread and then close or unplug the
 * device, checking that the blocked call returns false. A device has to be open before its
 * attributes, capabilities and data entries hold anything.
 */
#include "device/access/hid_device.h"

#include "support/virtual_bus_fixture.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <future>
#include <set>
#include <sys/socket.h>
#include <sys/un.h>
#include <thread>
#include <unistd.h>

namespace kx {
namespace {

using namespace std::chrono_literals;
using emu::DeviceModel;

// Records the output reports a collection receives.
class Recorder : public emu::ReportHandler {
public:
    // Copies the bytes, since the pointer is only the caller's buffer. The mutex is needed because
    // reports are delivered while the test thread polls Reports().
    void OnOutputReport(emu::VirtualCollection&, const uint8_t* r, size_t n) override {
        std::lock_guard lock(mutex);
        reports.emplace_back(r, r + n);
    }
    std::vector<std::vector<uint8_t>> Reports() {
        std::lock_guard lock(mutex);
        return reports;
    }
    std::mutex mutex;
    std::vector<std::vector<uint8_t>> reports;
};

class HidDeviceTest : public test::VirtualBusFixture {};

TEST_F(HidDeviceTest, PathListGrowsByDoublingAndReturnsEveryPathOnce) {
    CHidDevice device(m_system);
    EXPECT_EQ(device.NextPath(), nullptr) << "never filled";

    struct Case {
        int devices; // keyboards, five collections each
        size_t capacity;
    };
    // One keyboard gives 5 paths in 8 slots, two give 10 in 16, four give 20 in 32. The same
    // device object is reused, so each Enumerate also has to restart the iteration that the
    // previous round ran to its end.
    for (const Case c : {Case{1, 8}, Case{2, 16}, Case{4, 32}}) {
        while (static_cast<int>(m_devices.size()) < c.devices)
            Plug(DeviceModel::Keyboard);
        ASSERT_TRUE(device.Enumerate());
        EXPECT_EQ(device.PathCount(), c.devices * 5);
        EXPECT_EQ(device.PathCapacity(), c.capacity);
        std::set<std::string> seen;
        // The set refuses a second insertion, so a path returned twice fails at once; the size
        // check afterwards catches one that was left out.
        while (const std::string* p = device.NextPath())
            EXPECT_TRUE(seen.insert(*p).second) << *p;
        EXPECT_EQ(seen.size(), static_cast<size_t>(c.devices * 5));
        // Asking again after the end still gives null instead of starting over.
        EXPECT_EQ(device.NextPath(), nullptr);
    }
    device.FreePathList();
    EXPECT_EQ(device.PathCount(), 0);
    EXPECT_EQ(device.NextPath(), nullptr);
}

TEST_F(HidDeviceTest, OpenLoadsAttributesCapabilitiesAndPathNumbers) {
    emu::VirtualDevice& kb = Plug(DeviceModel::Keyboard);
    CHidDevice device(m_system);
    ASSERT_TRUE(device.Open(CommandPath(kb), true, true, true, false));
    EXPECT_TRUE(device.IsOpen());
    EXPECT_EQ(device.GetAttributes().vendorId, 0x320F);
    EXPECT_EQ(device.GetAttributes().productId, 0x5055);
    EXPECT_EQ(device.GetAttributes().versionNumber,
              emu::InfoOf(DeviceModel::Keyboard).versionNumber);
    EXPECT_EQ(device.GetCaps().usagePage, 0xFF1C);
    EXPECT_EQ(device.GetCaps().usage, 0x92);
    EXPECT_EQ(device.GetCaps().inputReportByteLength, 64);
    EXPECT_EQ(device.GetCaps().outputReportByteLength, 64);
    EXPECT_EQ(device.GetMI(), 1u);
    EXPECT_EQ(device.GetCOL(), 4u);
    device.Close();
    EXPECT_FALSE(device.IsOpen());
    // Close resets the capabilities, so a length read from them has to be used while the device is
    // open.
    EXPECT_EQ(device.GetCaps().inputReportByteLength, 0) << "tables exist only while open";
}

TEST_F(HidDeviceTest, OpenFailsForAbsentOrOverlongPaths) {
    CHidDevice device(m_system);
    EXPECT_FALSE(
        device.Open(m_dir / "hid#vid_320f&pid_5055&mi_01&col04#none", true, true, true, false));
    // The 300-character name doesn't fit a Unix socket address, whose path field has 108 bytes on
    // Linux. Open has to refuse it and leave the device closed.
    EXPECT_FALSE(device.Open(m_dir.Path() + "/" + std::string(300, 'a'), true, true, true, false));
    EXPECT_FALSE(device.IsOpen());
}

TEST_F(HidDeviceTest, WriteReachesDeviceAndInputReportIsRead) {
    emu::VirtualDevice& kb = Plug(DeviceModel::Keyboard);
    Recorder recorder;
    kb.CommandCollection()->SetHandler(&recorder);
    CHidDevice device(m_system);
    ASSERT_TRUE(device.Open(CommandPath(kb), true, true, true, false));

    std::vector<uint8_t> out(64, 0);
    // The first byte is the report id, which counts towards the 64 bytes.
    out[0] = 4;
    out[3] = 0x12;
    uint32_t written = 0;
    ASSERT_TRUE(device.WriteReport(out.data(), 64, &written, 1000));
    EXPECT_EQ(written, 64u);
    m_bus.Flush();
    // Polls for at most 100 * 5 ms, half a second, and goes on as soon as a report is there.
    for (int i = 0; i < 100 && recorder.Reports().empty(); ++i)
        std::this_thread::sleep_for(5ms);
    ASSERT_EQ(recorder.Reports().size(), 1u);
    EXPECT_EQ(recorder.Reports()[0], out);

    std::vector<uint8_t> in(64, 0xA5);
    in[0] = 4;
    kb.CommandCollection()->SendInput(in);
    std::vector<uint8_t> buffer(64, 0);
    uint32_t read = 0;
    ASSERT_TRUE(device.ReadReport(buffer.data(), 64, &read, 1000));
    EXPECT_EQ(read, 64u);
    EXPECT_EQ(buffer, in);
    // The keyboard belongs to the fixture and outlives the local recorder, so the handler is
    // detached while the recorder still exists.
    kb.CommandCollection()->SetHandler(nullptr);
    m_bus.Flush();
}

TEST_F(HidDeviceTest, TimedOutReadReturnsNothingAndNextReadWorks) {
    emu::VirtualDevice& kb = Plug(DeviceModel::Keyboard);
    CHidDevice device(m_system);
    ASSERT_TRUE(device.Open(CommandPath(kb), true, true, true, false));
    uint8_t buffer[64];
    // Starts at a value no read would give, to show that a timeout sets the count to 0 rather than
    // leaving it alone.
    uint32_t read = 99;
    EXPECT_FALSE(device.ReadReport(buffer, 64, &read, 30));
    EXPECT_EQ(read, 0u);

    std::vector<uint8_t> in(64, 7);
    in[0] = 4;
    kb.CommandCollection()->SendInput(in);
    // The read that timed out must not swallow this report: it goes to the next call in full.
    EXPECT_TRUE(device.ReadReport(buffer, 64, &read, 1000));
    EXPECT_EQ(read, 64u);
    EXPECT_EQ(buffer[5], 7);
}

TEST_F(HidDeviceTest, InfiniteReadIsReleasedByCloseFromAnotherThread) {
    emu::VirtualDevice& kb = Plug(DeviceModel::Keyboard);
    CHidDevice device(m_system);
    ASSERT_TRUE(device.Open(CommandPath(kb), true, true, true, false));
    auto reader = std::async(std::launch::async, [&] {
        uint8_t buffer[64];
        uint32_t read = 0;
        return device.ReadReport(buffer, 64, &read, CHidDevice::kInfinite);
    });
    // Shows that the read is really waiting before Close is called; a read that had failed at once
    // would otherwise pass the test.
    EXPECT_EQ(reader.wait_for(100ms), std::future_status::timeout) << "nothing was sent";
    device.Close();
    // Waiting with a limit before get() turns a read that isn't released into a reported failure.
    ASSERT_EQ(reader.wait_for(2s), std::future_status::ready);
    EXPECT_FALSE(reader.get());
    EXPECT_FALSE(device.IsOpen());
}

TEST_F(HidDeviceTest, ReadFailsWhenTheDeviceIsUnplugged) {
    emu::VirtualDevice& kb = Plug(DeviceModel::Keyboard);
    CHidDevice device(m_system);
    ASSERT_TRUE(device.Open(CommandPath(kb), true, true, true, false));
    auto reader = std::async(std::launch::async, [&] {
        uint8_t buffer[64];
        // The byte count is optional; null is passed where the caller doesn't need it.
        return device.ReadReport(buffer, 64, nullptr, CHidDevice::kInfinite);
    });
    // Gives the reader time to enter its wait, so that the unplugging meets a blocked read.
    std::this_thread::sleep_for(50ms);
    kb.Unplug();
    ASSERT_EQ(reader.wait_for(2s), std::future_status::ready);
    EXPECT_FALSE(reader.get());
}

// A peer that accepts, sends its descriptor packet and then never reads, so a
// writer's queue fills up and its write has to wait.
class DeafPeer {
public:
    explicit DeafPeer(const std::string& path) : m_path(path) {
        sockaddr_un addr{};
        addr.sun_family = AF_UNIX;
        std::snprintf(addr.sun_path, sizeof addr.sun_path, "%s", path.c_str());
        // A sequenced-packet socket keeps message boundaries, so the single send below arrives as
        // one packet.
        m_listen = socket(AF_UNIX, SOCK_SEQPACKET, 0);
        bind(m_listen, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
        // Listening starts before the thread does. A client may therefore connect as soon as the
        // constructor returns, even if accept hasn't been reached.
        listen(m_listen, 4);
        m_thread = std::thread([this] {
            m_conn = accept(m_listen, nullptr, nullptr);
            // The ids are little-endian: 0x0F, 0x32 is vendor 0x320F and 0x55, 0x50 is product
            // 0x5055, the same as in the path the test opens.
            const uint8_t packet[] = {'K', 'X', 'V', 'H', 1, 0, 0x0F, 0x32, 0x55, 0x50, 0, 1, 0, 0};
            std::vector<uint8_t> bytes(packet, packet + sizeof packet);
            const auto d = emu::CollectionsOf(DeviceModel::Keyboard, "x").back().reportDescriptor;
            // Only the low byte of the descriptor's length is filled in and the next byte stays 0,
            // so the descriptor has to be shorter than 256 bytes.
            bytes[12] = static_cast<uint8_t>(d.size());
            bytes.insert(bytes.end(), d.begin(), d.end());
            send(m_conn, bytes.data(), bytes.size(), 0);
        });
    }
    ~DeafPeer() {
        // Joining first makes m_conn final before it is closed. The thread ends only after accept
        // returns, so a client must have connected by then.
        m_thread.join();
        close(m_conn);
        close(m_listen);
        unlink(m_path.c_str());
    }

private:
    std::string m_path;
    int m_listen = -1;
    int m_conn = -1;
    std::thread m_thread;
};

TEST_F(HidDeviceTest, CloseReleasesAWaitingReadAndAWaitingWriteTogether) {
    DeafPeer peer(m_dir / "hid#vid_320f&pid_5055&mi_01&col04#deaf");
    CHidDevice device(m_system);
    ASSERT_TRUE(
        device.Open(m_dir / "hid#vid_320f&pid_5055&mi_01&col04#deaf", true, true, true, false));
    auto reader = std::async(std::launch::async, [&] {
        uint8_t buffer[64];
        return device.ReadReport(buffer, 64, nullptr, CHidDevice::kInfinite);
    });
    std::atomic<int> writes{0};
    auto writer = std::async(std::launch::async, [&] {
        uint8_t report[64] = {4};
        // Runs until a write fails. The peer never reads, so the queue fills, the endless write
        // blocks, and only Close can end the loop.
        while (device.WriteReport(report, 64, nullptr, CHidDevice::kInfinite))
            ++writes;
        return writes.load();
    });
    // Wait until the writer has written and then stays stuck on the full queue
    // (its count unchanged over several checks; a loaded machine may be slow).
    for (int i = 0; i < 250 && writes == 0; ++i)
        std::this_thread::sleep_for(20ms);
    int last = -1;
    // Starting last at -1 makes the first comparison fail, so five equal readings in a row are
    // needed, about 100 ms without progress. The limit of 250 rounds is 5 seconds.
    for (int i = 0, steady = 0; i < 250 && steady < 5; ++i) {
        steady = last == writes ? steady + 1 : 0;
        last = writes;
        std::this_thread::sleep_for(20ms);
    }
    // An unchanged count could also mean that the writer had ended; this shows it is still inside
    // a write.
    EXPECT_EQ(writer.wait_for(0ms), std::future_status::timeout);
    device.Close();
    ASSERT_EQ(reader.wait_for(2s), std::future_status::ready);
    ASSERT_EQ(writer.wait_for(2s), std::future_status::ready);
    EXPECT_FALSE(reader.get());
    // Earlier writes succeeded, so the one that Close released was held up by the full queue and
    // not by a failed connection.
    EXPECT_GT(writer.get(), 0);
}

TEST_F(HidDeviceTest, ReopenAfterCloseAndAfterReplug) {
    emu::VirtualDevice& kb = Plug(DeviceModel::Keyboard);
    CHidDevice device(m_system);
    ASSERT_TRUE(device.Open(CommandPath(kb), true, true, true, false));
    kb.Unplug();
    // Reopen takes no path and uses the one from the last Open. If that fails, the device ends up
    // closed, not on its old handle.
    EXPECT_FALSE(device.Reopen());
    EXPECT_FALSE(device.IsOpen());
    ASSERT_TRUE(kb.Replug());
    // The path is kept through the failed attempt, and the returned keyboard has the same one.
    EXPECT_TRUE(device.Reopen());
    EXPECT_EQ(device.GetCOL(), 4u);
}

// The consumer collection carries one 16-bit event code as an array usage;
// it comes out as the first usage of the first input entry.
TEST_F(HidDeviceTest, UnpackReportYieldsTheEventCode) {
    emu::VirtualDevice& kb = Plug(DeviceModel::Keyboard);
    CHidDevice device(m_system);
    ASSERT_TRUE(device.Open(kb.NotificationCollection()->Path(), true, true, true, false));
    ASSERT_GE(device.GetInputDataCount(), 1);
    // A reference into the device's own table, so each unpacking below shows through it without
    // fetching the entry again.
    HidDataEntry& first = device.GetInputData()[0];
    ASSERT_TRUE(first.isButton);
    EXPECT_EQ(first.reportId, 3u);

    struct Case {
        std::vector<uint8_t> report;
        uint16_t expected; // first usage after unpacking
        bool set;
    };
    // The code is little-endian after the report id: 0x01, 0x04 reads as 0x0401. The order of the
    // cases matters, because the report with id 9 is expected to leave the 0x505 of the case
    // before it.
    const Case cases[] = {
        {{3, 0x01, 0x04}, 0x401, true},
        {{3, 0x05, 0x05}, 0x505, true},
        {{9, 0x02, 0x04}, 0x505, true}, // unknown report id: entry untouched
        {{3, 0x00, 0x00}, 0, true},     // no usage selected
    };
    for (const Case& c : cases) {
        kb.NotificationCollection()->SendInput(c.report);
        uint8_t* buffer = device.GetInputReportBuffer();
        uint32_t read = 0;
        ASSERT_TRUE(device.ReadReport(buffer, device.GetCaps().inputReportByteLength, &read, 1000));
        // Unpacking reports success even for an id that no entry has.
        EXPECT_TRUE(
            device.UnpackReport(buffer, static_cast<uint16_t>(read), hid::ReportType::Input));
        EXPECT_EQ(first.usageList[0], c.expected) << "report id " << int(c.report[0]);
        EXPECT_EQ(first.isSet, c.set);
    }
}

// Value usages become one data entry each, whether declared as a range or as a list.
TEST_F(HidDeviceTest, ValueRangeAndValueListGiveOneEntryPerUsage) {
    // The upper limit 255 takes the two-byte form 0x26, 0xFF, 0x00, because HID reads the limits
    // as signed and a single 0xFF would mean -1.
    const std::vector<uint8_t> descriptor = {
        0x06, 0x00, 0xFF, 0x09, 0x01, 0xA1, 0x01, 0x85, 0x05,       // vendor app, report 5
        0x19, 0x01, 0x29, 0x04, 0x15, 0x00, 0x26, 0xFF, 0x00,       // usages 1..4, 0..255
        0x75, 0x08, 0x95, 0x04, 0x81, 0x02,                         // four 8-bit values
        0x05, 0x01, 0x09, 0x30, 0x09, 0x31, 0x15, 0x81, 0x25, 0x7F, // X, Y: -127..127
        0x95, 0x02, 0x81, 0x06, 0xC0};
    emu::CollectionDesc desc{0x1234, 0x5678, 1, 2, -1, "v", descriptor};
    emu::VirtualCollection* c = m_bus.Publish(desc, nullptr);
    ASSERT_NE(c, nullptr);
    CHidDevice device(m_system);
    ASSERT_TRUE(device.Open(c->Path(), true, false, true, false));
    // Four entries from the range 1..4 plus one each for X and Y, in the order of the descriptor.
    ASSERT_EQ(device.GetInputDataCount(), 6);
    const HidDataEntry* e = device.GetInputData();
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(e[i].usage, i + 1);
    EXPECT_EQ(e[4].usagePage, 0x01);
    EXPECT_EQ(e[4].usage, 0x30);
    EXPECT_EQ(e[5].usage, 0x31);

    // Report id 5, the four range values, then X and Y. Read as a signed byte, 0xFE is -2, which
    // is what the scaled value of X has to show.
    c->SendInput({5, 10, 20, 30, 40, 0xFE, 0x05});
    uint8_t* buffer = device.GetInputReportBuffer();
    uint32_t read = 0;
    ASSERT_TRUE(device.ReadReport(buffer, device.GetCaps().inputReportByteLength, &read, 1000));
    ASSERT_TRUE(device.UnpackReport(buffer, static_cast<uint16_t>(read), hid::ReportType::Input));
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(e[i].value, 10u * (i + 1));
    EXPECT_EQ(e[4].scaledValue, -2);
    EXPECT_EQ(e[5].scaledValue, 5);
    EXPECT_TRUE(e[5].isSet);
}

} // namespace
} // namespace kx
