// The mouse page built from the real skin, on a private virtual bus with the
// emulated mouse or its receiver, and a user data folder of its own.
#pragma once

#include "model/keyboard/keyboard_page_fixture.h"

#include "device/model/mouse/corvanta_mouse_device.h"
#include "device/model/mouse/mouse_buttons.h"
#include "device/protocol/mouse_defs.h"

namespace kx::model::test {

// The mouse with its page refreshes counted, and the thread they ran on.
class RecordingMouse : public CCorvantaMouseDevice {
public:
    // The thread is noted first and the counter raised last. A test that sees the count move
    // therefore knows the base refresh is finished and the thread pointer is set.
    void RefreshPage() override {
        lastRefreshThread = QThread::currentThread();
        CCorvantaMouseDevice::RefreshPage();
        ++refreshes;
    }
    // Atomic, because a refresh on another thread is one of the things the tests must be able to
    // notice.
    std::atomic<int> refreshes{0};
    QThread* lastRefreshThread = nullptr;
};

// The kind of event collection each link hands the mouse.
inline constexpr int kKindWired = kTypeMouse;
inline constexpr int kKindReceiver = kTypeMouseReceiver;

// Ties together what must match for one link: the emulated device, the link type of the commands
// and the kind of the event collection. Tests loop over the table to run the same steps on both.
struct MouseLink {
    const char* what;
    emu::DeviceModel model;
    int link;
    int eventKind;
};
inline constexpr MouseLink kMouseLinks[] = {
    {"wired", emu::DeviceModel::Mouse, proto::kLinkWired, kKindWired},
    {"receiver", emu::DeviceModel::MouseReceiver, proto::kLinkWireless, kKindReceiver},
};

// Builds one page for each test but plugs in no mouse. A test calls Connected, or Emulate, Attach
// and OnConnected itself when something has to happen in between, and AttachEvents when it needs
// the mouse's events.
class MousePageTest : public kx::test::EmulatedKeyboardTest {
protected:
    MousePageTest() {
        CReportTransport::GuardThread(std::this_thread::get_id());
        // Points the user data folder at the temporary one. This happens before the page is built,
        // so the page does not start from the real user's files.
        setenv("XDG_DATA_HOME", m_data.Path().c_str(), 1);
        m_ctx.SetResourcePath(QString::fromStdString((paths::ProgramFolder() / "skin").string()));
        // The name is wrapped, so CorvantaMouseDevice is registered as CCorvantaMouseDeviceUI. The
        // creators must be known before the builder meets these names in the layout; the first one
        // makes the page a RecordingMouse, which the cast below relies on.
        auto reg = [this](const char* name, ui::CControlFactory::Creator create) {
            m_ctx.Factory().RegistControl(QStringLiteral("C%1UI").arg(name), std::move(create));
        };
        reg("CorvantaMouseDevice", [] { return new RecordingMouse(); });
        reg("DeviceKeyButton", [] { return new CDeviceKeyButtonUI(); });
        reg("SelectPanel", [] { return new CSelectPanelUI(); });
        m_host.resize(900, 520);
        m_pm.Init(&m_host);
        const DeviceLayoutRow& layout = DeviceLayouts()[kx::kPageMouse];
        ui::CDialogBuilder builder;
        ui::CControlUI* root = builder.Create(layout.deviceLayout, nullptr, &m_pm);
        m_pm.AttachDialog(root);
        m_page = dynamic_cast<RecordingMouse*>(root);
        // Fatal assertions cannot be used in a constructor, so the failure is added by hand. The
        // page pointer stays null, which the destructor allows for.
        if (!m_page) {
            ADD_FAILURE() << "mouse page not built: " << builder.GetLastError().toStdString();
            return;
        }
        m_page->SetHidSystem(m_system);
        m_page->SetLayoutPath(layout.deviceLayout);
        m_page->SetKeyCount(layout.keyCount);
        m_page->SetLightCount(layout.lightCount);
        m_page->SetPageIndex(kx::kPageMouse);
        m_page->SetFamilyName("mouse");
        m_page->SetIdentity(SupportedDevices()[4]);
        m_page->SetDeviceKind(DevicePages()[kx::kPageMouse].deviceKind);
        // Called last, after the layout, counts, identity and device kind have been set on the
        // page.
        m_page->BuildPage();
    }
    // The threads stop first, so no exchange can still be running when the count is compared. A
    // count above the one taken at construction means this test talked to the device on the
    // guarded thread.
    ~MousePageTest() override {
        if (m_page)
            m_page->StopThreads();
        EXPECT_EQ(CReportTransport::GuardedThreadExchanges(), m_uiExchanges)
            << "a device exchange ran on the UI thread";
    }

    // Waits for the queued commands. A timeout fails the test but ends only this function, so the
    // caller goes on with its next line.
    void Settle() { ASSERT_TRUE(m_page->WaitForCommands()); }
    // Turns a write that reports through a callback into a plain result. When no answer comes in
    // time, the lowest int is returned, so a missing reply cannot pass for a result code.
    int ResultOf(const std::function<void(ResultFn)>& write) {
        std::optional<int> result;
        write([&result](int r) { result = r; });
        EXPECT_TRUE(WaitUntil([&] { return result.has_value(); }, 10000));
        return result.value_or(std::numeric_limits<int>::min());
    }
    // Opens the page's command transport as the main window does: link 1 wired, 2 receiver.
    bool Attach(const kx::test::EmulatedDevice& d, int link) {
        // The transport owns a handle for each link, and only the one in use is opened. The link
        // type is set before the transport is marked open, so the first command already takes the
        // right handle.
        CReportTransport& t = m_page->CommandTransport();
        CHidDevice& handle = link == proto::kLinkWireless ? t.WirelessDevice() : t.WiredDevice();
        if (!handle.Open(CommandPath(*d.device), true, true, true, false))
            return false;
        t.SetLinkType(link);
        t.SetOpen(true);
        return true;
    }
    void Detach() {
        CReportTransport& t = m_page->CommandTransport();
        // The transport is marked closed before the handles go. Both are closed because this
        // method is not told which link was in use.
        t.SetOpen(false);
        t.WiredDevice().Close();
        t.WirelessDevice().Close();
    }
    // Events arrive on a collection of their own, apart from the command path opened by Attach, so
    // a test can have commands without events.
    bool AttachEvents(const kx::test::EmulatedDevice& d, int kind) {
        return m_page->SetEventInterface(d.device->NotificationCollection()->Path(), kind);
    }
    // Plugs the mouse on one link and reads it as a connect does.
    kx::test::EmulatedDevice Connected(const MouseLink& l) {
        // The reads started by OnConnected are finished when this returns. The caller must keep
        // the returned device for as long as it uses the mouse.
        auto d = Emulate(l.model);
        EXPECT_TRUE(Attach(d, l.link)) << l.what;
        m_page->OnConnected();
        Settle();
        return d;
    }
    // Record `profile` as the emulated mouse holds it.
    static proto::mouse::Record StoredRecord(const emu::KeyboardCore& core, int profile = 0) {
        // Records start kRecordStride bytes apart, so profile 2 begins at twice the stride. The
        // area must reach to the end of the wanted record, as the copy does not check it.
        const std::vector<std::uint8_t> area = core.Area(emu::MemoryArea::Profile);
        proto::mouse::Record r{};
        const auto at = static_cast<std::size_t>(profile) * proto::mouse::kRecordStride;
        std::copy_n(area.begin() + static_cast<long>(at), r.size(), r.begin());
        return r;
    }
    // The position is stored low byte first: bytes 0x2C and 0x01 give 0x012C, which is 300.
    static int StageX(const proto::mouse::Record& r, int stage) {
        const std::size_t at = proto::mouse::rec::kStages +
                               static_cast<std::size_t>(stage) * proto::mouse::rec::kStageSize +
                               proto::mouse::rec::kStageXLow;
        return r[at] | r[at + 1] << 8;
    }
    // Gives null when the control is of another type than asked for, so a wrong T looks the same
    // as a missing control.
    template <class T = ui::CControlUI> T* Control(const QString& name) {
        return dynamic_cast<T*>(m_pm.FindControl(name));
    }
    std::filesystem::path DataFolder() const {
        return std::filesystem::path(m_data.Path()) / "Kestrelix" / "mouse";
    }

    // The count belongs to the class and runs on across tests, so its starting value is kept and
    // only the difference matters.
    const int m_uiExchanges = CReportTransport::GuardedThreadExchanges();
    kx::test::TempDir m_data;
    ui::CResourceContext m_ctx;
    QWidget m_host;
    // Holds the address of m_ctx and is later bound to m_host. Members are destroyed in reverse
    // order, so both must stay declared before it.
    ui::CPaintManagerUI m_pm{&m_ctx};
    RecordingMouse* m_page = nullptr;
};

} // namespace kx::model::test
