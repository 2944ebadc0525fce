// The SDK server switched, moved and stopped from the settings window as a
// user does it (opened with the gear button, the switch clicked, the port and
// the address typed), with a raw client finding it, or not, where it was put.
#include "../mainwnd/main_wnd_fixture.h"
#include "raw_client.h"
#include "support/free_port.h"
#include "support/user_input.h"

#include "app/set_wnd.h"
#include "platform/debug_out.h"
#include "platform/settings_file.h"

#include <QTimer>

namespace kx::test {
namespace {

using sdk::test::Client;

class SdkSettingsTest : public MainWndTest {
protected:
    SdkSettingsTest() {
        setenv("XDG_CONFIG_HOME", m_data.Path().c_str(), 1);
        DebugOut::SetCapture(
            [this](std::string_view line) { m_debug += std::string(line) + "\n"; });
    }
    ~SdkSettingsTest() override { DebugOut::SetCapture(nullptr); }

    // Runs `act` on the settings window once the gear button has opened it,
    // it is active and its switch can be reached; then closes it with its
    // close button.
    void InSettings(const std::function<void(ui::CPaintManagerUI&)>& act) {
        bool done = false;
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        QTimer poll;
        QObject::connect(&poll, &QTimer::timeout, [&] {
            CSetWnd* set = m_wnd->SettingsWindow();
            if (set && !done && std::chrono::steady_clock::now() > end)
                return set->Close(0); // never came up: the test fails below
            // Keys go to the active window: the window must have come up first.
            if (done || !set || QApplication::activeWindow() != set->GetHWND() ||
                !WhyUnreachable(set->GetPaintManager().FindControl("sdk_server_check")).empty())
                return;
            done = true;
            act(set->GetPaintManager());
            EXPECT_TRUE(ClickLikeAUser(set->GetPaintManager().FindControl("closebtn")));
        });
        poll.start(10);
        ASSERT_TRUE(ClickLikeAUser(m_wnd->GetPaintManager().FindControl("setbtn")));
        EXPECT_TRUE(done);
    }

    std::string m_debug;
};

std::string Status(ui::CPaintManagerUI& pm) {
    return pm.FindControl("sdk_status_text")->GetText().toStdString();
}

TEST_F(SdkSettingsTest, TheSwitchThePortAndTheAddressTakeEffectAtOnce) {
    EmulatedDevice kb = Emulate(emu::DeviceModel::Keyboard);
    ASSERT_TRUE(WaitUntil([this] { return m_wnd->ConnectedDevices().size() == 1; }, 20000));
    m_wnd->ComeToFront();
    const std::uint16_t first = FreeLoopbackPort(), second = FreeLoopbackPort();
    const std::string at = "Lighting tools can connect at 127.0.0.1:";
    InSettings([&](ui::CPaintManagerUI& pm) {
        QWidget* port = pm.FindControl("sdk_port_edit");
        QWidget* address = pm.FindControl("sdk_address_edit");
        QWidget* power = pm.FindControl("sdk_server_check");
        EXPECT_EQ(Status(pm), "Off: no lighting tool can connect.");
        EXPECT_EQ(pm.FindControl("sdk_port_edit")->GetText(), "6742");

        // Off, a port past the range is clamped and nothing listens.
        ASSERT_TRUE(TypeLikeAUser(port, QStringLiteral("99999")));
        EXPECT_EQ(pm.FindControl("sdk_port_edit")->GetText(), "65535");
        ASSERT_TRUE(TypeLikeAUser(port, QString::number(first)));
        ASSERT_EQ(pm.FindControl("sdk_port_edit")->GetText(), QString::number(first));
        EXPECT_FALSE(Client(first).Connected());

        ASSERT_TRUE(ClickLikeAUser(power));
        EXPECT_EQ(Status(pm), at + std::to_string(first));
        EXPECT_EQ(Client(first).Count(), 1u);

        // A host name is never resolved: the server stays on loopback and says why.
        ASSERT_TRUE(TypeLikeAUser(address, QStringLiteral("lights.example")));
        EXPECT_EQ(Status(pm),
                  "Not an IP address, so the server stays on 127.0.0.1: lights.example");
        EXPECT_NE(m_debug.find("not an IP address, so it stays on 127.0.0.1: lights.example"),
                  std::string::npos)
            << m_debug;
        EXPECT_EQ(Client(first).Count(), 1u);

        ASSERT_TRUE(TypeLikeAUser(address, QStringLiteral("127.0.0.1")));
        ASSERT_TRUE(TypeLikeAUser(port, QString::number(second)));
        ASSERT_EQ(pm.FindControl("sdk_port_edit")->GetText(), QString::number(second));
        EXPECT_EQ(Status(pm), at + std::to_string(second));
        EXPECT_FALSE(Client(first).Connected());
        EXPECT_EQ(Client(second).Count(), 1u);
    });
    EXPECT_EQ(m_wnd->SdkPort(), second) << "the server runs on after the window closes";
    InSettings([&](ui::CPaintManagerUI& pm) {
        EXPECT_EQ(pm.FindControl("sdk_port_edit")->GetText(), QString::number(second));
        EXPECT_EQ(Status(pm), at + std::to_string(second));
        ASSERT_TRUE(ClickLikeAUser(pm.FindControl("sdk_server_check")));
        EXPECT_EQ(Status(pm), "Off: no lighting tool can connect.");
        EXPECT_FALSE(Client(second).Connected());
    });
    const kx::SettingsFile file(UserSettingsFile());
    EXPECT_EQ(file.Value("Sdk/SdkServer").toString(), "off");
    EXPECT_EQ(file.Value("Sdk/SdkPort").toInt(), second);
    EXPECT_EQ(file.Value("Sdk/SdkAddress").toString(), "127.0.0.1");
}

// What the program reads at its start: an address that is no literal leaves
// the server on loopback, with the reason in the debug output and the window.
TEST_F(SdkSettingsTest, AStoredHostNameLeavesTheServerOnLoopback) {
    kx::SettingsFile file(UserSettingsFile());
    const std::uint16_t port = FreeLoopbackPort();
    ASSERT_TRUE(file.SetValues(
        {{"Sdk/SdkServer", "on"}, {"Sdk/SdkPort", port}, {"Sdk/SdkAddress", "0.0.0.0.0"}}));
    const SdkStatus status =
        m_wnd->ApplySdkSettings(ReadSdkSettings(kx::SettingsFile(UserSettingsFile())));
    EXPECT_TRUE(status.running);
    EXPECT_EQ(status.address, "127.0.0.1");
    EXPECT_EQ(Client(port).Count(), 0u);
    EXPECT_NE(m_debug.find("not an IP address, so it stays on 127.0.0.1: 0.0.0.0.0"),
              std::string::npos);
    m_wnd->ComeToFront();
    InSettings([&](ui::CPaintManagerUI& pm) {
        EXPECT_EQ(Status(pm), "Not an IP address, so the server stays on 127.0.0.1: 0.0.0.0.0");
        EXPECT_EQ(pm.FindControl("sdk_address_edit")->GetText(), "0.0.0.0.0");
    });
}

} // namespace
} // namespace kx::test
