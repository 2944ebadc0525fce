// The malformed-packet table against the whole program with its four
// emulated devices: after each bad client has been closed, a good client is
// still answered and the devices still take a mode from it.
#include "../mainwnd/main_wnd_fixture.h"
#include "malformed_packets.h"

#include "app/msg_wnd.h"

namespace kx::test {
namespace {

using namespace std::chrono_literals;
using sdk::PacketId;
using sdk::test::Client;

class SdkProgramMalformedTest : public MainWndTest {};

TEST_F(SdkProgramMalformedTest, EachBadClientIsClosedAndTheProgramGoesOn) {
    std::vector<EmulatedDevice> devices;
    for (emu::DeviceModel m : {emu::DeviceModel::Keyboard, emu::DeviceModel::Mouse,
                               emu::DeviceModel::MousePad, emu::DeviceModel::Headset})
        devices.push_back(Emulate(m));
    CMainWnd& wnd = *m_wnd;
    ASSERT_TRUE(WaitUntil([&] { return wnd.ConnectedDevices().size() == 4; }, 20000));
    sdk::ServerOptions o;
    o.port = 0;
    o.stallLimit = 300ms;
    ASSERT_TRUE(wnd.StartSdkServer(o));

    Client good(wnd.SdkPort());
    good.Send(0, PacketId::RequestProtocolVersion, {4, 0, 0, 0});
    good.Packet(PacketId::RequestProtocolVersion);
    std::uint32_t turn = 0;
    for (const sdk::test::MalformedCase& c : sdk::test::MalformedCases()) {
        Client bad(wnd.SdkPort());
        bad.Send(c.bytes);
        // The server thread closes it on its own; the window need not run meanwhile.
        const bool closed = bad.ClosedByServer();
        EXPECT_TRUE(closed) << c.what;
        EXPECT_EQ(good.Count(), 4u) << c.what;

        // A mode each turn on the next device, another than the one it shows.
        const std::uint32_t device = turn++ % 4;
        good.Send(device, PacketId::RequestControllerData, {4, 0, 0, 0});
        const std::uint32_t mode =
            sdk::test::ActiveMode(good.Packet(PacketId::RequestControllerData)) == 1 ? 2 : 1;
        const int index = wnd.ConnectedDevices()[static_cast<int>(device)];
        model::CCorvantaUSBDevice* d = wnd.Entry(index)->GetDevice();
        const int before = d->GetLightSettingRecord().mode;
        good.Send(device, PacketId::UpdateMode, sdk::test::ModeBody(mode, "", 2, 4, {1, 2, 3}));
        EXPECT_TRUE(WaitUntil([&] { return d->GetLightSettingRecord().mode != before; }, 5000))
            << c.what << ": device " << device << " took no mode";
        EXPECT_TRUE(d->WaitForCommands(5000)) << c.what;
        EXPECT_EQ(wnd.OpenNotice(), nullptr) << c.what << ": a write failed";
    }
    EXPECT_EQ(Client(wnd.SdkPort()).Count(), 4u);
}

} // namespace
} // namespace kx::test
