// The keyboard page built from the real skin, on a private virtual bus with
// the emulated keyboard, and a user data folder of its own.
#pragma once

#include "protocol/emulated_keyboard.h"
#include "support/temp_dir.h"

#include "device/access/supported_devices.h"
#include "device/model/base/device_key_button.h"
#include "device/model/base/select_panel.h"
#include "device/model/keyboard/corvanta_keyboard_device.h"
#include "firmware/keyboard/keyboard_events.h"
#include "platform/app_paths.h"
#include "ui/kx_ui.h"

#include <QCoreApplication>
#include <QThread>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <functional>
#include <limits>
#include <optional>
#include <thread>

namespace kx::model::test {

// The keyboard with its page refreshes counted, and the thread they ran on.
class RecordingKeyboard : public CCorvantaKeyboardDevice {
public:
    // The count rises after the base refresh has returned, so a test that waits on `refreshes`
    // sees a completed refresh.
    void RefreshPage() override {
        lastRefreshThread = QThread::currentThread();
        CCorvantaKeyboardDevice::RefreshPage();
        ++refreshes;
    }
    std::atomic<int> refreshes{0};
    // A plain pointer is enough because it is written before the atomic increment: a reader that
    // has seen the new count also sees this value.
    QThread* lastRefreshThread = nullptr;
};

// The header fields by which tests compare traffic. Payload, status and checksum are left out, and
// the defaulted comparison lets whole vectors of requests be checked in one expectation.
struct Request {
    std::uint8_t command;
    std::uint8_t length;
    std::uint16_t offset;
    bool operator==(const Request&) const = default;
};

inline std::vector<Request> Summary(const std::vector<proto::Frame>& frames) {
    std::vector<Request> out;
    for (const proto::Frame& f : frames)
        out.push_back({f[proto::kOffCommand], f[proto::kOffLength], proto::FrameOffset(f.data())});
    return out;
}

// The requests of one chunked transfer.
inline void Chunks(std::vector<Request>& out, std::uint8_t command, int total, int chunk,
                   int base = 0) {
    // With a total of 130 and chunks of 56, this adds lengths 56, 56 and 18 at offsets 0, 56 and
    // 112 past `base`. A total of 0 adds nothing. The chunk must be above 0 or the loop would not
    // end, and at most 255 to fit the length byte.
    for (int at = 0; at < total; at += chunk)
        out.push_back({command, static_cast<std::uint8_t>(std::min(chunk, total - at)),
                       static_cast<std::uint16_t>(base + at)});
}

// Runs the event loop until `done` holds or the time is up.
inline bool WaitUntil(const std::function<bool()>& done, int ms = 3000) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    // The condition is tested before the clock, so one that already holds succeeds without running
    // any events, and one met by the last round of events still counts after the deadline.
    while (!done()) {
        if (std::chrono::steady_clock::now() > end)
            return false;
        // Callbacks queued to this thread run here; sleeping alone would never deliver them.
        QCoreApplication::processEvents();
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return true;
}

// Writes straight into the emulated memory, as the keyboard itself would change it.
inline void WriteMemory(emu::KeyboardCore& core, std::uint8_t command, int offset,
                        const std::vector<std::uint8_t>& bytes) {
    // Longer data goes out as several frames, each at most one payload long and addressed at
    // `offset + at`. An empty vector sends none.
    for (std::size_t at = 0; at < bytes.size(); at += proto::kPayloadCapacity) {
        proto::Frame f{};
        f[proto::kOffReportId] = proto::kReportId;
        f[proto::kOffCommand] = command;
        const std::size_t n = std::min(proto::kPayloadCapacity, bytes.size() - at);
        f[proto::kOffLength] = static_cast<std::uint8_t>(n);
        proto::SetFrameOffset(f.data(), static_cast<std::uint32_t>(offset + at));
        std::copy_n(bytes.begin() + static_cast<long>(at), n, f.begin() + proto::kOffPayload);
        // Comes after the header and payload are filled in, because the checksum is computed from
        // the frame's bytes.
        proto::StoreChecksum(f.data());
        // A fatal failure returns from this helper but not from the test that called it.
        ASSERT_EQ(core.Handle(f.data(), f.size(), emu::Link::Wired).value()[proto::kOffStatus], 0);
    }
}

class KeyboardPageTest : public kx::test::EmulatedKeyboardTest {
protected:
    KeyboardPageTest() {
        // Names the test's own thread, which also runs the event loop, as the one where device
        // exchanges are counted; the destructor expects that count not to have moved.
        CReportTransport::GuardThread(std::this_thread::get_id());
        // Set before the page exists, so that the user data it looks up under this variable falls
        // in the temporary folder. The last argument replaces a value already in the environment.
        setenv("XDG_DATA_HOME", m_data.Path().c_str(), 1);
        m_ctx.SetResourcePath(QString::fromStdString((paths::ProgramFolder() / "skin").string()));
        auto reg = [this](const char* name, ui::CControlFactory::Creator create) {
            // The class name is wrapped to the registered form: "SelectPanel" becomes
            // "CSelectPanelUI".
            m_ctx.Factory().RegistControl(QStringLiteral("C%1UI").arg(name), std::move(create));
        };
        // The recording subclass takes the name of the real page, so the skin's layout builds the
        // counting version and the cast below succeeds.
        reg("CorvantaKeyboardDevice", [] { return new RecordingKeyboard(); });
        reg("DeviceKeyButton", [] { return new CDeviceKeyButtonUI(); });
        reg("SelectPanel", [] { return new CSelectPanelUI(); });
        m_host.resize(800, 420);
        m_pm.Init(&m_host);
        const DeviceLayoutRow& layout = DeviceLayouts()[kx::kPageKeyboard];
        ui::CDialogBuilder builder;
        ui::CControlUI* root = builder.Create(layout.deviceLayout, nullptr, &m_pm);
        m_pm.AttachDialog(root);
        // Null both when the builder returned nothing and when the root is of another type, so one
        // check covers the two.
        m_page = dynamic_cast<RecordingKeyboard*>(root);
        if (!m_page) {
            ADD_FAILURE() << "keyboard page not built: " << builder.GetLastError().toStdString();
            // The constructor still completes here, which means the destructor will run with a
            // null page and has to test for it.
            return;
        }
        m_page->SetHidSystem(m_system);
        m_page->SetLayoutPath(layout.deviceLayout);
        m_page->SetKeyCount(layout.keyCount);
        m_page->SetLightCount(layout.lightCount);
        m_page->SetPageIndex(kx::kPageKeyboard);
        m_page->SetFamilyName("keyboard");
        m_page->SetIdentity(SupportedDevices()[0]);
        m_page->SetDeviceKind(0);
        // Comes last, once the page has its HID system, layout, counts and identity to build from.
        m_page->BuildPage();
    }
    ~KeyboardPageTest() override {
        // Worker threads end before the exchange count is read and before the fixture's members
        // are destroyed.
        if (m_page)
            m_page->StopThreads();
        EXPECT_EQ(CReportTransport::GuardedThreadExchanges(), m_uiExchanges)
            << "a device exchange ran on the UI thread";
    }

    // Lets the exchanges asked for so far and their continuations finish.
    void Settle() { ASSERT_TRUE(m_page->WaitForCommands()); }
    // Runs a device write and returns its result code once it came back.
    int ResultOf(const std::function<void(ResultFn)>& write) {
        std::optional<int> result;
        write([&result](int r) { result = r; });
        EXPECT_TRUE(WaitUntil([&] { return result.has_value(); }, 10000));
        // A write that does not come back within ten seconds fails the test and yields the lowest
        // int, so it cannot pass for an ordinary result code.
        return result.value_or(std::numeric_limits<int>::min());
    }
    bool LinkUp() {
        std::optional<bool> up;
        m_page->CheckLink([&up](bool u) { up = u; });
        EXPECT_TRUE(WaitUntil([&] { return up.has_value(); }, 10000));
        // No answer in time is reported as a failure and then reads as link down.
        return up.value_or(false);
    }

    // Opens the page's command transport on the emulated device: link 1 wired, 2 receiver.
    bool Attach(const kx::test::EmulatedDevice& d, int link = proto::kLinkWired) {
        return m_page->OpenCommand(CommandPath(*d.device), link);
    }
    bool AttachEvents(const kx::test::EmulatedDevice& d, int kind = kTypeKeyboard) {
        return m_page->SetEventInterface(d.device->NotificationCollection()->Path(), kind);
    }
    std::filesystem::path DataFolder() const {
        return std::filesystem::path(m_data.Path()) / "Kestrelix" / "keyboard";
    }

    // The counter is static and runs on across tests, so its starting value is kept and compared
    // at the end.
    const int m_uiExchanges = CReportTransport::GuardedThreadExchanges();
    kx::test::TempDir m_data;
    // Declared ahead of `m_pm`, which is given its address, so it is constructed first and
    // destroyed last. The same order keeps `m_host` alive for the paint manager.
    ui::CResourceContext m_ctx;
    QWidget m_host;
    ui::CPaintManagerUI m_pm{&m_ctx};
    // Points into the dialog attached to `m_pm`; the fixture itself never deletes it.
    RecordingKeyboard* m_page = nullptr;
};

} // namespace kx::model::test
