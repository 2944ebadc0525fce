/*
 * Carries the main window from construction through start-up, message and timer handling to
 * shutdown. The window-init notification leads to Startup, which creates the pages before it
 * starts discovery; discovery's hand-offs wait in m_calls until the window's thread runs them. A
 * timer on the root control then fits the window to the monitor and starts the audio. StopThreads
 * takes the running parts down in a fixed order, and its m_stopped flag makes further calls
 * harmless and blocks a second start-up.
 */
#include "app/main_wnd.h"

#include "app/auto_profiles.h"
#include "app/control_creation.h"
#include "app/device_bus.h"
#include "app/hook_dispatch.h"
#include "app/main_wnd_parts.h"
#include "app/msg_wnd.h"
#include "app/program_bus.h"
#include "app/rules_bus.h"
#include "app/rules_wnd.h"
#include "app/sdk_bridge.h"
#include "app/sleep_watcher.h"
#include "audio/audio_recor_impl.h"
#include "audio/music_mapping.h"
#include "device/access/supported_devices.h"
#include "device/model/base/corvanta_usb_device.h"
#include "device/model/sync/light_sync.h"
#include "platform/app_paths.h"
#include "platform/debug_out.h"
#include "ui/kx_ui.h"
#include "ui/ui_thread.h"

#include <QApplication>
#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

namespace kx {
namespace {

constexpr int kFitDelayMs = 100;
constexpr int kKeepAliveMs = 5000;
// The size at 96 DPI; FitToMonitor applies it before it chooses the final scale.
constexpr int kWindowWidth = 1000;
constexpr int kWindowHeight = 640;

// The products of the supported-device table, each once: whose input nodes
// the recorder may read.
std::vector<UsbProduct> FamilyProducts() {
    std::vector<UsbProduct> products;
    for (const DeviceIdentity& row : SupportedDevices()) {
        const UsbProduct p{row.vendorId, row.productId};
        if (std::find(products.begin(), products.end(), p) == products.end())
            products.push_back(p);
    }
    return products;
}
} // namespace

// The dispatcher holds on to the hook it is given here, so m_hook must stay declared before
// m_hookDispatch: members are built in that order and destroyed in reverse.
CMainWnd::CMainWnd(ui::CResourceContext* context, const hid::HidSystem& hid)
    : WindowImplBase(context), m_hid(hid), m_lightSync(std::make_unique<model::LightSync>()),
      m_hook(std::make_unique<CDeviceHook>()),
      m_hookDispatch(std::make_unique<HookDispatch>(*m_hook)) {
    // Hand-offs from the discovery thread run on this window's thread.
    m_calls.SetWakeup(
        [this] { ui::PostToUiThread(GetCallTarget(), [this] { m_calls.RunPending(); }); });
    InstallRoutes();
    AddVirtualWnd(QString::fromLatin1(CMainPage::kName), &m_mainPage);
    // The lambda reads m_awake when it is called, so the dispatcher need not be told of each
    // suspend and resume.
    m_hookDispatch->SetAccepting([this] { return m_awake; });
    m_hook->SetOwnProducts(FamilyProducts());
}

// Threads stop first, while the members they work on still exist. After OnFinalMessage that call
// returns at once.
CMainWnd::~CMainWnd() {
    StopThreads();
    RemoveShellServices();
    m_tray.DeleteTrayIcon();
}

void CMainWnd::SetProgramBus(ProgramBus* bus) {
    m_bus = bus;
    if (!bus)
        return;
    bus->onLightControl = [this](int kind, int on) {
        // Only kind 1 with 0 or 1 means anything; the rest is ignored.
        if (kind != 1 || (on != 0 && on != 1))
            return false;
        SetLightControl(on == 1, false);
        return true;
    };
    bus->onGameEvent = [this](int event, int kind, int mode, std::function<void(bool)> done) {
        // The handler itself returns nothing; the caller's answer comes through `done`, which
        // travels with the event into the queue.
        m_gameEvents.Post({event, kind, mode}, std::move(done));
    };
    bus->onUpdaterProgress = [this](int wParam, int lParam) {
        HandleSettingsMessage(mainmsg::kUpdaterProgress, static_cast<uintptr_t>(wParam), lParam);
    };
    // Sent as a message because the settings window is modal until closed, and the bus call should
    // not wait for that.
    bus->onOpenSettings = [this] { PostMessage(mainmsg::kOpenSettings); };
}

void CMainWnd::InitWindow() {
    DebugOut::Line("InitWindow");
    InstallShellServices();
    RefreshVersionText();
    const QString icon = QString::fromStdString(
        (paths::ProgramFolder() / "skin" / "image" / "common" / "logo.svg").string());
    SetIcon(QStringLiteral("image/common/logo.svg"));
    m_tray.CreateTrayIcon(icon, QStringLiteral("Kestrelix"), [this](ui::CTrayIcon::Click click) {
        if (click == ui::CTrayIcon::Click::Left)
            TrayClicked(true);
        else if (click == ui::CTrayIcon::Click::Right)
            TrayClicked(false);
    });
    WatchWindow();
}

void CMainWnd::Startup() {
    if (m_bus)
        m_bus->AnnounceStarted(true);
    // The user's "AudioFile.json" is made whole at start (a missing or damaged
    // one restored from the factory copy), whether or not the presets are opened.
    MusicDevice();
    CreatePage(kPageMouse, SupportedRowOf(DevicePages()[kPageMouse].vendorId,
                                          DevicePages()[kPageMouse].productId, kTypeMouse, 0));
    CreatePage(kPageKeyboard, 0);
    CreatePage(kPageMousePad,
               SupportedRowOf(DevicePages()[kPageMousePad].vendorId,
                              DevicePages()[kPageMousePad].productId, kTypeMousePad, 0));
    UpdateConnectedState();
    StartLightSync();
    // Automatic profiles that already exist are kept.
    if (!m_autoProfiles)
        StartAutoProfiles();
    // Start-up hides the window; the first discovery pass shows it.
    ShowWindow(false);
    m_sleep = std::make_unique<SleepWatcher>(
        [this](bool sleeping) { sleeping ? OnSuspend() : OnResume(); });
    // Discovery starts after the pages exist, since arrivals are bound to them. Once m_discovery
    // is set, another window-init notification no longer leads here.
    m_discovery = std::make_unique<Discovery>(m_hid, m_known, *this, m_calls);
    m_discovery->Start();
    // Without a root control neither timer is set, so the delayed fit and the audio start in
    // OnWindowTimer do not happen.
    if (ui::CControlUI* root = GetPaintManager().GetRoot()) {
        GetPaintManager().SetTimer(root, mainwnd_timer::kFitMonitor, kFitDelayMs);
        GetPaintManager().SetTimer(root, mainwnd_timer::kKeepAlive, kKeepAliveMs);
    }
}

void CMainWnd::Notify(ui::TNotifyUI& msg) {
    const bool isTimer = msg.sType == ui::notify::kTimer;
    // Timer ticks are left out of the debug output, which the repeating ones would otherwise fill.
    if (!isTimer)
        DebugOut::Line(msg.sType.toStdString() + " " +
                       (msg.pSender ? msg.pSender->GetName().toStdString() : std::string()));
    if (msg.sType == ui::notify::kWindowInit && !m_discovery && !m_stopped) {
        Startup();
    } else if (msg.sType == ui::notify::kWindowSize) {
        if (m_firstPassDone && !m_fitOnce) {
            // Set before the call because FitToMonitor resizes the window, and a size notification
            // caused by that must not start another fit.
            m_fitOnce = true;
            FitToMonitor();
        }
    } else if (isTimer && msg.pSender && msg.pSender == GetPaintManager().GetRoot()) {
        // Only timers on the root control belong to the window and end here; those of other
        // controls go on to the base class.
        OnWindowTimer(static_cast<int>(msg.wParam));
        return;
    } else if (msg.sType == ui::notify::kClick) {
        // Once the user works in the window again the hint has done its part.
        if (ui::CControlUI* hint = GetPaintManager().FindControl(kNoTrayHint);
            hint && hint != msg.pSender && hint->IsVisible())
            hint->SetVisible(false);
    }
    WindowImplBase::Notify(msg);
}

intptr_t CMainWnd::HandleMessage(unsigned msg, uintptr_t wParam, intptr_t lParam, bool& handled) {
    // Settings messages are tried first, so the switch sees only what HandleSettingsMessage
    // declines.
    if (HandleSettingsMessage(msg, wParam, lParam)) {
        handled = true;
        return 0;
    }
    switch (msg) {
    case mainmsg::kLinkStateHint:
        handled = true;
        OnLinkStateHint(static_cast<int>(wParam));
        return 0;
    case mainmsg::kLanguageChanged:
        handled = true;
        OnLanguageChanged(static_cast<int>(wParam));
        return 0;
    case mainmsg::kHookControl:
        handled = true;
        if (wParam == 0)
            m_hookDispatch->StopKeyCapture();
        else if (!m_hookDispatch->StartKeyCapture())
            DebugOut::Line("key capture: no input capture available");
        return 0;
    case mainmsg::kShowEntry:
        handled = true;
        OnShowEntryMessage(static_cast<int>(wParam), lParam != 0);
        return 0;
    case ui::msg::kWmWindowState:
        DebugOut::Line("window state " + std::to_string(wParam));
        // A minimised window shows nothing: the pages need not draw.
        if (QWidget* w = GetHWND())
            SetWindowHiddenOnDevices(wParam == ui::msg::kStateMinimized || !w->isVisible());
        // State and activation changes are only observed here: `handled` stays as it was and the
        // base class receives the message too.
        break;
    case ui::msg::kWmActivate:
        for (auto& family : m_families)
            for (model::CCorvantaUSBDevice* d : family)
                d->SetWindowActive(wParam != 0);
        break;
    default:
        break;
    }
    return WindowImplBase::HandleMessage(msg, wParam, lParam, handled);
}

ui::CControlUI* CMainWnd::CreateControl(const QString& className) {
    return CreateProgramControl(className, this, &GetPaintManager());
}

// The worker threads are stopped before quit() asks the event loop to end, so they do not outlive
// the loop that serves their hand-offs.
void CMainWnd::OnFinalMessage() {
    StopThreads();
    m_tray.DeleteTrayIcon();
    QApplication::quit();
}

void CMainWnd::StopThreads() {
    if (m_stopped)
        return;
    // Set before the work, so a call that arrives while the parts are being stopped returns at
    // once.
    m_stopped = true;
    m_deviceBus.reset(); // scripts no longer reach pages that are stopping
    m_sdk.reset();       // nor do SDK clients
    m_rulesBus.reset();
    m_ruleSwitch.reset();
    m_autoProfiles.reset();
    // Closing the queue first releases a discovery hand-off waiting on us, so
    // joining the discovery thread is bounded by one pass.
    m_calls.Close();
    StopAudio();
    if (m_discovery)
        m_discovery->Stop();
    m_lightSync->Stop(); // it writes into the pages
    // The pages' own threads go last, after the buses, discovery and light synchronisation that
    // use the pages have been stopped.
    for (const auto& family : m_families)
        for (model::CCorvantaUSBDevice* d : family)
            d->StopThreads();
}

// --- Window timers ------------------------------------------------------------------

void CMainWnd::OnWindowTimer(int id) {
    ui::CPaintManagerUI& pm = GetPaintManager();
    ui::CControlUI* root = pm.GetRoot();
    // The timers that do work are killed first, so each fires once per SetTimer even if its work
    // runs an event loop. The keep-alive timer is not killed and goes on ticking.
    switch (id) {
    case mainwnd_timer::kFitMonitor:
        pm.KillTimer(root, id);
        FitToMonitor();
        StartAudio();
        break;
    case mainwnd_timer::kKeepAlive:
        break;
    case mainwnd_timer::kTrayMenu:
        pm.KillTimer(root, id);
        ShowTrayMenu();
        break;
    case mainwnd_timer::kProfileSwitch:
        pm.KillTimer(root, id);
        OnProfileSwitchTimer();
        break;
    case mainwnd_timer::kGameRestore: {
        pm.KillTimer(root, id);
        // The device is looked up when the timer fires, so the mode goes to whichever is selected
        // by then; with none selected nothing is restored.
        if (model::CCorvantaUSBDevice* device = SelectedDevice())
            ApplyLightMode(device, m_previousMode);
        break;
    }
    default:
        break;
    }
}

void CMainWnd::FitToMonitor() {
    QWidget* w = GetHWND();
    if (!w)
        return;
    QScreen* screen = w->screen() ? w->screen() : QGuiApplication::primaryScreen();
    // With no screen known, the assumed 1366 x 768 area leads to 96 DPI.
    const QRect area = screen ? screen->availableGeometry() : QRect(0, 0, 1366, 768);
    // The limits equal the window size at 144 DPI: 1000 * 1.5 = 1500 and 640 * 1.5 = 960. The area
    // must exceed both, so 1920 x 1040 gets 144, while 1920 x 900 stays at 96.
    const int dpi = area.width() > 1500 && area.height() > 960 ? 144 : 96;
    // Read before anything changes, so that a window hidden in the tray or minimised is not
    // brought up at the end.
    const bool shown = w->isVisible() && !w->isMinimized();
    // A maximised window keeps the size the desktop gave it; it only takes the scale.
    const bool maximized = w->isMaximized() || w->isFullScreen();
    // The scale goes back to 96 first so that the resize works from the base size whatever scale
    // was set before; the chosen scale follows. Centring comes after both, when the size is final.
    ui::CPaintManagerUI::SetAllDPI(GetPaintManager().GetResourceContext(), 96);
    if (!maximized)
        w->resize(kWindowWidth, kWindowHeight);
    ui::CPaintManagerUI::SetAllDPI(GetPaintManager().GetResourceContext(), dpi);
    if (!maximized)
        CenterWindow();
    if (shown)
        w->show();
}

} // namespace kx
