// The program's main window: title bar, device selector bar and device area.
// It owns one page per device family, binds the collections discovery
// announces to them, routes control notifications to the selected device,
// keeps the tray icon and answers other programs through the program bus.
#pragma once

#include "app/device_api_host.h"
#include "app/game_light_queue.h"
#include "app/low_battery.h"
#include "app/main_page.h"
#include "app/sdk_settings.h"
#include "app/skin_observer.h"
#include "app/window_messages.h"
#include "audio/audio_blocks.h"
#include "device/access/discovery.h"
#include "platform/desktop/program_watch.h"
#include "profile/light_setting.h"
#include "profile/music_presets.h"
#include "profile/profile_list.h"
#include "ui/resource_manager.h"
#include "ui/tray_icon.h"
#include "ui/window_impl_base.h"
#include "update/update_target.h"

#include <QDBusConnection>
#include <QFileDialog>
#include <QPointer>
#include <QTimer>
#include <array>
#include <functional>
#include <map>
#include <memory>
#include <vector>

namespace kx {

namespace model {
class CCorvantaUSBDevice;
class LightSync;
} // namespace model
namespace sdk {
class SdkBridge;
struct ServerOptions;
} // namespace sdk
namespace panels {
class CDeviceOptionUI;
class CDeviceProfileUI;
class CMpDevicePowerUI;
class CLightControlUI;
class CKeySetControlUI;
class CColorSelectWnd;
class CMacroControlUI;
} // namespace panels
enum class MacroResult;
namespace audio {
class CAudioRecorImpl;
class MusicMapping;
} // namespace audio
class ProgramBus;
namespace api {
class DeviceBus;
class RulesObject;
} // namespace api
class CDeviceHook;
class HookDispatch;
class CAboutWnd;
class CSetWnd;
class MusicWnd;
class CMsgWnd;
class LanguageService;
enum class MsgButtons;
class SleepWatcher;
class AutoProfiles;
class RulesWnd;

// Timers of the main window.
namespace mainwnd_timer {
inline constexpr int kFitMonitor = 1011;
inline constexpr int kKeepAlive = 1031;
inline constexpr int kTrayMenu = 1032;
inline constexpr int kProfileSwitch = 1055;
inline constexpr int kGameRestore = 1066;
} // namespace mainwnd_timer

class CMainWnd : public ui::WindowImplBase,
                 public DiscoveryListener,
                 public ui::ITextQuery,
                 public audio::IAudioTarget,
                 public api::IDeviceHost {
public:
    CMainWnd(ui::CResourceContext* context, const hid::HidSystem& hid);
    ~CMainWnd() override;

    QString GetSkinFile() override { return QStringLiteral("XML_MAIN"); }
    QString GetWindowClassName() const override { return QStringLiteral("MainWnd"); }
    void InitWindow() override;
    void Notify(ui::TNotifyUI& msg) override;
    intptr_t HandleMessage(unsigned msg, uintptr_t wParam, intptr_t lParam, bool& handled) override;
    ui::CControlUI* CreateControl(const QString& className) override;
    void OnFinalMessage() override;

    // Discovery, on the UI thread.
    void OnDeviceArrived(int index) override;
    void OnDeviceRemoved(int index) override;
    void OnFirstPassDone() override;
    void OnAccessDenied(const hid::AccessProblem& problem) override;

    // Spectra and screen colours from the capture, on the UI thread (main_wnd_audio.cpp).
    void OnCopyData(audio::CopyDataKind kind, std::span<const int32_t> data) override;
    const audio::SpectrumBlock& LastSpectrum() const { return m_spectrum; }
    const audio::ScreenColourBlock& LastScreenColours() const { return m_screenColours; }
    // Whether the screen sampler and the sound capture are asked to run.
    bool ScreenSamplerWanted() const { return m_samplerOn; }
    bool SoundCaptureWanted() const { return m_soundOn; }

    // Shows and raises the window and refreshes the no-device hint.
    void ComeToFront();
    bool FirstPassDone() const { return m_firstPassDone; }
    const KnownDeviceList& KnownDevices() const { return m_known; }
    // Called once the first pass has shown the window (the screenshot mode waits on it).
    void SetFirstShownCallback(std::function<void()> callback) {
        m_firstShown = std::move(callback);
    }
    // Started at login: the first discovery pass and its arrivals leave the
    // window in the tray (minimised where the desktop shows no tray).
    void SetStartInTray(bool inTray) { m_startInTray = inTray; }
    // The bus connection (by name) desktop notices go over; the session bus when empty.
    void SetNoticeBus(const QString& connectionName) { m_noticeBus = connectionName; }
    // Stops discovery, then the devices' threads; safe to call more than once.
    void StopThreads();
    // Other programs reach the window through this object (may be null).
    void SetProgramBus(ProgramBus* bus);
    // Puts the device API on `bus` (one object per connected device); false
    // when the bus cannot take it.
    bool PublishDevices(QDBusConnection bus);
    // The SDK server (main_wnd_sdk.cpp): false with the reason when it cannot listen.
    bool StartSdkServer(const sdk::ServerOptions& options, std::string* why = nullptr);
    void StopSdkServer();
    // The port it listens on; 0 while it is off.
    std::uint16_t SdkPort() const;
    // Started, stopped or restarted at once as the settings say.
    SdkStatus ApplySdkSettings(const SdkSettings& settings);
    // The settings window's change: stored in the user's settings file, then applied.
    SdkStatus ChangeSdkSettings(const SdkSettings& settings);
    const SdkStatus& CurrentSdkStatus() const { return m_sdkStatus; }

    // --- The device API's requests (main_wnd_device_api.cpp) ---------------------
    QList<int> ConnectedDevices() const override;
    std::optional<api::DeviceView> View(int index) const override;
    QStringList Profiles(int index) const override;
    api::Outcome SelectProfile(int index, int profile) override;
    api::ModeList LightModes(int index) const override;
    api::Outcome SetLight(int index, const QVariantMap& changes) override;
    std::optional<api::DpiView> Dpi(int index) const override;
    api::Outcome SetDpiStage(int index, int stage, int dpi, bool enabled) override;
    api::Outcome SetActiveDpiStage(int index, int stage) override;
    QVariantMap Settings(int index) const override;
    QMap<QString, QString> DescribeSettings(int index) const override;
    api::Outcome SetSetting(int index, const QString& name, const QVariant& value) override;
    void AfterDeviceWrites(int index, std::function<void(api::Outcome)> done) override;
    // The language in use and the skin window's publisher; set before Create.
    // Without a language service the window shows the first language file.
    void SetShellServices(LanguageService* language, SkinObserver* skins);
    LanguageService* Language() const { return m_language; }
    // Every text comes from the language files: the window answers none itself.
    QString QueryControlText(const QString&, const QString&) override { return {}; }

    // --- Pages ------------------------------------------------------------------
    // Builds the page of a family (page table index) for a supported-device row.
    bool CreatePage(int page, int supportedRow);
    bool PageExists(int knownIndex) const;
    int EntryCount() const;
    panels::CDeviceOptionUI* Entry(int i) const;
    // The entry whose device has this page index, or -1.
    int EntryOfPage(int pageIndex) const;
    void ShowEntry(int i, bool visible, bool select);
    void HideEntry(int i);
    int ConnectedEntries() const;
    model::CCorvantaUSBDevice* SelectedDevice() const;
    const std::vector<model::CCorvantaUSBDevice*>& Family(int page) const {
        return m_families[static_cast<std::size_t>(page)];
    }
    model::CCorvantaUSBDevice* KeyboardPage() const;

    // --- Light control, game light, power ------------------------------------
    bool LightControl() const { return m_lightControl; }
    void SetLightControl(bool on, bool broadcast);
    // event 0..3 (start, end, kill, death); `done` hears whether the profile
    // and the device took it (false when nothing changed).
    void GameEvent(int event, int kind, int mode, std::function<void(bool)> done);
    bool GameEventValid(int event, int kind, int mode);
    const GameLightQueue& GameEvents() const { return m_gameEvents; }
    bool GameRestorePending() const;
    std::uint8_t GamePreviousMode() const { return m_previousMode; }
    void OnSuspend();
    void OnResume();
    bool Awake() const { return m_awake; }
    // Light synchronisation (main_wnd_sync.cpp): every open device takes the
    // shared effect of the selected device's light setting.
    void Synchronise();
    model::LightSync& LightSynchronisation() { return *m_lightSync; }
    // The selector entries' marks follow which devices take part.
    void RefreshSyncMarks();
    // Tray menu items.
    void MenuCommand(const QString& item);
    void TrayClicked(bool left);
    CAboutWnd* AboutWindow() const { return m_about; }
    // The settings window, modal until closed; near the settings button or centred.
    void OpenSettings(bool nearButton);
    CSetWnd* SettingsWindow() const { return m_setWnd; } // while it is open
    // What each device page reports for the update check now.
    std::array<update::PageVersion, kPageCount> PageVersions();
    // The input hook's messages, for the macro recording and the key capture.
    HookDispatch& InputHook() { return *m_hookDispatch; }

    // --- Profiles ------------------------------------------------------------------
    // The questions and notices (text id, buttons → 1 confirmed) and the file
    // dialogs of the profile flows; the program's own windows when not set.
    void SetDialogs(std::function<int(const QString&, MsgButtons)> ask,
                    std::function<QString(bool save)> pickFile);
    // A device's notice (a write it refused, say): one box at a time, not
    // modal, so that a device reporting in the middle of a flow holds nothing up.
    void TellUser(const QString& textId);
    CMsgWnd* OpenNotice() const;
    panels::CDeviceProfileUI* ProfilePanelOf(model::CCorvantaUSBDevice* device) const;
    panels::CLightControlUI* LightPanelOf(model::CCorvantaUSBDevice* device) const;
    panels::CKeySetControlUI* KeySetPanelOf(model::CCorvantaUSBDevice* device) const;
    // No key is edited any more: the key assignment panel hides and starts over.
    void HideKeyAssignment(model::CCorvantaUSBDevice* device);
    panels::CMacroControlUI* MacroPanelOf(model::CCorvantaUSBDevice* device) const;
    // Ends a running macro recording and saves what it recorded; quiet: without
    // telling the user of a refusal (the device is going).
    void StopMacroRecording(bool quiet);
    // Brings the device in line with the panel's selected profile.
    void SwitchProfile(model::CCorvantaUSBDevice* device, panels::CDeviceProfileUI* panel);
    void CloseChildWindows();
    // Lets the user pick a colour, starting from `color`: 1 and `color` set
    // when accepted, 0 when cancelled, -1 while a picker is already open.
    int PickColor(quint32& color, bool sevenColor = false);
    panels::CColorSelectWnd* ColorPicker() const { return m_colorPicker; }
    MusicWnd* MusicWindow() const { return m_musicWnd; } // while it is open

    // --- Automatic profiles (main_wnd_rules.cpp) --------------------------------
    // How the programs in use are watched; set before Create.
    void SetProgramWatchKind(desktop::WatchKind kind);
    AutoProfiles* AutomaticProfiles() const;
    // The tray icon's tooltip: the program's name and the wireless devices' charge.
    QString TrayTooltip() const { return m_tray.GetTooltipText(); }
    // The device's name as its selector entry shows it.
    QString DeviceNameOf(const model::CCorvantaUSBDevice* device) const;
    // The rule the device follows now (its index), or -1.
    int ActiveRuleOf(const model::CCorvantaUSBDevice* device) const;
    // The rules window, for a new rule of this family and profile; while open (may be null).
    void OpenRulesWindow(const std::string& family, const std::string& profile);
    RulesWnd* RulesWindow() const;
    void CloseRulesWindow();

private:
    struct Route;
    static const std::vector<Route>& Routes();
    static std::vector<Route> ProfileRoutes();
    static std::vector<Route> LightRoutes();
    static std::vector<Route> KeySetRoutes();
    static std::vector<Route> MacroRoutes();
    static std::vector<Route> ShootRoutes();
    static std::vector<Route> HeadsetRoutes();
    void InstallRoutes();
    void Startup();
    void OnWindowTimer(int id);
    void FitToMonitor();
    void StartAudio();
    void StopAudio();
    void FeedMusic(audio::CopyDataKind kind);
    void UpdateLightInputs();
    MusicPresetFile MusicFile() const;
    Json::Value& MusicDevice(); // "Device" of "AudioFile.json", read at start-up
    void ResetMusicPresets();
    void OnMusicSetting(ui::TNotifyUI& msg, int);
    model::CCorvantaUSBDevice* MusicTarget(int page) const;
    void UpdateNoDeviceHint();
    void ShowNoDeviceHint(bool show);
    void UpdateConnectedState();
    void ApplyArrival(int index);
    void ApplyRemoval(int index);
    void Attach(int index);
    void Detach(int index);
    void SwitchConnection(int wiredIndex, int receiverIndex);
    model::CCorvantaUSBDevice* FindPage(int page, const DeviceIdentity& identity) const;
    void OnShowEntryMessage(int pageIndex, bool show);
    void OnLinkStateHint(int value);
    void SetWindowHiddenOnDevices(bool hidden);
    void ResumePushes();
    void OpenAbout();
    void OnSettingsButton(ui::TNotifyUI& msg, int);
    // 3093, 3094, 3072 and the updater's progress; false for other messages.
    bool HandleSettingsMessage(unsigned msg, uintptr_t wParam, intptr_t lParam);
    void InstallShellServices();
    void RemoveShellServices();
    void OnLanguageChanged(int index);
    void OnLanguageApplied();
    void RefreshVersionText();
    void ShowTrayMenu();
    // Desktop integration (main_wnd_screens.cpp, main_wnd_desktop.cpp).
    void WatchWindow();
    void OnScreenChange(bool dpi);
    void OnHover(bool inside);
    void OnDeviceSettings(ui::TNotifyUI& msg, int page);
    void ShowDeviceSettingsButtons(ui::CControlUI* under);
    void StayInTray();
    // Minimised for want of a tray: says so once per run, in the window and
    // as a desktop notice.
    void TellNoTray();
    void OnNoTrayHint(ui::TNotifyUI& msg, int);
    void ApplyLightMode(model::CCorvantaUSBDevice* device, std::uint8_t mode,
                        std::function<void(bool)> done = {});
    void StartLightSync();
    void ImposeSharedLight(model::CCorvantaUSBDevice* device, const LightSetting& light);
    void OnSynchronise(ui::TNotifyUI& msg, int);

    // Route handlers.
    void OnCloseButton(ui::TNotifyUI& msg, int);
    void OnSkinButton(ui::TNotifyUI& msg, int);
    void OnNoDeviceOk(ui::TNotifyUI& msg, int);
    void OnLightControlButton(ui::TNotifyUI& msg, int);
    void OnSelectNeighbour(ui::TNotifyUI& msg, int next);
    void OnKeyClick(ui::TNotifyUI& msg, int position);
    void OnDeviceSelect(ui::TNotifyUI& msg, int);
    void OnFunctionTab(ui::TNotifyUI& msg, int tab);
    void OnDpiColor(ui::TNotifyUI& msg, int stage);
    void OnColorSlider(ui::TNotifyUI& msg, int channel);
    void OnProfileCombo(ui::TNotifyUI& msg, int);
    void OnProfileButton(ui::TNotifyUI& msg, int action);
    void OnSystemSetting(ui::TNotifyUI& msg, int);
    // The headset's audio panels (main_wnd_headset.cpp).
    void OnHeadsetControl(ui::TNotifyUI& msg, int);
    void OnProfileSwitchTimer();
    ProfileResult ResetProfile(model::CCorvantaUSBDevice* device, panels::CDeviceProfileUI* panel);
    // Lighting panel routes; the route's argument names the control, the
    // colour component or the preset (-1 the palette).
    enum LightControlArg {
        kLightModeControl,
        kLightBrightnessControl,
        kLightSpeedControl,
        kLightZZCCControl,
        kLightMulticolorControl,
        kLightLeftControl,
        kLightRightControl,
    };
    static constexpr int kAudioBlackBackground = -2;
    void CommitLight(model::CCorvantaUSBDevice* device, const LightSetting& light, bool refresh);
    void CommitAudio(model::CCorvantaUSBDevice* device, const AudioLightSetting& audio);
    void OnLightSetting(ui::TNotifyUI& msg, int control);
    void OnLightEdit(ui::TNotifyUI& msg, int component);
    void OnLightColor(ui::TNotifyUI& msg, int preset);
    void OnCustomGroup(ui::TNotifyUI& msg, int);
    void OnCustomFill(ui::TNotifyUI& msg, int lit);
    void OnAudioSetting(ui::TNotifyUI& msg, int takeColor);
    void OnAudioColor(ui::TNotifyUI& msg, int preset);
    void OnAudioEdit(ui::TNotifyUI& msg, int component);
    // Macro editor routes (main_wnd_macros.cpp).
    void OnMacroLibrary(ui::TNotifyUI& msg, int action);
    void OnMacroRows(ui::TNotifyUI& msg, int action);
    void OnMacroSelect(ui::TNotifyUI& msg, int);
    void OnMacroRowMenu(ui::TNotifyUI& msg, int fromButton);
    void OnMacroRecord(ui::TNotifyUI& msg, int start);
    void DeleteSelectedMacro(model::CCorvantaUSBDevice* device, panels::CMacroControlUI* panel);
    void MacroMenuItem(panels::CMacroControlUI* panel, const QString& item);
    void StartMacroRecording(const std::string& triggerName);
    QString PickMacroFile(bool save);
    // Recoil pattern panel routes (main_wnd_shoot.cpp).
    void OnShootGun(ui::TNotifyUI& msg, int gun);
    void OnShootBullet(ui::TNotifyUI& msg, int bullet);
    void OnShootControl(ui::TNotifyUI& msg, int action);
    void OnMousePerformancePage(ui::TNotifyUI& msg, int tab);
    void TellMacroResult(MacroResult result);
    // Key assignment routes (main_wnd_key_set.cpp).
    bool MayAssignKey(model::CCorvantaUSBDevice* device, int position);
    void ApplyKeyAssignment(model::CCorvantaUSBDevice* device, panels::CKeySetControlUI* panel);
    void OnKeySetApply(ui::TNotifyUI& msg, int);
    void OnKeySetFunction(ui::TNotifyUI& msg, int);
    void OnKeySetRepeat(ui::TNotifyUI& msg, int);
    void OnKeySetModifier(ui::TNotifyUI& msg, int option);
    void OnKeySetDefault(ui::TNotifyUI& msg, int);
    void OnKeySetCancel(ui::TNotifyUI& msg, int);
    void OnKeySetWrite(ui::TNotifyUI& msg, int);
    void OnKeyEditFocus(ui::TNotifyUI& msg, int focus);
    void OnKeyCaptured(int macroKeyRow);
    void OnOnScreenKeyboard(ui::TNotifyUI& msg, int);
    // Macros first, then the key table; when the device did not get the macros
    // (too large, or not taken) no key table is written and `then` does not run.
    // Then gets the key table write's result (not called when the macros failed).
    void WriteMacrosAndKeys(model::CCorvantaUSBDevice* device, std::function<void(int)> then = {});
    int Ask(const QString& textId, MsgButtons buttons);
    bool StillSelected(const model::CCorvantaUSBDevice* device) const;
    void ShowFormattedMessage(const char* textId, int value);
    QString PickProfileFile(bool save);
    struct RuleState {
        std::string handUuid; // the profile the user chose by hand
        int activeRule = -1;
        bool handWins = false; // a hand switch while the rule held
        bool switchPending = false;
    };
    void StartAutoProfiles();
    void ApplyProfileRules();
    void RunRuleSwitches();
    void NoteHandSwitch(model::CCorvantaUSBDevice* device);
    void OnLinkToProgram(ui::TNotifyUI& msg, int);
    void OpenRulesForSelected();
    // Low-battery notices and the tray's levels (main_wnd_battery.cpp).
    void OnChargeReported(model::CCorvantaUSBDevice* device, int percent, std::uint8_t state);
    void UpdateTrayLevels();

    const hid::HidSystem& m_hid;
    KnownDeviceList m_known;
    CallQueue m_calls;
    std::unique_ptr<Discovery> m_discovery;
    bool m_firstPassDone = false;
    bool m_fitOnce = false;
    std::function<void()> m_firstShown;
    std::array<std::vector<model::CCorvantaUSBDevice*>, 4> m_families;
    std::vector<panels::CMpDevicePowerUI*> m_powerViews;
    bool m_lightControl = true;
    bool m_awake = true;
    // Arrivals (true) and removals seen while suspended, applied on resume.
    std::vector<std::pair<bool, int>> m_whileAsleep;
    std::uint8_t m_previousMode = 1;
    std::unique_ptr<model::LightSync> m_lightSync;
    GameLightQueue m_gameEvents{
        [this](const GameLightQueue::Event& e) { return GameEventValid(e.event, e.kind, e.mode); },
        [this](const GameLightQueue::Event& e, GameLightQueue::Done done) {
            GameEvent(e.event, e.kind, e.mode, std::move(done));
        }};
    ProgramBus* m_bus = nullptr;
    std::unique_ptr<api::DeviceBus> m_deviceBus;
    std::unique_ptr<sdk::SdkBridge> m_sdk;
    SdkStatus m_sdkStatus;
    SdkSettings m_sdkSettings;
    ui::CTrayIcon m_tray;
    CAboutWnd* m_about = nullptr;
    CSetWnd* m_setWnd = nullptr; // while it is open
    // The message box and the file dialog while one is open (closed with the child windows).
    CMsgWnd* m_message = nullptr;
    std::unique_ptr<CMsgWnd> m_notice;
    panels::CColorSelectWnd* m_colorPicker = nullptr; // while one is open
    QPointer<QFileDialog> m_fileDialog;
    LanguageService* m_language = nullptr;
    SkinObserver* m_skins = nullptr;
    std::function<int(const QString&, MsgButtons)> m_ask;
    std::function<QString(bool)> m_pickFile;
    bool m_profileSwitchPending = false;
    std::array<bool, kPageCount> m_pageFailureTold{}; // a page whose layout did not load
    int m_skinReceiver = -1;
    std::unique_ptr<SleepWatcher> m_sleep;
    std::unique_ptr<CDeviceHook> m_hook;
    std::unique_ptr<HookDispatch> m_hookDispatch;
    QPointer<panels::CMacroControlUI> m_recordingPanel; // while a recording runs
    std::unique_ptr<audio::CAudioRecorImpl> m_audio;
    std::unique_ptr<audio::MusicMapping> m_music;
    Json::Value m_musicDevice;
    bool m_musicLoaded = false;
    bool m_samplerOn = false;
    bool m_soundOn = false;
    MusicWnd* m_musicWnd = nullptr; // while it is open
    audio::SpectrumBlock m_spectrum{};
    audio::ScreenColourBlock m_screenColours{};
    std::array<qint64, 2> m_audioLogged{}; // when each kind last reached the debug output
    bool m_stopped = false;
    bool m_startInTray = false;
    bool m_noTrayTold = false;
    QString m_noticeBus;
    CMainPage m_mainPage;
    desktop::WatchKind m_watchKind = desktop::WatchKind::Auto;
    std::unique_ptr<AutoProfiles> m_autoProfiles;
    std::map<const model::CCorvantaUSBDevice*, RuleState> m_ruleStates;
    std::unique_ptr<QTimer> m_ruleSwitch;
    std::unique_ptr<RulesWnd> m_rulesWnd;
    std::unique_ptr<api::RulesObject> m_rulesBus;
    std::map<const model::CCorvantaUSBDevice*, LowBatteryWatch> m_lowBattery;
};

} // namespace kx
