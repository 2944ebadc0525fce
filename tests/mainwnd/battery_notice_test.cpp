// Low-battery notices from the main window: the emulated mouse on its 2.4 GHz
// receiver reports a falling charge and a notification server on a private
// bus hears each mark once; the tray's tooltip shows the level; while the
// window is hidden the charge is still read, at most once a minute.
#include "main_wnd_fixture.h"

#include "panels/mp_device_power_ui.h"
#include "support/notification_server.h"
#include "support/private_bus.h"

#include <QDBusConnectionInterface>
#include <QTest>

namespace kx::test {
namespace {

class BatteryNoticeTest : public MainWndTest {
protected:
    void SetUp() override {
        if (m_bus.Address().empty())
            GTEST_SKIP() << m_bus.Why();
        m_server = std::make_unique<NotificationServer>(m_bus.Address(), true);
        ASSERT_TRUE(m_server->Ok());
        ASSERT_TRUE(
            QDBusConnection::connectToBus(QString::fromStdString(m_bus.Address()), kProgramBus)
                .isConnected());
        m_wnd->SetNoticeBus(kProgramBus);
        m_mouse = Emulate(emu::DeviceModel::MouseReceiver);
        ASSERT_TRUE(WaitUntil([this] {
            return Mouse() && Mouse()->CommandTransport().IsWireless() && View() &&
                   View()->LastCharge() && !Mouse()->CommandsPending();
        }));
    }
    ~BatteryNoticeTest() override {
        m_server.reset();
        QDBusConnection::disconnectFromBus(kProgramBus);
    }
    model::CCorvantaUSBDevice* Mouse() const {
        panels::CDeviceOptionUI* e = m_wnd->Entry(m_wnd->EntryOfPage(kPageMouse));
        return e && e->IsShown() ? e->GetDevice() : nullptr;
    }
    panels::CMpDevicePowerUI* View() const {
        return dynamic_cast<panels::CMpDevicePowerUI*>(Mouse()->GetPowerView());
    }
    // The mouse's sensors say so, and the program reads its power status.
    void Report(int percent, std::uint8_t state) {
        ASSERT_TRUE(m_mouse.core->SetPowerByte(proto::kPowerCharge, std::uint8_t(percent)));
        ASSERT_TRUE(m_mouse.core->SetPowerByte(proto::kPowerState, state));
        Mouse()->RefreshPowerStatus();
        ASSERT_TRUE(WaitUntil([&] {
            return View()->LastCharge()->percent == percent && !Mouse()->CommandsPending();
        })) << percent;
    }
    std::vector<QString> Bodies() {
        QCoreApplication::processEvents();
        std::vector<QString> bodies;
        for (const QDBusMessage& m : m_server->Calls())
            bodies.push_back(m.arguments().value(4).toString());
        return bodies;
    }
    long PowerReads() const {
        const auto requests = m_mouse.log->Requests();
        return std::count_if(requests.begin(), requests.end(), [](const auto& f) {
            return f[proto::kOffCommand] == proto::kCmdReadPowerStatus;
        });
    }

    static inline const QString kProgramBus = QStringLiteral("kx-test-battery-bus");
    PrivateBus m_bus;
    std::unique_ptr<NotificationServer> m_server;
    EmulatedDevice m_mouse;
};

TEST_F(BatteryNoticeTest, AFallingChargeGivesOneNoticePerMark) {
    for (int percent : {16, 14, 13, 4})
        Report(percent, proto::kPowerStateBattery);
    ASSERT_TRUE(WaitUntil([this] { return Bodies().size() >= 2; }));
    QTest::qWait(200); // nothing more on its way
    const std::vector<QString> bodies = Bodies();
    ASSERT_EQ(bodies.size(), 2u);
    EXPECT_TRUE(bodies[0].contains("14")) << bodies[0].toStdString();
    EXPECT_TRUE(bodies[1].contains("4")) << bodies[1].toStdString();
    const QDBusMessage first = m_server->Calls()[0];
    EXPECT_EQ(first.arguments().value(0).toString(), "Kestrelix");
    EXPECT_EQ(first.arguments().value(2).toString(), "org.kestrelix.Kestrelix") << "its icon";
    const QString name = m_wnd->DeviceNameOf(Mouse());
    EXPECT_FALSE(name.isEmpty());
    EXPECT_TRUE(bodies[0].contains(name)) << bodies[0].toStdString();
    EXPECT_TRUE(m_wnd->TrayTooltip().contains(name + ": 4 %"))
        << m_wnd->TrayTooltip().toStdString();
}

// (Through its receiver the mouse always runs on its battery: charging is the
// watch's own test's to show.)
TEST_F(BatteryNoticeTest, RisingAboveTheMarkArmsItAgain) {
    Report(14, proto::kPowerStateBattery);
    Report(15, proto::kPowerStateBattery);
    ASSERT_TRUE(WaitUntil([this] { return Bodies().size() == 1; }));
    Report(30, proto::kPowerStateBattery);
    Report(12, proto::kPowerStateBattery);
    ASSERT_TRUE(WaitUntil([this] { return Bodies().size() == 2; }));
    EXPECT_TRUE(Bodies()[1].contains("12"));
}

TEST_F(BatteryNoticeTest, HiddenTheChargeIsReadAtMostOnceAMinute) {
    Mouse()->SetWindowHidden(true);
    const long before = PowerReads();
    Report(14, proto::kPowerStateBattery); // read: the first since the window hid
    EXPECT_EQ(PowerReads(), before + 1);
    ASSERT_TRUE(WaitUntil([this] { return Bodies().size() == 1; })) << "told while hidden";
    Mouse()->RefreshPowerStatus();
    Mouse()->RefreshPowerStatus();
    EXPECT_TRUE(Mouse()->WaitForCommands());
    EXPECT_EQ(PowerReads(), before + 1) << "not read again within the minute";
    Mouse()->SetWindowHidden(false);
    Report(13, proto::kPowerStateBattery);
    EXPECT_GE(PowerReads(), before + 2);
}

} // namespace
} // namespace kx::test
