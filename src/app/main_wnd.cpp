#include "app/main_wnd.h"

#include "app/main_wnd_route.h"

#include "app/about_wnd.h"
#include "app/control_creation.h"
#include "app/program_bus.h"
#include "app/sleep_watcher.h"
#include "device/model/corvanta_keyboard_device.h"
#include "panels/device_option_ui.h"
#include "panels/mp_device_power_ui.h"
#include "platform/app_paths.h"
#include "platform/debug_out.h"
#include "platform/installed_version.h"
#include "ui/kx_ui.h"
#include "ui/ui_thread.h"

#include <QApplication>
#include <QCursor>
#include <QGuiApplication>
#include <QScreen>
#include <QThread>
#include <QWidget>

namespace kx {
namespace {

const QString kSelectLayout = QStringLiteral("device_select_layout");
const QString kDeviceSwitch = QStringLiteral("device_switch");
const QString kPowerSwitch = QStringLiteral("device_power_switch");
const QString kNoDeviceHint = QStringLiteral("No_device_Link");
const QString kPowerLayout = QStringLiteral("XML\\CustomControlXML\\MpDevicePower.xml");

constexpr int kFitDelayMs = 100;
constexpr int kKeepAliveMs = 5000;
constexpr int kTrayMenuDelayMs = 10;
constexpr int kProfileSwitchMs = 400;
constexpr int kGameRestoreMs = 5000;
constexpr int kSwitchedConnectMs = 2000;
constexpr int kWindowWidth = 1000;
constexpr int kWindowHeight = 640;

bool IsReceiver(int type) {
    return type == kTypeKeyboardReceiver || type == kTypeMouseReceiver;
}

// The page (family) of a device type, or -1 for types without one.
int PageOfType(int type) {
    switch (type) {
    case kTypeKeyboard:
    case kTypeKeyboardReceiver:
        return kPageKeyboard;
    case kTypeMouse:
    case kTypeMouseReceiver:
        return kPageMouse;
    case kTypeMousePad:
        return kPageMousePad;
    case kTypeHeadset:
        return kPageHeadset;
    default:
        return -1;
    }
}

// The identity the page of a collection carries: its product's command row,
// for a receiver the wired partner's.
DeviceIdentity PageIdentityOf(const DeviceIdentity& e) {
    const int row = SupportedRowOf(e.vendorId, e.productId, e.deviceType, kRoleCommand);
    if (row < 0)
        return {};
    DeviceIdentity id = SupportedDevices()[static_cast<std::size_t>(row)];
    if (IsReceiver(id.deviceType) && id.hasPartner && id.partner < kSupportedDeviceCount)
        id = SupportedDevices()[id.partner];
    id.path.clear();
    return id;
}

// Debug lines written when a family's page gains or loses its device.
struct PageLines {
    int page;
    const char* added;
    const char* removed;
};

constexpr PageLines kPageLines[] = {
    {kPageKeyboard, "添加一个键盘设备", "删除一个键盘设备"},
    {kPageMouse, "添加一个鼠标设备", "删除一个鼠标设备"},
    {kPageMousePad, "添加一个鼠标垫设备", "删除一个鼠标垫设备"},
};

const PageLines* LinesOf(int page) {
    for (const PageLines& l : kPageLines)
        if (l.page == page)
            return &l;
    return nullptr;
}

const char* AddedLine(int page) {
    const PageLines* l = LinesOf(page);
    return l ? l->added : nullptr;
}

const char* RemovedLine(int page) {
    const PageLines* l = LinesOf(page);
    return l ? l->removed : nullptr;
}

// Mode list of the family the device belongs to (empty: no list known yet).
std::size_t ModeCount(model::CCorvantaUSBDevice* device) {
    if (auto* kb = dynamic_cast<model::CCorvantaKeyboardDevice*>(device))
        return kb->LightNames().modes.size();
    return 0;
}

void StoreLight(model::CCorvantaUSBDevice* device, const LightSetting& light) {
    std::uint8_t b[sizeof(LightSetting)];
    std::memcpy(b, &light, sizeof b);
    auto word = [&b](int at) {
        return static_cast<std::uint32_t>(b[at]) | static_cast<std::uint32_t>(b[at + 1]) << 8 |
               static_cast<std::uint32_t>(b[at + 2]) << 16 |
               static_cast<std::uint32_t>(b[at + 3]) << 24;
    };
    device->SetLightSetting(word(0), word(4), word(8),
                            static_cast<std::uint16_t>(b[12] | b[13] << 8));
}

} // namespace

const std::vector<CMainWnd::Route>& CMainWnd::Routes() {
    using W = CMainWnd;
    static const std::vector<Route> routes = [] {
        std::vector<Route> r = {
            {"click", "closebtn", false, false, 0, &W::OnCloseButton},
            {"click", "skinbtn", false, false, 0, &W::OnSkinButton},
            {"click", "nodevice_ok_btn", false, false, 0, &W::OnNoDeviceOk},
            {"click", "control_light_status", false, false, 0, &W::OnLightControlButton},
            {"click", "device_select_prev", false, true, 0, &W::OnSelectNeighbour},
            {"click", "device_select_next", false, true, 1, &W::OnSelectNeighbour},
            {"click", "key_", true, true, 0, &W::OnKeyClick},
            {"click", "deng_same_mode", false, true, 0, nullptr},
            {"click", "music_setting_btn", false, false, 0, nullptr},
            {"click", "key_fictitious_keyboard", false, false, 0, nullptr},
            {"click", "color_option_", true, true, 0, nullptr},
            {"click", "audiocolor_option_", true, true, 0, nullptr},
            {"click", "DPI_color_option_", true, true, 0, nullptr},
            {"click", "windowdeviceset_", true, false, 0, nullptr},
            {"selectchanged", "device_select", false, false, 0, &W::OnDeviceSelect},
            {"selectchanged", "synchro_device_select", false, false, 0, nullptr},
            {"selectchanged", "deng_Op_tab", false, true, 1, &W::OnFunctionTab},
            {"selectchanged", "key_Op_tab", false, true, 2, &W::OnFunctionTab},
            {"selectchanged", "macro_Op_tab", false, true, 3, &W::OnFunctionTab},
            {"selectchanged", "system_Op_tab", false, true, 4, &W::OnFunctionTab},
            {"selectchanged", "cursor_Op_tab", false, true, 5, &W::OnFunctionTab},
            {"selectchanged", "6533_voice_Op_tab", false, true, 6, &W::OnFunctionTab},
            {"selectchanged", "magic_Op_tab", false, true, 7, &W::OnFunctionTab},
            {"selectchanged", "Virtual7.1_Op_tab", false, true, 8, &W::OnFunctionTab},
            {"valuechanged", "R_light_slider", false, true, 6, &W::OnColorSlider},
            {"valuechanged", "G_light_slider", false, true, 7, &W::OnColorSlider},
            {"valuechanged", "B_light_slider", false, true, 8, &W::OnColorSlider},
            {"movevaluechanged", "R_light_slider", false, true, 6, &W::OnColorSlider},
            {"movevaluechanged", "G_light_slider", false, true, 7, &W::OnColorSlider},
            {"movevaluechanged", "B_light_slider", false, true, 8, &W::OnColorSlider},
            {"itemselect", "device_profile_combo", false, true, 0, &W::OnProfileCombo},
        };
        // Routes of panels later work builds: listed so their place is fixed.
        const char* clickNames[] = {"key_butt_keysave",
                                    "key_butt_keydefalut",
                                    "key_butt_keycancel",
                                    "key_butt_prosave",
                                    "macro_btn_starredio",
                                    "macro_btn_stopredio",
                                    "macro_btn_name_add",
                                    "macro_btn_name_sub",
                                    "macro_btn_name_edit",
                                    "macro_btn_save",
                                    "macro_btn_cancel",
                                    "macro_btn_export",
                                    "macro_btn_import",
                                    "macro_btn_up",
                                    "macro_btn_down",
                                    "macro_btn_uptop",
                                    "macro_btn_downbottom",
                                    "macro_btn_delete",
                                    "macro_btn_deleteall",
                                    "macro_inset_moveleftkey_btn",
                                    "macro_inset_moverightkey_btn",
                                    "macro_inset_moveupkey_btn",
                                    "macro_inset_movedownkey_btn",
                                    "shootdate_save_btn",
                                    "shootdate_reset_btn",
                                    "shootdate_import_btn",
                                    "shootdate_export_btn",
                                    "bullet_selected_prev",
                                    "bullet_selected_next",
                                    "custom_bright_color_btn",
                                    "custom_off_color_btn",
                                    "Close_bkColor_btn",
                                    "hs_EQ_btn_save",
                                    "hs_EQ_btn_delete"};
        for (const char* n : clickNames)
            r.push_back({"click", n, false, true, 0, nullptr});
        for (const auto& route : ProfileRoutes())
            r.push_back(route);
        const char* selectPrefixes[] = {
            "DPI_enable_check_", "DPI_select_check_", "mouse_device_seting_option_",
            "shoot_gun_op_",     "bullet_op_",        "key_ComBox_check_",
            "magic_option_",     "6533_eq_option_"};
        for (const char* n : selectPrefixes)
            r.push_back({"selectchanged", n, true, true, 0, nullptr});
        const char* selectNames[] = {
            "pointer_precision_check", "scrolls_page_check",     "bullet_x_check",
            "bullet_y_check",          "deng_FXL_check",         "deng_FXR_check",
            "deng_7color_check",       "deng_7audiocolor_check", "audio_BkColor_check",
            "audio_FgColor_check",     "magic_enable_option",    "6533_MicIn_option",
            "6533_MicMoniter_option"};
        for (const char* n : selectNames)
            r.push_back({"selectchanged", n, false, true, 0, nullptr});
        const char* valuePrefixes[] = {"DPI_slider_", "DPI_edit_", "zenth_DPI_slider_",
                                       "zenth_DPI_edit_", "6533_eq_hz_slider_"};
        const char* valueNames[] = {"pointer_speed_slider",
                                    "scroll_speed_slider",
                                    "double_click_slider",
                                    "bullet_x_eidt",
                                    "bullet_y_eidt",
                                    "bullet_delay_eidt",
                                    "deng_light_slider",
                                    "deng_speed_slider",
                                    "deng_edit_R",
                                    "deng_edit_G",
                                    "deng_edit_B",
                                    "deng_audioedit_R",
                                    "deng_audioedit_G",
                                    "deng_audioedit_B",
                                    "6533_MicIn_slider",
                                    "6533_MicMoniter_slider",
                                    "macro_delay",
                                    "keyset_keyboard_text_edit",
                                    "keyset_mouseswing_num_edit",
                                    "keyset_mouseswing_delay_edit",
                                    "keyset_mouseswing_speed_edit",
                                    "keyset_mousewheel_num_edit",
                                    "keyset_mousewheel_delay_edit",
                                    "keyset_mousewheel_speed_edit",
                                    "keyset_mousefire_interval_edit",
                                    "keyset_mousefire_num_edit",
                                    "keyset_macro_cycle_edit"};
        for (const char* type : {"valuechanged", "movevaluechanged", "killfocus"}) {
            for (const char* n : valuePrefixes)
                r.push_back({type, n, true, true, 0, nullptr});
            for (const char* n : valueNames)
                r.push_back({type, n, false, true, 0, nullptr});
        }
        const char* comboNames[] = {"light_combo_modeSelect",     "light_combo_custommodeSelect",
                                    "light_combo_ZZCCmodeSelect", "light_combo_audiomodeSelect",
                                    "keyset_function_combo",      "keyset_macro_over_combo",
                                    "keyset_mousekey_combo",      "keyset_mouseswing_combo",
                                    "keyset_mousewheel_combo",    "keyset_mousedpi_combo",
                                    "keyset_media_combo",         "keyset_system_combo",
                                    "keyset_macro_combo",         "keyset_gunkey_combo",
                                    "keyset_combokey_combo",      "macro_name_list",
                                    "custom_eq_name_combo"};
        for (const char* n : comboNames)
            r.push_back({"itemselect", n, false, true, 0, nullptr});
        r.push_back({"colorchanged", "deng_Color_Pallet", false, true, 0, nullptr});
        r.push_back({"colorchanged", "deng_audioColor_Pallet", false, true, 0, nullptr});
        r.push_back({"msenter", "zenthms_key_", true, true, 0, nullptr});
        r.push_back({"msleave", "zenthms_key_", true, true, 0, nullptr});
        r.push_back({"click_select_end", "device_key_light", false, true, 0, nullptr});
        r.push_back({"click_select_end", "mouse_device_key_light", false, true, 0, nullptr});
        return r;
    }();
    return routes;
}

void CMainWnd::InstallRoutes() {
    for (const Route& r : Routes()) {
        auto run = [this, r](ui::TNotifyUI& msg, int number) {
            if (r.needsDevice && !SelectedDevice())
                return;
            if (r.handler)
                (this->*r.handler)(msg, r.prefix ? number : r.arg);
        };
        const QString type = QString::fromLatin1(r.type);
        const QString name = QString::fromLatin1(r.name);
        if (r.prefix)
            OnPrefix(type, name, run);
        else
            On(type, name, [run](ui::TNotifyUI& msg) { run(msg, 0); });
    }
}

CMainWnd::CMainWnd(ui::CResourceContext* context, const hid::HidSystem& hid)
    : WindowImplBase(context), m_hid(hid) {
    // Hand-offs from the discovery thread run on this window's thread.
    m_calls.SetWakeup(
        [this] { ui::PostToUiThread(GetCallTarget(), [this] { m_calls.RunPending(); }); });
    InstallRoutes();
}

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
    bus->onGameEvent = [this](int event, int kind, int mode) {
        return GameEvent(event, kind, mode);
    };
    // The settings window that takes updater progress is not part of the program yet.
    bus->onUpdaterProgress = [](int, int) {};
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
}

void CMainWnd::Startup() {
    if (m_bus)
        m_bus->AnnounceStarted(true);
    CreatePage(kPageMouse, SupportedRowOf(DevicePages()[kPageMouse].vendorId,
                                          DevicePages()[kPageMouse].productId, kTypeMouse, 0));
    CreatePage(kPageKeyboard, 0);
    CreatePage(kPageMousePad,
               SupportedRowOf(DevicePages()[kPageMousePad].vendorId,
                              DevicePages()[kPageMousePad].productId, kTypeMousePad, 0));
    UpdateConnectedState();
    // Start-up hides the window; the first discovery pass shows it.
    ShowWindow(false);
    m_sleep = std::make_unique<SleepWatcher>(
        [this](bool sleeping) { sleeping ? OnSuspend() : OnResume(); });
    m_discovery = std::make_unique<Discovery>(m_hid, m_known, *this, m_calls);
    m_discovery->Start();
    if (ui::CControlUI* root = GetPaintManager().GetRoot()) {
        GetPaintManager().SetTimer(root, mainwnd_timer::kFitMonitor, kFitDelayMs);
        GetPaintManager().SetTimer(root, mainwnd_timer::kKeepAlive, kKeepAliveMs);
    }
}

void CMainWnd::Notify(ui::TNotifyUI& msg) {
    const bool isTimer = msg.sType == ui::notify::kTimer;
    if (!isTimer)
        DebugOut::Line(msg.sType.toStdString() + " " +
                       (msg.pSender ? msg.pSender->GetName().toStdString() : std::string()));
    if (msg.sType == ui::notify::kWindowInit && !m_discovery && !m_stopped) {
        Startup();
    } else if (msg.sType == ui::notify::kWindowSize) {
        if (m_firstPassDone && !m_fitOnce) {
            m_fitOnce = true;
            FitToMonitor();
        }
    } else if (isTimer && msg.pSender && msg.pSender == GetPaintManager().GetRoot()) {
        OnWindowTimer(static_cast<int>(msg.wParam));
        return;
    }
    WindowImplBase::Notify(msg);
}

intptr_t CMainWnd::HandleMessage(unsigned msg, uintptr_t wParam, intptr_t lParam, bool& handled) {
    switch (msg) {
    case mainmsg::kLinkStateHint:
        handled = true;
        OnLinkStateHint(static_cast<int>(wParam));
        return 0;
    case mainmsg::kLanguageChanged:
        handled = true;
        OnLanguageChanged(static_cast<int>(wParam));
        return 0;
    case mainmsg::kShowEntry:
        handled = true;
        OnShowEntryMessage(static_cast<int>(wParam), lParam != 0);
        return 0;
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

void CMainWnd::OnFinalMessage() {
    StopThreads();
    m_tray.DeleteTrayIcon();
    QApplication::quit();
}

void CMainWnd::StopThreads() {
    if (m_stopped)
        return;
    m_stopped = true;
    // Closing the queue first releases a discovery hand-off waiting on us, so
    // joining the discovery thread is bounded by one pass.
    m_calls.Close();
    if (m_discovery)
        m_discovery->Stop();
    for (model::CCorvantaUSBDevice* d : m_families[kPageKeyboard])
        if (auto* kb = dynamic_cast<model::CCorvantaKeyboardDevice*>(d))
            kb->StopThreads();
}

// --- Window timers ------------------------------------------------------------------

void CMainWnd::OnWindowTimer(int id) {
    ui::CPaintManagerUI& pm = GetPaintManager();
    ui::CControlUI* root = pm.GetRoot();
    switch (id) {
    case mainwnd_timer::kFitMonitor:
        pm.KillTimer(root, id);
        FitToMonitor();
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
    const QRect area = screen ? screen->availableGeometry() : QRect(0, 0, 1366, 768);
    const int dpi = area.width() > 1500 && area.height() > 960 ? 144 : 96;
    const bool shown = w->isVisible() && !w->isMinimized();
    ui::CPaintManagerUI::SetAllDPI(GetPaintManager().GetResourceContext(), 96);
    w->resize(kWindowWidth, kWindowHeight);
    ui::CPaintManagerUI::SetAllDPI(GetPaintManager().GetResourceContext(), dpi);
    CenterWindow();
    if (shown)
        w->show();
}

// --- Pages --------------------------------------------------------------------------

bool CMainWnd::CreatePage(int page, int supportedRow) {
    if (page < 0 || page >= kPageCount || supportedRow < 0 || supportedRow >= kSupportedDeviceCount)
        return false;
    const DevicePageRow& row = DevicePages()[static_cast<std::size_t>(page)];
    const DeviceLayoutRow& layout = DeviceLayouts()[static_cast<std::size_t>(page)];
    ui::CPaintManagerUI& pm = GetPaintManager();
    auto* selectLayout = pm.Find<ui::CContainerUI>(kSelectLayout);
    auto* deviceSwitch = pm.Find<ui::CTabLayoutUI>(kDeviceSwitch);
    auto* powerSwitch = pm.Find<ui::CTabLayoutUI>(kPowerSwitch);
    if (!selectLayout || !deviceSwitch || !powerSwitch)
        return false;

    ui::CDialogBuilder builder;
    auto* view = dynamic_cast<panels::CMpDevicePowerUI*>(builder.Create(kPowerLayout, this, &pm));
    auto* entry = dynamic_cast<panels::CDeviceOptionUI*>(
        builder.Create(QString::fromLatin1(row.optionLayout), this, &pm));
    auto* device = dynamic_cast<model::CCorvantaUSBDevice*>(
        builder.Create(QString::fromLatin1(layout.deviceLayout), this, &pm));
    if (!view || !entry || !device) {
        delete view;
        delete entry;
        delete device;
        return false;
    }
    powerSwitch->Add(view);
    view->SetDeviceType(row.deviceType, row.role);
    m_powerViews.push_back(view);

    device->SetHidSystem(m_hid);
    device->SetMainWindow(this);
    device->SetLayoutPath(QString::fromLatin1(layout.deviceLayout));
    device->SetKeyCount(layout.keyCount);
    device->SetLightCount(layout.lightCount);
    device->SetPageIndex(page);
    device->SetHasPowerView(layout.hasPowerView != 0);
    device->SetProfileName({});
    device->SetFamilyName(row.family);
    device->SetPowerView(view);
    device->SetIdentity(SupportedDevices()[static_cast<std::size_t>(supportedRow)]);
    device->SetDeviceKind(row.deviceKind);
    device->SetLightConfigName(layout.lightConfigName);
    deviceSwitch->Add(device);
    device->BuildPage();
    device->SetSoftwareLightControl(m_lightControl);
    m_families[static_cast<std::size_t>(page)].push_back(device);

    selectLayout->Add(entry);
    entry->ShowSyncOption(false);
    entry->SetOptionGroup(QString::fromLatin1(row.tabHeader));
    entry->BindTab(kDeviceSwitch, deviceSwitch->GetItemIndex(device));
    entry->SetPowerTab(QString::fromLatin1(row.powerSwitch), powerSwitch->GetItemIndex(view));
    entry->SetEntryType(row.deviceType, row.role);
    panels::EntryIcons icons;
    QString nameKey;
    if (panels::IconsOf(row.deviceType, row.role, &icons, &nameKey))
        entry->SetNameText(nameKey);
    entry->SetDevice(device);
    entry->SetSelectPanel(device->GetSelectPanel());
    entry->SetVisible(false);
    return true;
}

int CMainWnd::EntryCount() const {
    auto* layout = m_pm.Find<ui::CContainerUI>(kSelectLayout);
    return layout ? layout->GetCount() : 0;
}

panels::CDeviceOptionUI* CMainWnd::Entry(int i) const {
    auto* layout = m_pm.Find<ui::CContainerUI>(kSelectLayout);
    return layout ? dynamic_cast<panels::CDeviceOptionUI*>(layout->GetItemAt(i)) : nullptr;
}

int CMainWnd::EntryOfPage(int pageIndex) const {
    for (int i = 0; i < EntryCount(); ++i)
        if (panels::CDeviceOptionUI* e = Entry(i))
            if (e->GetDevice() && e->GetDevice()->GetPageIndex() == pageIndex)
                return i;
    return -1;
}

bool CMainWnd::PageExists(int knownIndex) const {
    if (knownIndex < 0 || knownIndex >= m_known.Size())
        return false;
    const DeviceIdentity identity = PageIdentityOf(m_known.Entry(knownIndex));
    for (int i = 0; i < EntryCount(); ++i)
        if (panels::CDeviceOptionUI* e = Entry(i))
            if (e->GetDevice() && e->GetDevice()->GetIdentity() == identity)
                return true;
    return false;
}

int CMainWnd::ConnectedEntries() const {
    int n = 0;
    for (int i = 0; i < EntryCount(); ++i)
        if (panels::CDeviceOptionUI* e = Entry(i); e && e->IsShown())
            ++n;
    return n;
}

model::CCorvantaUSBDevice* CMainWnd::SelectedDevice() const {
    for (int i = 0; i < EntryCount(); ++i)
        if (panels::CDeviceOptionUI* e = Entry(i); e && e->IsShown() && e->IsEntrySelected())
            return e->GetDevice();
    return nullptr;
}

model::CCorvantaKeyboardDevice* CMainWnd::KeyboardPage() const {
    const auto& kb = m_families[kPageKeyboard];
    return kb.empty() ? nullptr : dynamic_cast<model::CCorvantaKeyboardDevice*>(kb.front());
}

model::CCorvantaUSBDevice* CMainWnd::FindPage(int page, const DeviceIdentity& identity) const {
    if (page < 0 || page >= kPageCount)
        return nullptr;
    for (model::CCorvantaUSBDevice* d : m_families[static_cast<std::size_t>(page)])
        if (d->GetIdentity() == identity)
            return d;
    return nullptr;
}

void CMainWnd::ShowEntry(int i, bool visible, bool select) {
    panels::CDeviceOptionUI* entry = Entry(i);
    if (!entry)
        return;
    entry->SetVisible(visible);
    if (select) {
        ui::CPaintManagerUI& pm = GetPaintManager();
        if (auto* tab = pm.Find<ui::CTabLayoutUI>(entry->GetBoundTabName()))
            tab->SelectItem(entry->GetBoundTabIndex(), false);
        if (auto* power = pm.Find<ui::CTabLayoutUI>(kPowerSwitch)) {
            power->SetVisible(entry->GetPowerTabIndex() >= 0);
            if (entry->GetPowerTabIndex() >= 0)
                power->SelectItem(entry->GetPowerTabIndex(), false);
        }
        entry->SelectEntry(true);
    }
    UpdateConnectedState();
}

void CMainWnd::UpdateConnectedState() {
    ui::CPaintManagerUI& pm = GetPaintManager();
    const int connected = ConnectedEntries();
    if (ui::CControlUI* hint = pm.FindControl(kNoDeviceHint))
        hint->SetVisible(connected == 0);
    if (connected == 0) {
        if (auto* tab = pm.Find<ui::CTabLayoutUI>(kDeviceSwitch))
            tab->SelectItem(0, false);
        if (auto* power = pm.Find<ui::CTabLayoutUI>(kPowerSwitch))
            power->SelectItem(0, false);
    }
    // Synchronised lighting needs two connected devices and two that take part.
    if (connected < 2)
        for (auto& family : m_families)
            for (model::CCorvantaUSBDevice* d : family)
                d->CommandTransport().SetSynchronised(false);
    int synchronised = 0;
    for (auto& family : m_families)
        for (model::CCorvantaUSBDevice* d : family)
            synchronised += d->CommandTransport().IsSynchronised() ? 1 : 0;
    if (synchronised <= 1)
        for (int i = 0; i < EntryCount(); ++i)
            if (panels::CDeviceOptionUI* e = Entry(i); e && e->IsSynchronised())
                e->SetSynchronised(false);
}

void CMainWnd::HideEntry(int i) {
    panels::CDeviceOptionUI* entry = Entry(i);
    if (!entry)
        return;
    int other = -1;
    if (entry->IsShown() && entry->IsEntrySelected()) {
        CloseChildWindows();
        for (int j = 0; j < EntryCount() && other < 0; ++j)
            if (panels::CDeviceOptionUI* e = Entry(j); j != i && e && e->IsShown())
                other = j;
    }
    entry->SetVisible(false);
    if (other >= 0)
        ShowEntry(other, true, true);
    else
        UpdateConnectedState();
}

void CMainWnd::OnShowEntryMessage(int pageIndex, bool show) {
    const int i = EntryOfPage(pageIndex);
    panels::CDeviceOptionUI* entry = Entry(i);
    if (!entry)
        return;
    if (!show) {
        DebugOut::Line("2.4gcesvdfherhue 1");
        HideEntry(i);
    } else if (!entry->IsShown()) {
        ShowEntry(i, true, ConnectedEntries() == 0);
    }
}

// --- Arrival and removal --------------------------------------------------------------

void CMainWnd::OnDeviceArrived(int index) {
    if (!m_awake) {
        m_whileAsleep.emplace_back(true, index);
        return;
    }
    ApplyArrival(index);
}

void CMainWnd::OnDeviceRemoved(int index) {
    if (!m_awake) {
        m_whileAsleep.emplace_back(false, index);
        return;
    }
    ApplyRemoval(index);
}

void CMainWnd::ApplyArrival(int index) {
    if (index < 0 || index >= m_known.Size())
        return;
    const DeviceIdentity e = m_known.Entry(index);
    const int page = PageOfType(e.deviceType);
    if (page < 0)
        return;
    if (const char* line = AddedLine(page))
        DebugOut::Line(line);
    if (!PageExists(index)) {
        const DeviceIdentity id = PageIdentityOf(e);
        CreatePage(page, SupportedRowOf(id.vendorId, id.productId, id.deviceType, kRoleCommand));
    }
    Attach(index);
    ComeToFront();
}

void CMainWnd::Attach(int index) {
    const DeviceIdentity e = m_known.Entry(index);
    const int page = PageOfType(e.deviceType);
    model::CCorvantaUSBDevice* device = FindPage(page, PageIdentityOf(e));
    if (!device)
        return;
    if (e.role == kRoleSecondary) {
        if (auto* kb = dynamic_cast<model::CCorvantaKeyboardDevice*>(device))
            kb->SetEventInterface(e.path, e.deviceType);
        return;
    }
    if (e.hasPartner && e.partner < m_known.Size()) {
        const DeviceIdentity other = m_known.Entry(e.partner);
        if (!other.IsFree() && other.partner == index) {
            // The other connection form is up: a wired arrival takes over from it.
            if (e.deviceType == kTypeKeyboard || e.deviceType == kTypeMouse)
                SwitchConnection(index, e.partner);
            return;
        }
    }
    CReportTransport& t = device->CommandTransport();
    if (t.IsOpen())
        return;
    const bool receiver = IsReceiver(e.deviceType);
    {
        std::lock_guard lock(t.ExchangeLock());
        CHidDevice& handle = receiver ? t.WirelessDevice() : t.WiredDevice();
        if (handle.Open(e.path, true, true, true, false)) {
            t.SetOpen(true);
            t.SetLinkType(receiver ? proto::kLinkWireless : proto::kLinkWired);
        }
    }
    const int i = EntryOfPage(device->GetPageIndex());
    panels::CDeviceOptionUI* entry = Entry(i);
    if (!entry)
        return;
    if (!receiver)
        ShowEntry(i, true, ConnectedEntries() == 0);
    // The entry of a receiver connection shows itself once the link answers.
    entry->StartConnectionTimer();
}

void CMainWnd::SwitchConnection(int wiredIndex, int receiverIndex) {
    const DeviceIdentity wired = m_known.Entry(wiredIndex);
    const DeviceIdentity receiver = m_known.Entry(receiverIndex);
    const int page = PageOfType(wired.deviceType);
    model::CCorvantaUSBDevice* device = FindPage(page, PageIdentityOf(wired));
    if (!device)
        return;
    CReportTransport& t = device->CommandTransport();
    const bool toWireless = !t.IsWireless();
    bool opened = false;
    {
        std::lock_guard lock(t.ExchangeLock());
        t.SetOpen(false);
        if (toWireless) {
            t.WiredDevice().Close();
            opened = t.WirelessDevice().Open(receiver.path, true, true, true, false);
        } else {
            opened = t.WiredDevice().Open(wired.path, true, true, true, false);
        }
        if (opened) {
            t.SetLinkType(toWireless ? proto::kLinkWireless : proto::kLinkWired);
            t.SetOpen(true);
        }
    }
    if (!opened)
        return;
    panels::CDeviceOptionUI* entry = Entry(EntryOfPage(device->GetPageIndex()));
    if (toWireless) {
        if (device->GetPowerView()) {
            bool up = false;
            for (int n = 0; n < proto::kLinkQueryAttempts && !up; ++n) {
                up = t.QueryWirelessLink();
                if (!up) {
                    QThread::msleep(proto::kLinkQueryIntervalMs);
                    if (n + 1 < proto::kLinkQueryAttempts)
                        DebugOut::Line("获取2.4G模式失败");
                }
            }
            DebugOut::Line("获取2");
            device->RefreshPowerStatus();
        }
        if (entry) {
            t.StartConfig();
            GetPaintManager().SetTimer(entry, model::timer::kConnect, kSwitchedConnectMs);
            device->OnConnected();
            CloseChildWindows();
        }
    } else {
        if (entry) {
            entry->StartConnectionTimer();
            SendMessage(mainmsg::kShowEntry, static_cast<uintptr_t>(device->GetPageIndex()), 1);
            CloseChildWindows();
        }
        if (device->GetPowerView())
            device->RefreshPowerStatus();
    }
}

void CMainWnd::ApplyRemoval(int index) {
    if (index < 0 || index >= m_known.Size())
        return;
    const DeviceIdentity e = m_known.Entry(index);
    const int page = PageOfType(e.deviceType);
    if (page < 0)
        return;
    if (const char* line = RemovedLine(page))
        DebugOut::Line(line);
    if (e.role == kRoleCommand && page == kPageKeyboard)
        DebugOut::Line("键盘设备丢失");
    if (e.role == kRoleCommand && page == kPageMouse)
        DebugOut::Line("鼠标设备丢失");
    Detach(index);
}

void CMainWnd::Detach(int index) {
    const DeviceIdentity e = m_known.Entry(index);
    const int page = PageOfType(e.deviceType);
    model::CCorvantaUSBDevice* device = FindPage(page, PageIdentityOf(e));
    if (!device)
        return;
    if (e.role == kRoleSecondary) {
        if (auto* kb = dynamic_cast<model::CCorvantaKeyboardDevice*>(device))
            kb->CloseEventInterface(e.deviceType);
        return;
    }
    CReportTransport& t = device->CommandTransport();
    const bool receiver = IsReceiver(e.deviceType);
    if (e.hasPartner && e.partner < m_known.Size()) {
        const DeviceIdentity other = m_known.Entry(e.partner);
        if (!other.IsFree() && other.partner == index) {
            if (!receiver) {
                SwitchConnection(index, e.partner);
                return;
            }
            // The receiver left while the page runs wired: only its own handle goes.
            if (!t.IsWireless()) {
                std::lock_guard lock(t.ExchangeLock());
                t.WirelessDevice().Close();
                return;
            }
        }
    }
    {
        std::lock_guard lock(t.ExchangeLock());
        t.SetOpen(false);
        t.WiredDevice().Close();
        t.WirelessDevice().Close();
    }
    HideEntry(EntryOfPage(device->GetPageIndex()));
}

void CMainWnd::OnFirstPassDone() {
    m_firstPassDone = true;
    ComeToFront();
    if (m_firstShown)
        m_firstShown();
}

// --- Front, hint, tray ----------------------------------------------------------------

void CMainWnd::UpdateNoDeviceHint() {
    bool show = ConnectedEntries() == 0;
    if (!show)
        if (model::CCorvantaKeyboardDevice* kb = KeyboardPage();
            kb && kb->CommandTransport().IsOpen()) {
            std::uint8_t info[proto::kInfoSize] = {};
            if (kb->CommandTransport().ReadDeviceInfo(info) == proto::kResultOk)
                show = info[proto::kInfoLinkState] > 1;
        }
    if (ui::CControlUI* hint = GetPaintManager().FindControl(kNoDeviceHint))
        hint->SetVisible(show);
}

void CMainWnd::SetWindowHiddenOnDevices(bool hidden) {
    for (int page : {kPageMouse, kPageKeyboard})
        for (model::CCorvantaUSBDevice* d : m_families[static_cast<std::size_t>(page)])
            d->SetWindowHidden(hidden);
}

void CMainWnd::ComeToFront() {
    UpdateNoDeviceHint();
    SetWindowHiddenOnDevices(false);
    ShowWindow(true);
    if (QWidget* w = GetHWND()) {
        w->showNormal();
        w->raise();
        w->activateWindow();
    }
}

void CMainWnd::OnLinkStateHint(int value) {
    model::CCorvantaUSBDevice* device = SelectedDevice();
    if (auto* kb = dynamic_cast<model::CCorvantaKeyboardDevice*>(device);
        kb && kb->GetDeviceType() == kTypeKeyboard)
        value = kb->DeviceInfo()[proto::kInfoLinkState];
    const bool show = !device || !device->CommandTransport().IsOpen() || (value != 0 && value != 1);
    if (ui::CControlUI* hint = GetPaintManager().FindControl(kNoDeviceHint))
        hint->SetVisible(show);
}

void CMainWnd::TrayClicked(bool left) {
    if (!left) {
        if (ui::CControlUI* root = GetPaintManager().GetRoot())
            GetPaintManager().SetTimer(root, mainwnd_timer::kTrayMenu, kTrayMenuDelayMs);
        return;
    }
    if (ui::CControlUI* hint = GetPaintManager().FindControl(kNoDeviceHint))
        hint->SetVisible(ConnectedEntries() == 0);
    CloseChildWindows();
    QWidget* w = GetHWND();
    if (w && w->isVisible() && !w->isMinimized()) {
        ShowWindow(false);
        SetWindowHiddenOnDevices(true);
    } else {
        FitToMonitor();
        ComeToFront();
    }
    SendMessage(mainmsg::kLinkStateHint, 0);
}

void CMainWnd::ShowTrayMenu() {
    // Where the desktop's panel sits decides which corner of the menu meets the pointer.
    QPoint at = QCursor::pos();
    unsigned align = ui::menualign::kLeft | ui::menualign::kTop;
    if (QScreen* screen = QGuiApplication::screenAt(at) ? QGuiApplication::screenAt(at)
                                                        : QGuiApplication::primaryScreen()) {
        const QRect full = screen->geometry();
        const QRect avail = screen->availableGeometry();
        if (avail.top() > full.top()) {
            at.setY(avail.top() + 1);
            align = ui::menualign::kTop | ui::menualign::kRight;
        } else if (avail.left() > full.left()) {
            at.setX(avail.left() + 1);
            align = ui::menualign::kLeft | ui::menualign::kBottom;
        } else if (avail.bottom() < full.bottom()) {
            at.setY(avail.bottom() - 20);
            align = ui::menualign::kRight | ui::menualign::kBottom;
        } else if (avail.right() < full.right()) {
            at.setX(avail.right() - 1);
            align = ui::menualign::kRight | ui::menualign::kBottom;
        }
    }
    auto* menu = new ui::CMenuWnd();
    if (!menu->Init(&GetPaintManager(), QStringLiteral("menu.xml"), at, align,
                    [this](const QString& item) { MenuCommand(item); }))
        delete menu;
}

void CMainWnd::MenuCommand(const QString& item) {
    if (item == QLatin1String("exit")) {
        CloseChildWindows();
        Close(0);
    } else if (item == QLatin1String("about_menu")) {
        OpenAbout();
    }
    // "setwnd_menu" opens the settings window once it exists; macro actions go to
    // the macro editor.
}

void CMainWnd::OpenAbout() {
    if (m_about)
        return;
    CAboutWnd about(GetPaintManager().GetResourceContext());
    if (!about.Create(GetHWND(), QStringLiteral("  "), ui::wndstyle::kTool, 0, 0, 800, 572))
        return;
    about.CenterWindow();
    m_about = &about;
    about.ShowModal();
    m_about = nullptr;
}

void CMainWnd::CloseChildWindows() {
    if (m_about)
        m_about->Close(0);
}

// --- Route handlers -----------------------------------------------------------------

void CMainWnd::OnCloseButton(ui::TNotifyUI&, int) {
    CloseChildWindows();
    model::CCorvantaUSBDevice* device = SelectedDevice();
    ui::COptionUI* closeApp =
        device && device->GetDeviceType() == kTypeKeyboard
            ? dynamic_cast<ui::COptionUI*>(
                  GetPaintManager().FindSubControlByName(device, "closeProgram_check"))
            : nullptr;
    if (closeApp && closeApp->IsSelected()) {
        Close(0);
        return;
    }
    ShowWindow(false);
    SetWindowHiddenOnDevices(true);
}

void CMainWnd::OnNoDeviceOk(ui::TNotifyUI&, int) {
    ShowWindow(false);
}

void CMainWnd::OnLightControlButton(ui::TNotifyUI&, int) {
    SetLightControl(!m_lightControl, true);
}

void CMainWnd::SetLightControl(bool on, bool broadcast) {
    m_lightControl = on;
    if (broadcast && m_bus)
        m_bus->AnnounceLightControl(on);
    if (ui::CControlUI* button = GetPaintManager().FindControl("control_light_status"))
        button->SetText(on ? QStringLiteral("control_light_on_text")
                           : QStringLiteral("control_light_off_text"));
    for (auto& family : m_families)
        for (model::CCorvantaUSBDevice* d : family)
            d->SetSoftwareLightControl(on);
}

void CMainWnd::OnSelectNeighbour(ui::TNotifyUI&, int next) {
    int selected = -1;
    for (int i = 0; i < EntryCount(); ++i)
        if (panels::CDeviceOptionUI* e = Entry(i); e && e->IsShown() && e->IsEntrySelected())
            selected = i;
    if (selected < 0)
        return;
    const int step = next ? 1 : -1;
    for (int i = selected + step; i >= 0 && i < EntryCount(); i += step)
        if (panels::CDeviceOptionUI* e = Entry(i); e && e->IsShown()) {
            ShowEntry(i, true, true);
            return;
        }
}

void CMainWnd::OnKeyClick(ui::TNotifyUI&, int position) {
    model::CCorvantaUSBDevice* device = SelectedDevice();
    if (device->GetFunctionTab() == 2) {
        const std::string profile = device->GetProfileName();
        if (!profile.empty())
            device->SelectKeyForAssignment(position);
    }
    // Painting a key on the lighting tab belongs to the lighting panel.
}

void CMainWnd::OnDeviceSelect(ui::TNotifyUI& msg, int) {
    for (int i = 0; i < EntryCount(); ++i) {
        panels::CDeviceOptionUI* e = Entry(i);
        if (!e || !e->IsShown() || !msg.pSender || !e->isAncestorOf(msg.pSender))
            continue;
        auto* option = dynamic_cast<ui::COptionUI*>(msg.pSender);
        if (!option || !option->IsSelected())
            return;
        ui::CPaintManagerUI& pm = GetPaintManager();
        if (auto* tab = pm.Find<ui::CTabLayoutUI>(e->GetBoundTabName()))
            tab->SelectItem(e->GetBoundTabIndex(), false);
        if (auto* power = pm.Find<ui::CTabLayoutUI>(kPowerSwitch)) {
            power->SetVisible(e->GetPowerTabIndex() >= 0);
            if (e->GetPowerTabIndex() >= 0)
                power->SelectItem(e->GetPowerTabIndex(), false);
        }
        return;
    }
}

void CMainWnd::OnFunctionTab(ui::TNotifyUI&, int tab) {
    SelectedDevice()->SelectFunctionTab(tab);
}

void CMainWnd::OnColorSlider(ui::TNotifyUI& msg, int channel) {
    auto* slider = dynamic_cast<ui::CProgressUI*>(msg.pSender);
    if (!slider)
        return;
    const int value = slider->GetValue();
    static constexpr const char* kLabels[] = {"R_light_label", "G_light_label", "B_light_label"};
    static constexpr const char* kFormats[] = {"R %1", "G %1", "B %1"};
    const int at = channel - 6;
    if (at < 0 || at > 2)
        return;
    if (ui::CControlUI* label = GetPaintManager().FindControl(kLabels[at]))
        label->SetText(QString::fromLatin1(kFormats[at]).arg(value));
    if (m_bus)
        m_bus->AnnounceColorSlider(channel, value);
}

void CMainWnd::OnProfileCombo(ui::TNotifyUI&, int) {
    if (ui::CControlUI* root = GetPaintManager().GetRoot())
        GetPaintManager().SetTimer(root, mainwnd_timer::kProfileSwitch, kProfileSwitchMs);
}

// --- Game light, power -------------------------------------------------------------

bool CMainWnd::GameRestorePending() const {
    ui::CControlUI* root = m_pm.GetRoot();
    return root && m_pm.HasTimer(root, mainwnd_timer::kGameRestore);
}

void CMainWnd::ApplyLightMode(model::CCorvantaUSBDevice* device, std::uint8_t mode) {
    device->CommandTransport().SetSynchronised(false);
    LightSetting light = device->GetLightSettingRecord();
    light.mode = mode;
    StoreLight(device, light);
    device->SaveProfile();
    device->ApplyLightSettings();
    device->WriteProfileRecord();
}

bool CMainWnd::GameEvent(int event, int kind, int mode) {
    if (event < 0 || event > 3 || kind < 0 || kind > 2)
        return false;
    model::CCorvantaUSBDevice* device = SelectedDevice();
    if (!device || mode < 0 || static_cast<std::size_t>(mode) >= ModeCount(device))
        return false;
    // The mode to come back to is the user's own: events during a running
    // game light keep the one taken when it began.
    if (!GameRestorePending()) {
        const std::uint8_t current = device->GetLightSettingRecord().mode;
        m_previousMode = current == 0 || current > 20 ? 1 : current;
    }
    ApplyLightMode(device, static_cast<std::uint8_t>(mode));
    if (ui::CControlUI* root = GetPaintManager().GetRoot())
        GetPaintManager().SetTimer(root, mainwnd_timer::kGameRestore, kGameRestoreMs);
    return true;
}

void CMainWnd::OnSuspend() {
    m_awake = false;
    for (auto& family : m_families)
        for (model::CCorvantaUSBDevice* d : family)
            d->SetSoftwareLightControl(false);
}

void CMainWnd::OnResume() {
    m_awake = true;
    SetLightControl(m_lightControl, false);
    // Plugging and unplugging while asleep is applied now, in order.
    const auto pending = std::exchange(m_whileAsleep, {});
    for (const auto& [arrived, index] : pending)
        arrived ? ApplyArrival(index) : ApplyRemoval(index);
}

} // namespace kx
