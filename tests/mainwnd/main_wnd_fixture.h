// The main window built from the real skin under the offscreen platform, its
// discovery watching a private virtual bus with emulated devices.
#pragma once

#include "protocol/emulated_keyboard.h"
#include "support/scoped_locale.h"
#include "support/temp_dir.h"

#include "app/control_creation.h"
#include "app/language_service.h"
#include "app/main_wnd.h"
#include "device/model/keyboard/corvanta_keyboard_device.h"
#include "panels/device_option_ui.h"
#include "platform/app_paths.h"
#include "ui/kx_ui.h"

#include <QCoreApplication>
#include <chrono>
#include <functional>
#include <thread>

namespace kx::test {

// Builds the real main window against emulated devices and gives tests ways to wait for it.
// WaitUntil runs the event loop between checks, because the window's work is handed back to this
// thread; it tests the condition at least once and returns false after the time limit. The
// constructor plugs in devices, prepares resources and creates the window, and returns after the
// first discovery pass. KeyboardLive and Settle then tell a test when the device can be used and
// when its commands are done.
inline bool WaitUntil(const std::function<bool()>& done, int ms = 5000) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    while (!done()) {
        if (std::chrono::steady_clock::now() > end)
            return false;
        QCoreApplication::processEvents();
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return true;
}

class MainWndTest : public EmulatedKeyboardTest {
protected:
    // present: devices already plugged in when the program starts.
    // skin: another skin folder than the program's.
    // sessionLocale: LANG of the session the program starts in (LC_ALL and
    // LC_MESSAGES unset).
    explicit MainWndTest(int storedLanguageId = 0,
                         std::initializer_list<emu::DeviceModel> present = {},
                         const std::filesystem::path& skin = {},
                         const char* sessionLocale = "C.UTF-8")
        : m_locale(sessionLocale) {
        CReportTransport::GuardThread(std::this_thread::get_id());
        if (storedLanguageId)
            m_language.StoreLanguageId(storedLanguageId);
        for (emu::DeviceModel model : present) {
            // Only the keyboard has firmware yet; the others answer nothing.
            if (model == emu::DeviceModel::Keyboard || model == emu::DeviceModel::KeyboardReceiver)
                m_present.push_back(Emulate(model));
            else
                Plug(model);
        }
        setenv("XDG_DATA_HOME", m_data.Path().c_str(), 1);
        m_ctx.SetResourcePath(QString::fromStdString(
            (skin.empty() ? paths::ProgramFolder() / "skin" : skin).string()));
        m_ctx.Resources().LoadResource("res.xml");
        RegisterControlClasses(m_ctx.Factory());
        m_wnd = std::make_unique<CMainWnd>(&m_ctx, m_system);
        m_wnd->SetShellServices(&m_language, &m_skins);
        // Desktop notices stay off the user's session; a test wanting them gives a private bus.
        m_wnd->SetNoticeBus(QStringLiteral("kx-test-no-bus"));
        EXPECT_TRUE(m_wnd->Create(nullptr, "Kestrelix", 0, 0, 0, 800, 572));
        EXPECT_TRUE(WaitUntil([this] { return m_wnd->FirstPassDone(); }));
    }
    ~MainWndTest() override {
        if (m_wnd)
            m_wnd->StopThreads();
        EXPECT_EQ(CReportTransport::GuardedThreadExchanges(), m_uiExchanges)
            << "a device exchange ran on the UI thread";
    }

    // Lets the exchanges asked for so far, and what they hand back, finish.
    void Settle() const {
        if (Keyboard()) {
            EXPECT_TRUE(Keyboard()->WaitForCommands());
        }
    }
    int KeyboardEntry() const { return m_wnd->EntryOfPage(kPageKeyboard); }
    panels::CDeviceOptionUI* Entry() const { return m_wnd->Entry(KeyboardEntry()); }
    model::CCorvantaKeyboardDevice* Keyboard() const {
        return dynamic_cast<model::CCorvantaKeyboardDevice*>(m_wnd->KeyboardPage());
    }
    bool HintShown() const {
        ui::CControlUI* hint = m_wnd->GetPaintManager().FindControl("No_device_Link");
        return hint && hint->IsVisible();
    }
    bool EntryShown() const { return Entry() && Entry()->IsShown(); }
    // Connected, selected and read: the connect timer ran OnConnected.
    bool KeyboardLive() const {
        return EntryShown() && Entry()->IsEntrySelected() && Keyboard()->KeySlotCount() > 0 &&
               !Keyboard()->CommandsPending();
    }

    QString SettingsFile() const { return QString::fromStdString(m_data / "Kestrelix.ini"); }

    const int m_uiExchanges = CReportTransport::GuardedThreadExchanges();
    ScopedLocale m_locale;
    TempDir m_data;
    ui::CResourceContext m_ctx;
    LanguageService m_language{
        m_ctx, QString::fromStdString((paths::DefaultDataFolder() / "Language.config").string()),
        SettingsFile()};
    SkinObserver m_skins;
    std::vector<EmulatedDevice> m_present;
    std::unique_ptr<CMainWnd> m_wnd;
};

} // namespace kx::test
