// The pad's page built from the real skin against the emulated pad on a
// private virtual bus: connecting, the record both ways through the pad's
// memory, its own profile button, the phone on its charging surface and the
// stopping of its threads.
#include "model/keyboard/keyboard_page_fixture.h"

#include "device/model/mousepad/corvanta_mouse_pad_device.h"
#include "device/protocol/mousepad_defs.h"

namespace kx::model::test {
namespace {

using namespace proto::pad;

class RecordingPad : public CCorvantaMousePadDevice {
public:
    void RefreshPage() override {
        CCorvantaMousePadDevice::RefreshPage();
        ++refreshes;
    }
    std::atomic<int> refreshes{0};
};

class PadPageTest : public kx::test::EmulatedKeyboardTest {
protected:
    PadPageTest() {
        CReportTransport::GuardThread(std::this_thread::get_id());
        setenv("XDG_DATA_HOME", m_data.Path().c_str(), 1);
        m_ctx.SetResourcePath(QString::fromStdString((paths::ProgramFolder() / "skin").string()));
        auto reg = [this](const char* name, ui::CControlFactory::Creator create) {
            m_ctx.Factory().RegistControl(QStringLiteral("C%1UI").arg(name), std::move(create));
        };
        reg("CorvantaMousePadDevice", [] { return new RecordingPad(); });
        reg("DeviceKeyButton", [] { return new CDeviceKeyButtonUI(); });
        reg("SelectPanel", [] { return new CSelectPanelUI(); });
        m_host.resize(800, 420);
        m_pm.Init(&m_host);
        const DeviceLayoutRow& layout = DeviceLayouts()[kPageMousePad];
        ui::CDialogBuilder builder;
        ui::CControlUI* root = builder.Create(layout.deviceLayout, nullptr, &m_pm);
        m_pm.AttachDialog(root);
        m_page = dynamic_cast<RecordingPad*>(root);
        if (!m_page) {
            ADD_FAILURE() << "pad page not built: " << builder.GetLastError().toStdString();
            return;
        }
        m_page->SetHidSystem(m_system);
        m_page->SetLayoutPath(layout.deviceLayout);
        m_page->SetKeyCount(layout.keyCount);
        m_page->SetLightCount(layout.lightCount);
        m_page->SetPageIndex(kPageMousePad);
        m_page->SetFamilyName("MousePad");
        m_page->SetIdentity(SupportedDevices()[8]);
        m_page->SetDeviceKind(kKindMousePad);
        m_page->BuildPage();
        m_pad = Emulate(emu::DeviceModel::MousePad);
    }
    ~PadPageTest() override {
        if (m_page)
            m_page->StopThreads();
        EXPECT_EQ(CReportTransport::GuardedThreadExchanges(), m_uiExchanges)
            << "a device exchange ran on the UI thread";
    }

    void Connect() {
        CReportTransport& t = m_page->CommandTransport();
        ASSERT_TRUE(t.WiredDevice().Open(CommandPath(*m_pad.device), true, true, true, false));
        t.SetLinkType(proto::kLinkWired);
        t.SetOpen(true);
        m_page->OnConnected();
        ASSERT_TRUE(m_page->WaitForCommands());
        ASSERT_TRUE(m_page->WaitForCommands()); // the record read asked for after the profile
    }
    Record Stored(int profile) const {
        const auto area = m_pad.core->Area(emu::MemoryArea::Profile);
        Record r{};
        std::copy_n(area.begin() + profile * static_cast<long>(proto::pad::kRecordStride), r.size(),
                    r.begin());
        return r;
    }
    int Write() {
        std::optional<int> result;
        m_page->WriteProfileRecord([&result](int r) { result = r; });
        EXPECT_TRUE(WaitUntil([&] { return result.has_value(); }, 10000));
        return result.value_or(-999);
    }
    void Send(std::uint16_t code) { ASSERT_TRUE(m_pad.firmware->SendEvent(code)); }
    QString PageText(const char* name) const {
        ui::CControlUI* c = m_pm.FindSubControlByName(m_page, QString::fromLatin1(name));
        return c ? c->GetTextRaw() : QStringLiteral("(missing)");
    }

    const int m_uiExchanges = CReportTransport::GuardedThreadExchanges();
    kx::test::TempDir m_data;
    ui::CResourceContext m_ctx;
    QWidget m_host;
    ui::CPaintManagerUI m_pm{&m_ctx};
    RecordingPad* m_page = nullptr;
    kx::test::EmulatedDevice m_pad;
};

TEST_F(PadPageTest, PageBindsFifteenLampsAndNoKeys) {
    ASSERT_NE(m_page, nullptr);
    EXPECT_EQ(m_page->GetClass(), QStringLiteral("CorvantaMousePadDevice"));
    EXPECT_EQ(m_page->GetKeyCount(), 0);
    for (int i = 0; i < proto::pad::kLamps; ++i)
        EXPECT_NE(m_page->LightButton(i), nullptr) << i;
    EXPECT_NE(m_page->GetSelectPanel(), nullptr);
    EXPECT_EQ(PageText("mousepad_phone_type"), QStringLiteral("Phone_type_no_device"));
}

TEST_F(PadPageTest, ConnectKeepsThePadsOwnBytesBesideTheProfilesLight) {
    m_pad.core->SelectProfile(1, std::nullopt);
    m_pad.core->SwitchLightMode(7);
    Connect();
    const PadRecord kept = m_page->KeptRecord();
    const Record device = Stored(1);
    const LightSetting light = m_page->GetLightSetting();
    EXPECT_EQ(kept.bytes[rec::kIndex], 1);
    EXPECT_EQ(kept.bytes[rec::kMode], light.mode);
    EXPECT_FALSE(kept.modeRaw);
    EXPECT_EQ(kept.bytes[rec::kSpeed], light.speed);
    EXPECT_EQ(kept.bytes[rec::kDirection], device[rec::kDirection]);
    for (std::size_t i = rec::kKeptFirst; i < proto::pad::kRecordSize; ++i)
        EXPECT_EQ(kept.bytes[i], device[i]) << i;
    EXPECT_TRUE(m_page->PreviewRunning());
    EXPECT_GT(m_page->refreshes.load(), 0);
}

TEST_F(PadPageTest, LightingChangeWritesTheRecordOfTheCurrentProfile) {
    m_pad.core->SelectProfile(1, std::nullopt);
    Connect();
    const Record before = Stored(1);
    LightSetting light = m_page->GetLightSetting();
    light.mode = 2;
    light.brightness = 1;
    light.speed = 3;
    light.direction = 0; // the device's direction byte stays
    light.multicolor = 0;
    light.red = 10;
    light.green = 20;
    light.blue = 30;
    m_page->SetLightSettingRecord(light);
    m_page->ApplyLightSettings();
    ASSERT_EQ(Write(), proto::kResultOk);
    const Record after = Stored(1);
    const std::uint8_t expected[] = {1, 2, 1, 1, before[rec::kDirection], 0, 10, 20, 30};
    for (std::size_t i = 0; i < std::size(expected); ++i)
        EXPECT_EQ(after[i], expected[i]) << "byte " << i;
    for (std::size_t i = rec::kKeptFirst; i < proto::pad::kRecordSize; ++i)
        EXPECT_EQ(after[i], before[i]) << "byte " << i;
    EXPECT_EQ(Stored(0)[rec::kMode], 6) << "other profiles are untouched";
    // The profile keeps the setting too.
    EXPECT_EQ(m_page->Profile().ReadLightInfo().mode, 2);
}

TEST_F(PadPageTest, RefreshTakesTheDevicesLightAndKeepsAnUnknownModeAsRead) {
    Connect();
    m_pad.core->SwitchLightMode(7);
    m_page->OnRefreshRequest();
    ASSERT_TRUE(m_page->WaitForCommands());
    // The shipped mode list gives mode value 7 the index 7; speed byte 2 is level 2.
    EXPECT_EQ(m_page->KeptRecord().bytes[rec::kMode], 7);
    EXPECT_EQ(m_page->KeptRecord().bytes[rec::kSpeed], 4 - Stored(0)[rec::kSpeed]);
    m_pad.core->SwitchLightMode(0x03 + 0x40); // a value no mode of the list has
    m_page->OnRefreshRequest();
    ASSERT_TRUE(m_page->WaitForCommands());
    EXPECT_TRUE(m_page->KeptRecord().modeRaw);
    EXPECT_EQ(m_page->KeptRecord().bytes[rec::kMode], 0x43);
    ASSERT_EQ(Write(), proto::kResultOk);
    EXPECT_EQ(Stored(0)[rec::kMode], 0x43);
}

TEST_F(PadPageTest, ThePadsOwnProfileButtonRefreshesThePage) {
    Connect();
    ASSERT_TRUE(
        m_page->SetEventInterface(m_pad.device->NotificationCollection()->Path(), kTypeMousePad));
    EXPECT_TRUE(m_page->EventThreadRunning());
    const int refreshes = m_page->refreshes.load();
    // Another code from the pad does nothing.
    m_pad.core->SelectProfile(3, std::nullopt);
    Send(0x402);
    EXPECT_FALSE(WaitUntil([&] { return m_page->KeptRecord().bytes[rec::kIndex] == 3; }, 800));
    const std::optional<std::uint16_t> code = m_pad.core->SelectProfile(2, std::nullopt);
    ASSERT_EQ(code, kEventRefresh);
    Send(*code);
    ASSERT_TRUE(WaitUntil([&] { return m_page->KeptRecord().bytes[rec::kIndex] == 2; }));
    EXPECT_EQ(m_page->KeptRecord().bytes[rec::kMode], Stored(2)[rec::kMode]);
    EXPECT_TRUE(WaitUntil([&] { return m_page->refreshes.load() > refreshes; }));
    // The thread stops by its read being released, not by a time-out.
    m_page->CloseEventInterface(kTypeMousePad);
    EXPECT_FALSE(m_page->EventThreadRunning());
}

TEST_F(PadPageTest, PhoneKindIsShownForEveryByte) {
    Connect();
    const std::pair<std::uint8_t, const char*> cases[] = {
        {0, "Phone_type_no_device"}, {1, "Phone_type_iphone"},    {2, "Phone_type_samsung"},
        {3, "Phone_type_other"},     {4, "Phone_type_no_device"}, {0xFF, "Phone_type_no_device"},
    };
    for (const auto& [kind, text] : cases) {
        ASSERT_TRUE(m_pad.core->SetPowerByte(proto::kPowerPhoneKind, kind));
        m_page->RefreshPowerStatus();
        ASSERT_TRUE(m_page->WaitForCommands());
        EXPECT_EQ(m_page->LastPowerStatus()[proto::kPowerPhoneKind], kind);
        EXPECT_EQ(PageText("mousepad_phone_type"), QString::fromLatin1(text)) << int(kind);
        ui::CControlUI* icon = m_pm.FindSubControlByName(m_page, "mousepad_phone_icon");
        ASSERT_NE(icon, nullptr);
        EXPECT_TRUE(icon->GetBkImage().contains(QString::fromLatin1(text))) << int(kind);
    }
}

TEST_F(PadPageTest, PairsModeLeavesLampZeroAsItWas) {
    Connect();
    m_page->CommandTransport().SetSynchronised(true); // the preview thread stays out of it
    const PerKeyColor mark{9, 8, 7, 6};
    m_page->SetPreviewColor(0, mark);
    for (int i = 0; i < 20; ++i)
        m_page->RunPreviewStep(kPadPairsMode);
    EXPECT_EQ(m_page->GetPreviewColor(0), mark);
}

TEST_F(PadPageTest, PreviewRestsWhileNobodySeesTheLamps) {
    m_host.show();
    Connect();
    auto moving = [this] {
        const std::vector<PerKeyColor> before = m_page->PreviewColors();
        return WaitUntil([&] { return m_page->PreviewColors() != before; }, 300);
    };
    ASSERT_TRUE(moving()) << "the profile's wave runs while the page is seen";
    m_page->SetWindowShown(false);
    m_page->PushPreview();
    WaitUntil([] { return false; }, 50); // a step under way finishes
    EXPECT_FALSE(moving());
    m_page->SetWindowShown(true);
    m_page->PushPreview();
    EXPECT_TRUE(moving()) << "shown again, the lamps move on at once";
}

} // namespace
} // namespace kx::model::test
