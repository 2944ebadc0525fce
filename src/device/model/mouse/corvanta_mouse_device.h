// CCorvantaMouseDevice: the mouse's page and connection, wired or through its
// receiver. It maps the mouse's eleven buttons to the mouse's own key slots,
// keeps the DPI stages, report rate and pointer options, reads and writes the
// 71-byte onboard profile record, and runs the light preview of the ring and
// logo and the two event readers.
#pragma once

#include "device/model/base/corvanta_usb_device.h"
#include "device/model/base/custom_effect_player.h"
#include "device/model/base/key_set_panel.h"
#include "device/model/base/light_panel.h"
#include "device/model/base/power_view.h"
#include "device/model/base/worker_thread.h"
#include "device/model/keyboard/key_table.h"
#include "device/model/mouse/mouse_dpi.h"
#include "device/model/mouse/mouse_light_effects.h"
#include "device/model/mouse/mouse_record.h"
#include "profile/default_light_names.h"
#include "profile/light_config.h"
#include "profile/mouse_profile_data.h"

#include <atomic>
#include <optional>
#include <random>

namespace kx::model {

inline constexpr int kDpiStageRows = 5;
inline constexpr int kReportRateOptions = 5;
inline constexpr std::size_t kMouseKeyTableBytes = 512;

class CCorvantaMouseDevice : public CCorvantaUSBDevice {
public:
    CCorvantaMouseDevice();
    ~CCorvantaMouseDevice() override;

    QString GetClass() const override;
    void* GetInterface(const QString& name) override;

    // --- Base operations the mouse overrides ------------------------------------
    void BuildPage() override;
    int ApplyLightSettings() override;
    void PushPreview() override;
    int PushPeriodMs(bool pageShown) const override;
    void OnConnected() override;
    void OnRefreshRequest() override;
    void RefreshPowerStatus() override;
    bool IsLinkUp() override;
    int LoadProfile() override;
    void RefreshPage() override;
    void OnMacroListChanged() override;
    void RestoreDefaults() override;
    std::vector<int> GetUsedMacros() override;
    void WriteKeyTable(int page, const std::vector<KeyListEntry>& keys,
                       ResultFn done = {}) override;
    void WriteKeyTableFromAssignments(ResultFn done = {}) override;
    // As the keyboard's: 0 sent or nothing to send, n > 0 too big, negative failures.
    void DownloadMacros(const std::vector<int>& macros, ResultFn done) override;
    // Profile 0, first byte 0, flag byte 1 and the primary screen's size.
    void WriteProfileRecord(ResultFn done = {}) override;
    // The four pattern files packed and sent; 1, 0 or kShootPatternRefused.
    void DownloadShootData(ResultFn done = {}) override;
    void LoadNameLists() override;
    void SelectFunctionTab(int value) override;
    void SetProfileFiles() override;
    std::string GetProfileName() override;
    bool SaveProfile() override;
    void SetDeviceKind(int kind) override;
    void SetLightSetting(std::uint32_t w0, std::uint32_t w1, std::uint32_t w2,
                         std::uint16_t w3) override;
    void SetAudioLight(int a, int b, int c) override;
    std::array<int, 3> GetAudioLight() override;
    void SelectKeyForAssignment(int position) override;
    bool SetKeyAssignment(int position, const KeyCode& code) override;
    std::vector<KeyListEntry> GetKeyAssignments() const override { return m_assignments; }
    void RefreshKeyMarks() override;
    void MusicHookA(const int* values, int count) override;
    LightInputs GetLightInputs() const override;
    // The page's DPI stage, report-rate, pointer and tab controls.
    bool OnSystemSettingNotify(ui::TNotifyUI& msg) override;
    // Kind 2: the mouse's own events; kind 6: those through its receiver.
    bool SetEventInterface(const std::string& path, int kind) override;
    void CloseEventInterface(int kind) override;
    std::uint32_t GetDpiStageColor(int stage) override;
    void CommitDpiStageColor(int stage, std::uint32_t argb) override;
    DpiLimits GetDpiLimits() const override;
    std::vector<LightModeEntry> GetLightModes() const override { return m_lightNames.modes; }
    int GetOnboardProfile() const override { return m_onboard.load(); }
    void StopThreads() override;

    // --- The mouse's own operations ----------------------------------------------
    // The information block and default codes; `then` runs on the UI thread.
    void ReadDeviceConfig(std::function<void()> then = {});
    // The current onboard record into the profile; `then` gets 1 or 0.
    void ReadOnboardProfile(std::function<void(int)> then = {});
    void SelectDpiStage(int stage);
    std::vector<DpiStage> GetDpiStages() const { return m_stages; }
    void SetDpiStages(const std::vector<DpiStage>& stages);
    void SetDpiStageColor(int stage, std::uint32_t argb);
    void ShowDpiStageEnabled(int stage, bool enabled);
    bool IsDpiStageEnabled(int stage);
    void ShowDpiStageValue(int stage, int position);
    int GetDpiSliderPosition(int stage);
    int GetDpiEditPosition(int stage);
    MouseSystemSettings GetMouseSystemSettings() const { return m_system; }
    void SetMouseSystemSettings(const MouseSystemSettings& settings);
    void SelectReportRateOption(int index);
    void SetScrollControls(bool page, int lines);
    void SelectMouseTab(int tab);
    void RefreshKeyInfo();
    // The page's recoil pattern panel, given its folders and shown at gun 0, bullet 0.
    void BuildShootPanel();
    void SetLogoColorIndex(int index) { m_logoColor = index; }
    // A button press (event 0x403): the reactive fade starts in mode 6.
    void OnButtonPressed();

    // --- State for the page and for tests -----------------------------------------
    const SlotTable& Slots() const { return m_slots; }
    SensorScale Scale() const { return SensorScaleOf(m_info); }
    int KeySlotCount() const { return m_info[proto::kInfoKeyCount]; }
    const std::vector<KeyListEntry>& Assignments() const { return m_assignments; }
    void SetAssignments(const std::vector<KeyListEntry>& keys) { m_assignments = keys; }
    CMouseProfiledata& Profile() { return m_profile; }
    const LightNameLists& LightNames() const { return m_lightNames; }
    std::uint8_t PreviewMode() const { return m_previewMode.load(); }
    int OnboardProfile() const { return m_onboard.load(); }
    bool PreviewRunning() const override { return m_previewThread.Running(); }
    bool EventThreadRunning(int kind) const;
    const std::uint8_t (&LastPowerStatus() const)[kPowerBlockSize] { return m_power; }
    // One preview step of `mode`, as the preview thread runs it.
    void RunPreviewStep(std::uint8_t mode);
    MouseEffectState EffectState() const;

protected:
    struct DeviceConfig {
        bool read = false;
        std::array<std::uint8_t, proto::kInfoSize> info{};
        std::array<std::uint8_t, kMouseKeyTableBytes> defaults{};
    };
    DeviceConfig ReadConfigFromDevice();
    void TakeDeviceConfig(const DeviceConfig& config);
    std::optional<std::pair<int, proto::mouse::Record>> ReadRecordFromDevice();
    void TakeRecord(int profile, const proto::mouse::Record& record);
    // On the 2.4 GHz link a step needs the mouse to answer its receiver (worker thread).
    bool LinkReady();
    void HandleEvent(std::uint16_t code, int kind);
    void StartPreviewThread();
    void PreviewLoop(std::stop_token stop, WorkerThread& self);
    void RequestPreviewPass();
    // One live frame of the music mode to the mouse (preview thread).
    int StreamLiveFrame();
    void TakeOverLight(const LightSetting& light);
    void PaintLights();
    void StoreStagesAndSend();
    void StoreSystemAndSave();
    ILightPanel* LightPanel() const;
    IKeySetPanel* KeySetPanel() const;
    ui::CControlUI* Find(const QString& name) const;
    void ShowKeyMarks(int selected);

private:
    struct EventInterface {
        CHidDevice* handle = nullptr;
        WorkerThread thread;
        std::atomic<bool> open{false};
        std::vector<HidDataEntry> table;
        hid::CollectionCaps caps;
        std::uint16_t inputLength = 0;
    };
    EventInterface* InterfaceOf(int kind);
    void EventLoop(EventInterface& ei, int kind, std::stop_token stop, WorkerThread& self);

    CMouseProfiledata m_profile;
    SlotTable m_slots;
    std::array<std::uint8_t, kMouseKeyTableBytes> m_deviceDefaults{};
    std::vector<KeyListEntry> m_assignments;
    std::vector<DpiStage> m_stages;
    MouseSystemSettings m_system;
    AudioLightSetting m_audio;
    LightNameLists m_lightNames;
    std::vector<std::string> m_macroNames;
    std::vector<CustomEffect> m_customEffects;
    proto::mouse::Record m_record{}; // as last read (UI thread)
    std::atomic<int> m_onboard{0};
    std::uint8_t m_power[kPowerBlockSize] = {};
    unsigned m_recordWrites = 0;

    WorkerThread m_previewThread;
    std::atomic<std::uint8_t> m_previewMode{0};
    std::atomic<std::uint8_t> m_previewSpeed{0};
    std::atomic<bool> m_previewDirty{false};
    // Whether the page was on screen at the last push: unseen, the preview
    // only has to keep the music mode's frames going.
    std::atomic<bool> m_pageSeen{true};
    MouseEffectState m_effects; // under the preview lock
    std::minstd_rand m_random{0x4D53};
    mutable std::mutex m_effectLock;
    std::vector<LightEffectStep> m_effectSteps;
    CustomPlayerState m_player;

    EventInterface m_events[2];

    std::vector<QPointer<CDeviceKeyButtonUI>> m_ringButtons;
    QPointer<CDeviceKeyButtonUI> m_logo;
    std::atomic<int> m_logoColor{-1};
    QPointer<ui::CControlUI> m_profileItem;
    QPointer<ui::CControlUI> m_lightItem;
    QPointer<ui::CControlUI> m_macroItem;
    QPointer<ui::CControlUI> m_keySetItem;
    QPointer<ui::CControlUI> m_shootItem;
};

} // namespace kx::model
