// Peers on the virtual bus that accept a connection and then never send their
// descriptor, or send a bad one, beside a real emulated device.
#include "platform/hid/vhid_backend.h"
#include "platform/hid/vhid_wire.h"
#include "platform/stub_bus_peers.h"
#include "support/temp_dir.h"

#include "bus/bus_server.h"
#include "device/access/discover_once.h"
#include "virtual_device.h"

#include <gtest/gtest.h>

#include <chrono>
#include <set>
#include <thread>

namespace kx {
namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;
using test::StubBusPeers;
using After = StubBusPeers::After;

// A descriptor packet with its header fields and sizes set by hand.
std::vector<uint8_t> Greeting(char magic, uint16_t version, size_t declared, size_t body) {
    // Encoding an empty descriptor leaves the declared size and the bytes that follow free to
    // disagree. Greeting('K', 1, 3, 2) declares 3 bytes in p[12] and p[13], low byte first, but
    // appends only 2. Just the low byte of `version` is written, so values above 255 would be cut.
    std::vector<uint8_t> p = vhid::EncodeDescriptorPacket({0x1234, 0x0001, 0x0100, {}});
    p[0] = static_cast<uint8_t>(magic);
    p[4] = static_cast<uint8_t>(version);
    p[12] = static_cast<uint8_t>(declared & 0xFF);
    p[13] = static_cast<uint8_t>(declared >> 8);
    p.resize(p.size() + body, 0x09);
    return p;
}

// Puts the emulated bus, the backend under test and the stub peers in one temporary folder, so a
// listing sees real and misbehaving sockets side by side.
class SilentPeersTest : public ::testing::Test {
protected:
    SilentPeersTest() : m_bus(m_dir.Path()) {
        m_system.Add(std::make_unique<hid::VirtualBusBackend>(m_dir.Path()));
    }

    std::string SocketPath(const emu::CollectionDesc& d, const std::string& serial) const {
        return m_dir /
               vhid::SocketName(d.vendorId, d.productId, d.interfaceNo, d.collection, serial);
    }

    // Accepting happens on the peers' own thread, and a connect can succeed while still queued in
    // the listen backlog, so the count has to be polled. Peers that hang up are never counted. The
    // final re-read decides the result, even at the time limit.
    bool WaitAccepted(size_t count) {
        const auto limit = Clock::now() + 5s;
        while (m_peers.AcceptedCount() < count && Clock::now() < limit)
            std::this_thread::sleep_for(5ms);
        return m_peers.AcceptedCount() >= count;
    }

    // Declared first because m_bus and the backend take its path during construction. Destruction
    // runs in reverse, so m_peers joins its thread and closes its sockets before the folder object
    // goes.
    test::TempDir m_dir;
    emu::BusServer m_bus;
    hid::HidSystem m_system;
    StubBusPeers m_peers;
};

TEST_F(SilentPeersTest, DiscoveryFindsTheDeviceWithoutWaitingOnEachSilentPeer) {
    emu::VirtualDevice kb(m_bus, emu::DeviceModel::Keyboard, "t0");
    ASSERT_TRUE(kb.Ok());
    // Same slot as the keyboard's command collection, and listed before it.
    for (int i = 0; i < 20; ++i)
        ASSERT_TRUE(
            m_peers.Add(SocketPath(kb.CommandCollection()->Desc(), "a" + std::to_string(i)), {}));
    // Must follow every Add: the serving thread builds its poll set from the listeners once, as it
    // starts, and reads that list without a lock.
    m_peers.Start();

    const auto start = Clock::now();
    std::set<std::string> claimed;
    for (const auto& [index, identity] : DiscoverOnce(m_system))
        claimed.insert(identity.path);
    const auto took = Clock::now() - start;

    // Exact equality also fails if a silent peer's path is claimed. The set makes the order of
    // discovery irrelevant.
    EXPECT_EQ(claimed, (std::set<std::string>{kb.CommandCollection()->Path(),
                                              kb.NotificationCollection()->Path()}));
    // Waiting on each silent peer in turn takes 20 s; all together well under 5.
    EXPECT_LT(took, 5s);
}

TEST_F(SilentPeersTest, BadPeersAreSkippedAndEveryCollectionOfTheDeviceOpens) {
    // The last three rows break the size rules separately: "short" declares 3 bytes and carries 2,
    // "oversized" declares one byte over the limit and carries them all, "overlong" declares
    // exactly the limit but carries 16 more.
    const struct {
        const char* name;
        std::vector<uint8_t> greeting;
        After after;
    } kBad[] = {
        {"silent", {}, After::StayConnected},
        {"hangs-up", {}, After::HangUp},
        {"magic", Greeting('X', 1, 2, 2), After::StayConnected},
        {"version", Greeting('K', 2, 2, 2), After::StayConnected},
        {"short", Greeting('K', 1, 3, 2), After::StayConnected},
        {"oversized", Greeting('K', 1, vhid::kMaxDescriptorSize + 1, vhid::kMaxDescriptorSize + 1),
         After::StayConnected},
        {"overlong", Greeting('K', 1, vhid::kMaxDescriptorSize, vhid::kMaxDescriptorSize + 16),
         After::StayConnected},
    };
    std::set<std::string> bad;
    for (const auto& peer : kBad) {
        for (int copy = 0; copy < 4; ++copy) {
            // The copy number keeps each path unique, since bind fails on a name already present.
            // Seven kinds times four copies give 28 sockets.
            const std::string path =
                m_dir / ("hid#vid_1234&pid_0001#" + std::string(peer.name) + std::to_string(copy));
            ASSERT_TRUE(m_peers.Add(path, peer.greeting, peer.after)) << path;
            bad.insert(path);
        }
    }
    m_peers.Start();
    emu::VirtualDevice kb(m_bus, emu::DeviceModel::Keyboard, "t0");
    ASSERT_TRUE(kb.Ok());

    const auto start = Clock::now();
    // The second pass meets the same peers again, so the outcome may not depend on first contact.
    for (int pass = 0; pass < 2; ++pass) {
        std::vector<std::string> listed;
        ASSERT_TRUE(m_system.Enumerate(listed));
        // Bad peers still count as listed; it is Open that turns them down.
        EXPECT_EQ(listed.size(), bad.size() + kb.Collections().size());
        for (const std::string& path : bad)
            EXPECT_EQ(m_system.Open(path, {}), nullptr) << path;
        for (const emu::VirtualCollection* c : kb.Collections()) {
            const auto connection = m_system.Open(c->Path(), {});
            ASSERT_NE(connection, nullptr) << c->Path();
            EXPECT_EQ(connection->Attributes().vendorId, c->Desc().vendorId);
            EXPECT_EQ(connection->Attributes().productId, c->Desc().productId);
            EXPECT_EQ(connection->Attributes().versionNumber, c->Desc().versionNumber);
            EXPECT_EQ(connection->ReportDescriptor(), c->Desc().reportDescriptor);
        }
    }
    // Two passes over four silent peers, waited on one by one, take 8 s.
    EXPECT_LT(Clock::now() - start, 5s);
}

TEST_F(SilentPeersTest, APeerThatAnswersAfterTheListingOpensOnceItHasAnswered) {
    const std::string path = m_dir / "hid#vid_1234&pid_0001#late";
    ASSERT_TRUE(m_peers.Add(path, {}));
    m_peers.Start();

    std::vector<std::string> listed;
    ASSERT_TRUE(m_system.Enumerate(listed));
    EXPECT_EQ(listed, std::vector<std::string>{path});
    EXPECT_EQ(m_system.Open(path, {}), nullptr);

    // AnswerAll reaches only connections already accepted, so sending before this wait could reach
    // none.
    ASSERT_TRUE(WaitAccepted(1));
    const vhid::DescriptorPacket late{0x1234, 0x0001, 0x0107, {0x05, 0x0C, 0x09, 0x01}};
    ASSERT_EQ(m_peers.AnswerAll(vhid::EncodeDescriptorPacket(late)), 1);
    // The peer's greeting is empty, so a fresh connection would receive nothing. Open can succeed
    // only through the connection that was already accepted and has now been answered.
    const auto connection = m_system.Open(path, {});
    ASSERT_NE(connection, nullptr);
    EXPECT_EQ(connection->Attributes().versionNumber, 0x0107);
    EXPECT_EQ(connection->ReportDescriptor(), late.reportDescriptor);
}

} // namespace
} // namespace kx
