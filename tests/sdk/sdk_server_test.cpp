// The listener on loopback, spoken to by raw clients: answers, device work
// handed over, the device list's notice, and each malformed or stalling
// client closed alone while another goes on.
#include "malformed_packets.h"
#include "raw_client.h"
#include "sdk/sdk_server.h"

#include <gtest/gtest.h>

#include <mutex>
#include <thread>

namespace kx::sdk {
namespace {

using namespace std::chrono_literals;
using test::Bytes;
using test::Client;

// Drives a running SdkServer over TCP and checks both ends: the answers its clients get and the
// calls that reach RecordingHost. The fixture publishes two lamps before each of its tests, so a
// device count of 2 is the usual sign that a connection is alive and served. The server works
// while the test waits, which is why the host records under m_mutex and the tests wait for an
// answer before they examine the records.
class RecordingHost : public IServerHost {
public:
    void TakeColours(std::uint64_t, std::uint32_t device, const std::vector<Rgb>& c) override {
        std::lock_guard lock(m_mutex);
        colours.emplace_back(device, c);
    }
    // Keeps the mode's index and the save flag, not the mode's data.
    void TakeMode(std::uint64_t, std::uint32_t device, std::uint32_t mode, const ModeData&,
                  bool save) override {
        std::lock_guard lock(m_mutex);
        modes.push_back({device, mode, save});
    }
    struct Mode {
        std::uint32_t device, mode;
        bool save;
        bool operator==(const Mode&) const = default;
    };
    std::vector<std::pair<std::uint32_t, std::vector<Rgb>>> colours;
    std::vector<Mode> modes;
    std::mutex m_mutex;
};

// One linear zone spans the LEDs, so the zone's count, the LEDs and the colours agree. The colours
// start value-initialised, which is what a test sees for an LED no client has set.
Controller Lamp(const char* name, std::uint32_t leds) {
    Controller c;
    c.name = name;
    ModeData direct;
    direct.name = "Direct";
    ModeData still;
    still.name = "Static";
    c.modes = {direct, still};
    c.zones = {{"Rim", ZoneType::Linear, leds, 0, 0, {}}};
    c.leds.resize(leds);
    c.colours.resize(leds);
    return c;
}

class SdkServerTest : public ::testing::Test {
protected:
    void SetUp() override {
        ServerOptions o;
        // The system picks a free port; the tests ask Port() for it.
        o.port = 0;
        o.stallLimit = 300ms;
        o.unreadLimit = 64 * 1024;
        std::string why;
        ASSERT_TRUE(m_server.Start(o, &why)) << why;
        m_server.Publish({1, {Lamp("pad", 3), Lamp("headset", 2)}});
    }
    // Polls every 5 ms for about one second. The condition is evaluated once more at the end, so
    // it must stay true once reached.
    bool WaitFor(const std::function<bool()>& done) {
        for (int i = 0; i < 200 && !done(); ++i)
            std::this_thread::sleep_for(5ms);
        return done();
    }

    // Must stay above m_server: members are destroyed in reverse order, and the server that calls
    // the host has to go first.
    RecordingHost m_host;
    SdkServer m_server{m_host};
};

TEST_F(SdkServerTest, AnswersTheVersionTheCountAndTheDataAskedFor) {
    Client c(m_server.Port());
    ASSERT_TRUE(c.Connected());
    // Asks for 9 and gets 4: the answer is the server's version, not an echo.
    c.Send(0, PacketId::RequestProtocolVersion, {9, 0, 0, 0});
    EXPECT_EQ(c.Packet(PacketId::RequestProtocolVersion), (Bytes{4, 0, 0, 0}));
    EXPECT_EQ(c.Count(), 2u);
    // The version in this request, 2, decides the layout, not the 4 answered above.
    c.Send(1, PacketId::RequestControllerData, {2, 0, 0, 0});
    EXPECT_EQ(c.Packet(PacketId::RequestControllerData), EncodeController(Lamp("headset", 2), 2));
    // An empty list still has a body: a size of 6 that counts itself, and a count of 0.
    c.Send(0, PacketId::RequestProfileList, {});
    EXPECT_EQ(c.Packet(PacketId::RequestProfileList), (Bytes{6, 0, 0, 0, 0, 0}));
}

// Clients send parts, the host gets whole devices. The zone update sets LED 0 and the next packet
// LED 2, so the second call carries three colours with LED 1 untouched.
TEST_F(SdkServerTest, ColoursAndModesGoToTheHostForTheDeviceAddressed) {
    Client c(m_server.Port());
    c.Send(0, PacketId::UpdateZoneLeds, {10, 0, 0, 0, 0, 0, 0, 0, 1, 0, 7, 8, 9, 0});
    c.Send(0, PacketId::UpdateSingleLed, {2, 0, 0, 0, 1, 1, 1, 0});
    c.Send(1, PacketId::SetCustomMode, {});
    c.Send(5, PacketId::UpdateLeds, {6, 0, 0, 0, 0, 0}); // no such device: dropped
    // TCP keeps the order, so the server reads this request after the packets above, and its
    // answer shows that it got past them.
    c.Send(0, PacketId::RequestProtocolVersion, {4, 0, 0, 0});
    c.Packet(PacketId::RequestProtocolVersion);
    ASSERT_TRUE(WaitFor([&] { return m_host.modes.size() == 1; }));
    std::lock_guard lock(m_host.m_mutex);
    ASSERT_EQ(m_host.colours.size(), 2u);
    EXPECT_EQ(m_host.colours[1].second, (std::vector<Rgb>{{7, 8, 9}, {}, {1, 1, 1}}));
    EXPECT_EQ(m_host.modes[0], (RecordingHost::Mode{1, kDirectModeIndex, false}));
}

TEST_F(SdkServerTest, ANewDeviceListIsAnnouncedToEveryClient) {
    Client a(m_server.Port()), b(m_server.Port());
    // The answered counts prove that the server has taken both connections; one still waiting to
    // be accepted could miss the notice.
    EXPECT_EQ(a.Count(), 2u);
    EXPECT_EQ(b.Count(), 2u);
    m_server.Publish({2, {Lamp("pad", 3)}});
    EXPECT_EQ(a.Packet(PacketId::DeviceListUpdated), Bytes{});
    EXPECT_EQ(b.Packet(PacketId::DeviceListUpdated), Bytes{});
    EXPECT_EQ(a.Count(), 1u);
    m_server.Publish({2, {Lamp("pad", 3)}}); // the same devices: no notice
    EXPECT_EQ(a.Count(), 1u);
}

TEST_F(SdkServerTest, EachMalformedOrStallingClientIsClosedAloneAndTheServerGoesOn) {
    Client steady(m_server.Port());
    ASSERT_EQ(steady.Count(), 2u);
    for (const test::MalformedCase& c : test::MalformedCases()) {
        // A new connection for each case, as the server is expected to close it.
        Client bad(m_server.Port());
        bad.Send(c.bytes);
        EXPECT_TRUE(bad.ClosedByServer()) << c.what;
        EXPECT_EQ(steady.Count(), 2u) << c.what;
    }
    Client fresh(m_server.Port());
    EXPECT_EQ(fresh.Count(), 2u);
    // Nothing from the malformed packets may have reached the host.
    std::lock_guard lock(m_host.m_mutex);
    EXPECT_TRUE(m_host.colours.empty());
    EXPECT_TRUE(m_host.modes.empty());
}

TEST_F(SdkServerTest, AClientThatLeavesItsAnswersUnreadIsClosed) {
    Client reader(m_server.Port());
    Client deaf(m_server.Port(), 4096);
    const Bytes request = test::RawPacket(0, 1, {4, 0, 0, 0});
    Bytes many;
    for (int i = 0; i < 40000; ++i) // far more answers than the sockets and the limit hold
        many.insert(many.end(), request.begin(), request.end());
    deaf.Send(many);
    // Longer than the fixture's 300 ms stall limit, and the test reads nothing from deaf in the
    // meantime.
    std::this_thread::sleep_for(500ms);
    EXPECT_TRUE(deaf.ClosedByServer());
    EXPECT_EQ(reader.Count(), 2u);
}

TEST_F(SdkServerTest, TakesEightClientsAndClosesTheNinth) {
    std::vector<std::unique_ptr<Client>> clients;
    for (std::size_t i = 0; i < kMaxClients; ++i) {
        clients.push_back(std::make_unique<Client>(m_server.Port()));
        // An answered count means the server has accepted this client, so the ninth really meets a
        // full server.
        ASSERT_EQ(clients.back()->Count(), 2u);
    }
    Client ninth(m_server.Port());
    EXPECT_TRUE(ninth.ClosedByServer());
    clients.pop_back();
    // The server learns of the closed socket a little later; connecting before its count falls
    // could get the next client turned away too.
    ASSERT_TRUE(WaitFor([&] { return m_server.ClientCount() == kMaxClients - 1; }));
    Client again(m_server.Port());
    EXPECT_EQ(again.Count(), 2u);
}

TEST(SdkServerListen, RefusesWhatIsNoAddressAndAPortInUse) {
    RecordingHost host;
    SdkServer first(host), second(host);
    std::string why;
    ServerOptions o;
    o.address = "not-an-address";
    EXPECT_FALSE(first.Start(o, &why));
    EXPECT_NE(why.find("not an IP address"), std::string::npos);
    o.address = kLoopbackAddress;
    // A refused Start leaves first usable: the same object now listens on a port the system picks,
    // and second asks for that very port.
    o.port = 0;
    ASSERT_TRUE(first.Start(o, &why)) << why;
    o.port = first.Port();
    EXPECT_FALSE(second.Start(o, &why));
    // Looks for other words than the address check above, so a message left over in why cannot
    // pass.
    EXPECT_NE(why.find("listen on 127.0.0.1"), std::string::npos) << why;
}

} // namespace
} // namespace kx::sdk
