// CCorvantaUSBDevice: the base of every device class. One object is the
// connection to one device (its command and notification transports), the
// holder of its settings and the page that shows them: a horizontal layout
// built from the device layout file and a notification pump for the controls
// inside it.
//
// The base binds the page's key and light buttons, selects function tabs,
// runs the preview effects every device shares, fades reactive key levels,
// knows the profile locations and declares the operations the device classes
// fill in, in this order.
#pragma once

#include <atomic>
#include <chrono>
#include <optional>

#include "device/access/device_identity.h"
#include "device/model/base/command_worker.h"
#include "device/model/base/preview_effects.h"
#include "device/model/base/reactive_fade.h"
#include "device/protocol/protocol_defs.h"
#include "device/protocol/report_transport.h"
#include "profile/default_light_names.h"
#include "profile/key_list_entry.h"
#include "profile/light_setting.h"
#include "ui/layouts.h"
#include "ui/notify_pump.h"
#include "ui/ui_thread.h"

#include <QPointer>
#include <array>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace kx::ui {
class WindowImplBase;
}

namespace kx {
class CBasicProfiledata;
}

namespace kx::model {

class CDeviceKeyButtonUI;

inline constexpr std::size_t kReactivePositions = 170;
inline constexpr std::size_t kPerLightRecordSize = 14;
inline constexpr std::string_view kLightConfigBaseName = "zenth_light";

// Control timers of a device page's selector entry (they come back to the
// entry, or to the page itself while it has no entry).
namespace timer {
inline constexpr int kLivePush = 1000;
inline constexpr int kConnect = 1001;
inline constexpr int kRefresh = 1002;
inline constexpr int kSpare1 = 1003;
inline constexpr int kSpare2 = 1004;
inline constexpr int kPower = 1005;
inline constexpr int kLinkWatch = 1007;
} // namespace timer

// Messages the device sends its main window.
namespace devmsg {
inline constexpr unsigned kLinkStateHint = 3330;
} // namespace devmsg

struct DpiLimits {
    int stages = 0;
    int minDpi = 0;
    int maxDpi = 0;
};

// The result code of a device write, handed to the UI thread.
using ResultFn = std::function<void(int result)>;

class CCorvantaUSBDevice : public ui::CHorizontalLayoutUI,
                           public ui::CNotifyPump,
                           public ui::INotifyUI {
public:
    CCorvantaUSBDevice();
    ~CCorvantaUSBDevice() override;

    QString GetClass() const override;
    void* GetInterface(const QString& name) override;

    // --- Operations the device classes fill in, in this order ---------------
    virtual void BuildPage();
    virtual int ApplyLightSettings();
    virtual void PreviewBreathing();
    virtual void PreviewBreathingPalette();
    virtual void PreviewStatic();
    virtual void PreviewSpectrum();
    virtual void PreviewFlash();
    virtual void PreviewFlashPalette();
    virtual void PreviewOff();
    virtual void PushPreview();
    // How long until the next push; 0 lets the push rest until the page is shown
    // again. A device that streams from the push keeps the 10 ms (50 ms on the
    // 2.4 GHz link) whatever is shown.
    virtual int PushPeriodMs(bool pageShown) const;
    // The painting part alone: at most 30 times a second, not at all unseen.
    static int PaintPeriodMs(bool pageShown);
    virtual void SetPreviewColor(int index, const PerKeyColor& color);
    virtual PerKeyColor GetPreviewColor(int index) const;
    // Sends the preview colours to the device now, as its live colours: the
    // light synchronisation's steps, which the device does not run itself.
    // One send in flight at most: a busy device skips a step.
    virtual void SendPreviewColours();
    virtual void OnConnected() {}
    virtual void OnRefreshRequest() {}
    virtual void SpareHook1() {}
    virtual void SpareHook2() {}
    virtual void RefreshPowerStatus() {}
    // Whether the power timer reads the power status: a device with a power
    // view, or one that shows part of the block on its page.
    virtual bool PollsPowerStatus() const { return m_hasPowerView; }
    virtual bool IsLinkUp() { return true; }
    // Whether the family's light preview thread has started (it does once the
    // device is connected and lit).
    virtual bool PreviewRunning() const { return false; }
    // What the light takes from the machine in its present mode: the sound
    // played (a music mode) or the screen's colours. The capture of each runs
    // only while some device takes it.
    struct LightInputs {
        bool sound = false;
        bool screen = false;
    };
    virtual LightInputs GetLightInputs() const { return {}; }
    virtual int LoadProfile() { return 0; }
    virtual int SpareQuery() { return 0; }
    virtual void RefreshPage() {}
    virtual void SpareHook3() {}
    virtual void SpareHook4() {}
    virtual void OnMacroListChanged() {}
    virtual void RestoreDefaults() {}
    virtual std::vector<int> GetUsedMacros() { return {}; }
    // The writes below run on the command worker; `done` gets the result code
    // on the UI thread once the device answered (or did not).
    virtual void WriteKeyTable(int page, const std::vector<KeyListEntry>& keys, ResultFn done = {});
    virtual void WriteKeyTableFromAssignments(ResultFn done = {}) { Answer(done, 0); }
    virtual void WriteSecondKeyTableFromAssignments(ResultFn done = {}) { Answer(done, 0); }
    virtual void WriteSecondKeyTable(int page, const std::vector<KeyListEntry>& keys,
                                     ResultFn done = {});
    virtual void DownloadMacros(const std::vector<int>& macros, ResultFn done);
    virtual void WriteProfileRecord(ResultFn done = {}) { Answer(done, 0); }
    // The mouse's recoil patterns into its shoot memory: 1 sent, 0 not sent.
    virtual void DownloadShootData(ResultFn done = {}) { Answer(done, 0); }
    virtual void LoadNameLists() {}
    virtual void SetKeyNameMap(const std::map<int, QString>& names);
    virtual void FadeKey(int position, int mode);
    virtual void LightPatternKeys();
    virtual void RotatePattern(std::uint8_t direction);
    virtual void ClearReactiveState();
    virtual void SelectFunctionTab(int value);
    // A control of the page's system settings panel changed; false when the
    // control is not one of this device's settings.
    virtual bool OnSystemSettingNotify(ui::TNotifyUI& msg) { return (void)msg, false; }
    // A control of the page's audio panels changed (equaliser, microphone,
    // monitoring, voice changer): 1 done, 0 refused because the name is
    // taken, -1 nothing done (or not this device's control).
    virtual int OnAudioControlNotify(ui::TNotifyUI& msg) { return (void)msg, -1; }
    // Hands over a notification collection of the device (its kind is the
    // collection's device type): a handle is opened on it and its event
    // thread started; handing one again first stops the thread. False when
    // this device has no events of that kind or the path does not open.
    virtual bool SetEventInterface(const std::string& path, int kind) {
        return (void)path, (void)kind, false;
    }
    virtual void CloseEventInterface(int kind) { (void)kind; }
    // The colour of a DPI stage (0xAARRGGBB), for the families that have stages.
    virtual std::uint32_t GetDpiStageColor(int stage) { return (void)stage, 0; }
    // The user picked a stage colour: it is stored, saved and sent.
    virtual void CommitDpiStageColor(int stage, std::uint32_t argb) { (void)stage, (void)argb; }
    // The DPI range of a stage and how many stages there are; zero for the
    // families without stages.
    virtual DpiLimits GetDpiLimits() const { return {}; }
    // The light modes of the family's mode list (index = the setting's mode).
    virtual std::vector<LightModeEntry> GetLightModes() const { return {}; }
    // The onboard profile the device reports itself on; -1 where it has none.
    virtual int GetOnboardProfile() const { return -1; }
    virtual int GetFunctionTab() const { return m_functionTab; }
    virtual void SetProfileFiles() {}
    virtual std::string GetProfileName() { return {}; }
    // False when the profile could not be written.
    virtual bool SaveProfile() { return true; }
    virtual void SetDeviceKind(int kind) { m_deviceKind = kind; }
    virtual int GetDeviceKind() const { return m_deviceKind; }
    // The 14-byte light setting as three 32-bit words and one 16-bit word, low byte first.
    virtual void SetLightSetting(std::uint32_t w0, std::uint32_t w1, std::uint32_t w2,
                                 std::uint16_t w3);
    virtual void SetAudioLight(int a, int b, int c);
    virtual std::array<int, 3> GetAudioLight();
    virtual void SelectKeyForAssignment(int position) { m_selection[0] = position; }
    // The key at `position` is given `code`: kept in the assignment list and
    // the profile, shown in the key picture. False where there is no such key.
    virtual bool SetKeyAssignment(int position, const KeyCode& code) {
        return (void)position, (void)code, false;
    }
    // The assignment list, one entry per key position.
    virtual std::vector<KeyListEntry> GetKeyAssignments() const { return {}; }
    // The key marks from the assignment list alone (after a write to the device).
    virtual void RefreshKeyMarks() {}
    virtual void SetLightPanelSecondValue(int value) { m_selection[1] = value; }
    virtual void MusicHookA(const int* values, int count) { (void)values, (void)count; }
    virtual void MusicHookB(const int* values, int count) { (void)values, (void)count; }
    // Per-key colours, for the families that have them (the keyboard).
    virtual void PaintKey(int position) { (void)position; }
    virtual void SelectCustomGroup(int group) { (void)group; }
    virtual void LoadCustomColors() {}
    // The profile's colour group as the keys show it (scaled by alpha), whatever the mode.
    virtual void WriteScaledCustomGroup(ResultFn done = {}) { Answer(done, 0); }
    // Every key takes the colour and the keys are sent; the colours are kept
    // as profile colour group `group` unless it is -1.
    virtual void FillCustomColors(std::uint8_t red, std::uint8_t green, std::uint8_t blue,
                                  int group) {
        (void)red, (void)green, (void)blue, (void)group;
    }

    // --- Device exchanges ----------------------------------------------------------
    // Runs `exchange` on the device's command worker, behind every exchange
    // asked for before it; `then` gets its result on the UI thread (dropped
    // when the page is gone first). Nothing here waits on the device.
    template <class R> void OnDevice(std::function<R()> exchange, std::function<void(R)> then);
    void OnDevice(std::function<void()> exchange, std::function<void()> then = {});
    // Runs the event loop until every exchange asked for and its continuation
    // are done; false when the time ran out first.
    bool WaitForCommands(int timeoutMs = 10000);
    bool CommandsPending() const { return m_outstanding.load() > 0; }
    // Gives the exchanges asked for up to `drainMs` to finish, then closes the
    // command handles (a silent device cannot hold the stop), drops the rest
    // and joins the worker.
    void StopCommands(int drainMs = 0);
    // Stops every thread of the device before it goes away.
    virtual void StopThreads() { StopCommands(kShutdownDrainMs); }
    static constexpr int kShutdownDrainMs = 1500;
    // Asks the device whether its link is up; the answer comes on the UI thread.
    void CheckLink(std::function<void(bool up)> done);
    // Calls `done` with the result, when there is one to call.
    static void Answer(const ResultFn& done, int result) {
        if (done)
            done(result);
    }

    // Where the device tells the user something: a message box by text id.
    using MessageFn = std::function<void(const QString& textId)>;
    void SetMessageSink(MessageFn sink) { m_tellUser = std::move(sink); }
    // Called on the UI thread after the light mode may have changed what the
    // light takes (see GetLightInputs); several changes in a row call it once.
    void SetLightInputsSink(std::function<void()> sink) { m_lightInputsChanged = std::move(sink); }
    // Hears, on the UI thread, each time the device has been read after it connected.
    void SetReadySink(std::function<void()> sink) { m_ready = std::move(sink); }
    // Every write a user or a script asked for comes back through here: a
    // failure is logged with what was written, told to the user (unless the
    // caller tells a message of its own) and remembered for AfterWrites.
    void ReportWrite(const char* what, int result, bool tell = true);
    // `done` gets kResultOk once every exchange asked for so far has
    // answered, or the result of the last write that failed meanwhile.
    void AfterWrites(ResultFn done);
    // The continuation of a write: its result reported, then handed to `done`.
    ResultFn Reported(const char* what, ResultFn done);
    static constexpr const char* kWriteFailedText = "device_write_failed_text";

    // --- Plain accessors ------------------------------------------------------
    // Replaces both transports with ones on `system` (before any is opened).
    void SetHidSystem(const hid::HidSystem& system);
    CReportTransport& CommandTransport() { return *m_command; }
    CReportTransport& NotificationTransport() { return *m_notification; }

    ui::CControlUI* GetDeviceOption() const { return m_deviceOption; }
    void SetDeviceOption(ui::CControlUI* option) { m_deviceOption = option; }
    ui::CControlUI* GetPowerView() const { return m_powerView; }
    void SetPowerView(ui::CControlUI* view);
    bool HasPowerView() const { return m_hasPowerView; }
    void SetHasPowerView(bool has);
    bool IsWindowHidden() const { return m_windowHidden; }
    // Whether the main window can be seen at all (not hidden, not minimised);
    // unlike the flag above this holds for every device, power view or not.
    bool IsWindowShown() const { return m_windowShown; }
    void SetWindowShown(bool shown) { m_windowShown = shown; }
    void SetWindowHidden(bool hidden);
    // The information block as the device last gave it (zeros before).
    const std::array<std::uint8_t, proto::kInfoSize>& DeviceInfo() const { return m_info; }
    const DeviceIdentity& GetIdentity() const { return m_identity; }
    void SetIdentity(const DeviceIdentity& identity);
    std::uint32_t GetDeviceType() const { return m_deviceType; }
    void SetDeviceType(std::uint32_t type) { m_deviceType = type; }
    std::uint32_t GetLinkRole() const { return m_linkRole; }
    int GetPageIndex() const { return m_pageIndex; }
    void SetPageIndex(int index) { m_pageIndex = index; }
    const QString& GetLayoutPath() const { return m_layoutPath; }
    void SetLayoutPath(const QString& path) { m_layoutPath = path; }
    const std::string& ProfileName() const { return m_profileName; }
    void SetProfileName(const std::string& name) { m_profileName = name; }
    const std::string& LightConfigName() const { return m_lightConfigName; }
    void SetLightConfigName(const std::string& name) { m_lightConfigName = name; }
    const std::string& FamilyName() const { return m_familyName; }
    void SetFamilyName(const std::string& name) { m_familyName = name; }
    ui::WindowImplBase* GetMainWindow() const { return m_mainWindow; }
    void SetMainWindow(ui::WindowImplBase* window) { m_mainWindow = window; }
    int GetKeyCount() const { return static_cast<int>(m_keyButtons.size()); }
    void SetKeyCount(int count);
    int GetLightCount() const { return static_cast<int>(m_lightButtons.size()); }
    void SetLightCount(int count);
    ui::CControlUI* GetSelectPanel() const { return m_selectPanel; }
    void SetSelectPanel(ui::CControlUI* panel) { m_selectPanel = panel; }
    bool GetSoftwareLightControl() const { return m_softwareLight; }
    void SetSoftwareLightControl(bool on);
    bool IsWindowActive() const { return m_windowActive; }
    // A client of the SDK server drives the lights: the device's own preview
    // rests and the page shows what the client sends, as while synchronised.
    void SetExternallyDriven(bool driven) { m_driven = driven; }
    bool IsExternallyDriven() const { return m_driven.load(); }
    // Whether the preview has nothing of its own to draw now.
    bool PreviewRests() const {
        return !m_command->IsOpen() || m_command->IsSynchronised() || m_driven.load();
    }
    // Whether light `index` of the page is one the device itself has.
    virtual bool LightReachesDevice(int index) const {
        return index >= 0 && index < GetLightCount();
    }
    void SetWindowActive(bool active) { m_windowActive = active; }
    LightSetting GetLightSettingRecord() const;
    // The whole setting stored through SetLightSetting.
    void SetLightSettingRecord(const LightSetting& light);
    // The music-light setting as SetAudioLight and GetAudioLight carry it.
    void SetAudioLightRecord(const AudioLightSetting& audio);
    AudioLightSetting GetAudioLightRecord();
    int GetSelectionValue(int which) const { return m_selection[which & 1]; }
    const std::map<int, QString>& KeyNameMap() const { return m_keyNames; }

    CDeviceKeyButtonUI* KeyButton(int position) const;
    CDeviceKeyButtonUI* LightButton(int index) const;
    std::uint8_t ReactiveLevel(int position) const;
    void SetReactiveLevel(int position, std::uint8_t level);
    const PatternRing& GetPatternRing() const { return m_ring; }
    void SetPatternRing(const PatternRing& ring) { m_ring = ring; }
    PreviewCounters GetPreviewCounters() const;
    std::vector<PerKeyColor> PreviewColors() const;

    // Profile locations: the family's default template beside the program, and
    // the family's folder of the user's data (created when missing; empty when
    // it cannot be).
    std::filesystem::path DefaultTemplatePath() const;
    std::filesystem::path DataFolder() const;

    // Only notifications from controls of this page reach its handlers.
    void Notify(ui::TNotifyUI& msg) override;
    void DoEvent(ui::TEventUI& event) override;
    // The control whose timers drive this device: its selector entry, else the page.
    ui::CControlUI* TimerHost();

    // Milliseconds of a steady clock, the preview effects' time base.
    static std::uint64_t TickMs();

protected:
    // Whether the power status is read now: always while the window shows,
    // at most once a minute while it is hidden, so that a low battery is still
    // told without waking the device every few seconds.
    bool PowerReadDue();
    // The connect sequence has read the device and started its preview.
    void NoteReady() {
        if (m_ready)
            m_ready();
    }
    static constexpr std::chrono::seconds kHiddenPowerInterval{60};

    // Runs one timer of the selector entry's set while the page has no entry.
    virtual bool RunEntryTimer(int id);
    bool OwnsControl(const ui::CControlUI* control) const;
    // Base binding of the page's key and light buttons (also used by device classes).
    void BindButtons(ui::CControlUI* panel);
    void ClearTables();
    void PaintLightButton(int index, std::uint32_t colorWord, int alpha);
    int LiveFrameLength() const;
    // The result of an onboard record write, kept in the profile: a record the
    // device did not take is marked unsent (and sent again on the next
    // connect), one it took clears the mark.
    void KeepRecordResult(CBasicProfiledata& profile, int result);
    // The continuation of a record write: its result kept, then handed to `done`.
    ResultFn RecordReported(CBasicProfiledata& profile, ResultFn done);
    void ChaseWrites(unsigned before, int rounds, ResultFn done);
    // The light mode was set (from any thread): the sink hears of it.
    void NoteLightInputs();

    std::unique_ptr<CReportTransport> m_command;
    std::unique_ptr<CReportTransport> m_notification;
    CommandWorker m_commands;
    // Exchanges asked for whose continuation has not run yet.
    std::atomic<int> m_outstanding{0};
    void CommandDone();
    const hid::HidSystem* m_system = nullptr;

    QString m_layoutPath;
    std::string m_profileName;
    std::string m_lightConfigName{kLightConfigBaseName};
    std::string m_familyName;
    DeviceIdentity m_identity;
    std::uint32_t m_deviceType = 0;
    std::uint32_t m_linkRole = 0;
    int m_pageIndex = -1;
    int m_deviceKind = 0;
    bool m_hasPowerView = false;
    bool m_windowHidden = false;
    bool m_windowShown = true;
    std::optional<std::chrono::steady_clock::time_point> m_hiddenPowerRead;

    std::vector<CDeviceKeyButtonUI*> m_keyButtons;
    std::vector<CDeviceKeyButtonUI*> m_lightButtons;
    // Guards the preview colours, counters and reactive state: the preview
    // thread, the event threads and the UI thread all reach them.
    mutable std::recursive_mutex m_previewLock;
    std::vector<PerKeyColor> m_previewColors;
    std::vector<std::array<std::uint8_t, kPerLightRecordSize>> m_perLight;
    std::map<int, QString> m_keyNames;
    LightSetting m_light;
    std::array<int, 3> m_audioLight{0, 0, 0};
    PreviewCounters m_counters;
    std::array<std::uint8_t, kReactivePositions> m_reactive{};
    PatternRing m_ring{};
    std::atomic<bool> m_softwareLight{true}; // read by the preview threads
    std::atomic<bool> m_driven{false};
    // Counts changes of the preview colours; the page paints when it moved.
    std::atomic<std::uint64_t> m_previewVersion{0};
    std::uint64_t m_paintedVersion = ~std::uint64_t{0}; // UI thread
    std::atomic<bool> m_frameQueued{false};
    bool m_windowActive = true;
    int m_functionTab = 1;
    std::array<int, 2> m_selection{-1, -1};
    // The device information block as last read; N is its byte 5.
    std::array<std::uint8_t, proto::kInfoSize> m_info{};

    ui::WindowImplBase* m_mainWindow = nullptr;
    MessageFn m_tellUser;
    std::function<void()> m_lightInputsChanged;
    std::function<void()> m_ready;
    std::atomic<bool> m_lightInputsNoted{false};
    unsigned m_failedWrites = 0; // UI thread
    int m_lastFailedWrite = 0;
    QPointer<ui::CControlUI> m_deviceOption;
    QPointer<ui::CControlUI> m_powerView;
    QPointer<ui::CControlUI> m_selectPanel;
    QPointer<ui::CControlUI> m_functionSwitch;
    QPointer<ui::CControlUI> m_keyFunctionSwitch;
};

template <class R>
void CCorvantaUSBDevice::OnDevice(std::function<R()> exchange, std::function<void(R)> then) {
    ++m_outstanding;
    m_commands.Enqueue([this, exchange = std::move(exchange), then = std::move(then)]() mutable {
        R result = exchange();
        const bool posted =
            ui::PostToUiThread(this, [this, then = std::move(then), result]() mutable {
                if (then)
                    then(std::move(result));
                CommandDone();
            });
        if (!posted)
            CommandDone();
    });
}

} // namespace kx::model
