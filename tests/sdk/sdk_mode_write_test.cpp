// A mode set by an SDK client goes through the lighting panel's path, so a
// device refusing its record write gives what it gives there: the device
// keeps its record, the user is told, the debug output names the write, and
// the setting stays the user's (the client sees it as the active mode) to be
// sent when the device answers again. Taken, the write reaches the record and
// tells nothing.
#include "../mainwnd/main_wnd_fixture.h"
#include "raw_client.h"

#include "app/msg_wnd.h"
#include "device/protocol/protocol_defs.h"
#include "panels/light_control_ui.h"
#include "platform/debug_out.h"

#include <algorithm>

namespace kx::test {
namespace {

using sdk::PacketId;
using sdk::test::Bytes;
using sdk::test::Client;

struct ModeWriteCase {
    const char* name;
    emu::DeviceModel model;
    bool refused;
};

class SdkModeWriteTest : public MainWndTest, public ::testing::WithParamInterface<ModeWriteCase> {
protected:
    std::vector<std::uint8_t> Record() const {
        const auto area = m_dev.core->Area(emu::MemoryArea::Profile);
        return {area.begin(), area.begin() + 64};
    }
    std::string NoticeText() const {
        CMsgWnd* notice = m_wnd->OpenNotice();
        if (!notice || !notice->GetHWND()->isVisible())
            return {};
        return notice->GetPaintManager().FindControl("MessageText")->GetText().toStdString();
    }

    EmulatedDevice m_dev;
};

TEST_P(SdkModeWriteTest, TheClientsModeFaresAsTheLightingPanelsDoes) {
    m_dev = Emulate(GetParam().model);
    ASSERT_TRUE(WaitUntil([this] { return m_wnd->ConnectedDevices().size() == 1; }, 20000));
    model::CCorvantaUSBDevice* device = m_wnd->Entry(m_wnd->ConnectedDevices()[0])->GetDevice();
    ASSERT_TRUE(device->WaitForCommands());
    m_wnd->ShowWindow(true);
    sdk::ServerOptions o;
    o.port = 0;
    ASSERT_TRUE(m_wnd->StartSdkServer(o));
    const std::vector<std::uint8_t> before = Record();
    const LightSetting light = device->GetLightSettingRecord();

    if (GetParam().refused)
        m_dev.firmware->SetStatusFault(proto::kCmdWriteProfileData, proto::kStatusFailed);
    std::vector<std::string> lines;
    DebugOut::SetCapture([&](std::string_view line) { lines.emplace_back(line); });
    Client client(m_wnd->SdkPort());
    client.Send(0, PacketId::RequestProtocolVersion, {4, 0, 0, 0});
    client.Packet(PacketId::RequestProtocolVersion);
    constexpr std::uint32_t kMode = 2;
    client.Send(0, PacketId::UpdateMode, sdk::test::ModeBody(kMode, "", 1, 3, {0, 0x80, 0xFF}));
    ASSERT_TRUE(WaitUntil([&] { return device->GetLightSettingRecord().mode != light.mode; }, 5000))
        << "the mode never reached the device's page";
    ASSERT_TRUE(device->WaitForCommands(10000));
    DebugOut::SetCapture(nullptr);

    const std::string notice =
        GetParam().refused
            ? m_wnd->GetPaintManager()
                  .GetText(QString::fromLatin1(model::CCorvantaUSBDevice::kWriteFailedText))
                  .toStdString()
            : std::string();
    const bool logged = std::any_of(lines.begin(), lines.end(), [](const std::string& l) {
        return l.find(": profile record not written (result -102)") != std::string::npos;
    });
    EXPECT_EQ(logged, GetParam().refused);
    if (GetParam().refused) {
        EXPECT_EQ(Record(), before) << "the device keeps its record";
        ASSERT_TRUE(WaitUntil([&] { return !NoticeText().empty(); })) << "the user was not told";
    } else {
        EXPECT_NE(Record(), before) << "the mode never reached the device's record";
        QCoreApplication::processEvents();
    }
    EXPECT_EQ(NoticeText(), notice);
    EXPECT_EQ(device->GetLightSettingRecord().speed, 1);
    EXPECT_EQ(device->GetLightSettingRecord().brightness, 3);
    ASSERT_NE(m_wnd->LightPanelOf(device), nullptr);
    EXPECT_EQ(m_wnd->LightPanelOf(device)->GetMode(), device->GetLightSettingRecord().mode)
        << "the lighting panel shows the client's mode";
    // The client goes on, and sees the mode as the page shows it.
    client.Send(0, PacketId::RequestControllerData, {4, 0, 0, 0});
    EXPECT_EQ(sdk::test::ActiveMode(client.Packet(PacketId::RequestControllerData)),
              static_cast<std::int32_t>(kMode));
}

INSTANTIATE_TEST_SUITE_P(
    Devices, SdkModeWriteTest,
    ::testing::Values(ModeWriteCase{"KeyboardTakes", emu::DeviceModel::Keyboard, false},
                      ModeWriteCase{"KeyboardRefuses", emu::DeviceModel::Keyboard, true},
                      ModeWriteCase{"MouseTakes", emu::DeviceModel::Mouse, false},
                      ModeWriteCase{"MouseRefuses", emu::DeviceModel::Mouse, true},
                      ModeWriteCase{"PadTakes", emu::DeviceModel::MousePad, false},
                      ModeWriteCase{"PadRefuses", emu::DeviceModel::MousePad, true}),
    [](const ::testing::TestParamInfo<ModeWriteCase>& p) { return std::string(p.param.name); });

} // namespace
} // namespace kx::test
