// CCorvantaKeyboardDevice: the RGB keyboard's page and connection. It ties the
// key picture to the keyboard's own key order (position-to-slot and
// position-to-LED maps), reads the keyboard when it connects, writes key
// assignments, keeps the onboard profile record and the profile file in step,
// and runs the preview thread and the event threads.
#pragma once

#include "device/model/base/corvanta_usb_device.h"
#include "device/model/base/custom_effect_player.h"
#include "device/model/base/key_set_panel.h"
#include "device/model/base/light_overlays.h"
#include "device/model/base/light_panel.h"
#include "device/model/base/macro_image.h"
#include "device/model/base/power_view.h"
#include "device/model/base/preview_schedule.h"
#include "device/model/base/worker_thread.h"
#include "device/model/keyboard/key_maps.h"
#include "device/model/keyboard/keyboard_light_modes.h"
#include "device/model/keyboard/keyboard_live_frame.h"
#include "device/model/keyboard/keyboard_music.h"
#include "device/model/keyboard/keyboard_record.h"
#include "profile/default_light_names.h"
#include "profile/keyboard_profile_data.h"
#include "profile/light_config.h"

#include <atomic>
#include <optional>

namespace kx::model {

inline constexpr std::size_t kKeyTableBytes = 512;
// Modes 0 to 30 are the keyboard's own; custom effect k of the keyboard's row
// of the light configuration is mode 31 + k, which the lighting panel lists
// after them. The keyboard is sent a custom effect as mode 0, the mode that
// plays the program's effect.
inline constexpr std::uint8_t kKeyboardBuiltInModes = lightmode::kMusicColor + 1;
inline constexpr std::uint8_t kKeyboardEffectSentAs = 0;

class CCorvantaKeyboardDevice : public CCorvantaUSBDevice {
public:
    CCorvantaKeyboardDevice();
    ~CCorvantaKeyboardDevice() override;

    QString GetClass() const override;
    void* GetInterface(const QString& name) override;

    // --- Base operations the keyboard overrides --------------------------------
    void BuildPage() override;
    std::vector<LightModeEntry> GetLightModes() const override { return m_lightNames.modes; }
    int GetOnboardProfile() const override { return m_profileIndex.load(); }
    // A key position the keyboard gave an LED.
    bool LightReachesDevice(int index) const override {
        return index >= 0 && index < static_cast<int>(m_maps.ledOf.size()) &&
               m_maps.ledOf[static_cast<std::size_t>(index)] != kNoLed;
    }
    int ApplyLightSettings() override;
    void PreviewBreathing() override;
    void PreviewStatic() override;
    void PushPreview() override;
    int PushPeriodMs(bool pageShown) const override;
    void SendPreviewColours() override;
    void OnConnected() override;
    void OnRefreshRequest() override;
    void RefreshPowerStatus() override;
    bool IsLinkUp() override;
    int LoadProfile() override;
    void RefreshPage() override;
    void OnMacroListChanged() override;
    void RestoreDefaults() override;
    std::vector<int> GetUsedMacros() override;
    // Packs the listed macros (GetUsedMacros' order) into the macro memory image
    // and writes it; `done` gets 0 when sent or when there is nothing to send; n > 0 when
    // the image does not fit, by (n - 1) 4-byte units, and nothing is sent;
    // kMacroImageNoMemory (-1) when it cannot be allocated; kMacroDownloadFailed
    // (-2) when the device did not take it.
    void DownloadMacros(const std::vector<int>& macros, ResultFn done) override;
    void WriteKeyTable(int page, const std::vector<KeyListEntry>& keys,
                       ResultFn done = {}) override;
    void WriteKeyTableFromAssignments(ResultFn done = {}) override;
    void WriteProfileRecord(ResultFn done = {}) override;
    void LoadNameLists() override;
    void SelectFunctionTab(int value) override;
    void SelectKeyForAssignment(int position) override;
    bool SetKeyAssignment(int position, const KeyCode& code) override;
    std::vector<KeyListEntry> GetKeyAssignments() const override { return m_assignments; }
    void RefreshKeyMarks() override;
    void SetProfileFiles() override;
    std::string GetProfileName() override;
    bool SaveProfile() override;
    void SetDeviceKind(int kind) override;
    void SetLightSetting(std::uint32_t w0, std::uint32_t w1, std::uint32_t w2,
                         std::uint16_t w3) override;
    void SetAudioLight(int a, int b, int c) override;
    std::array<int, 3> GetAudioLight() override;
    // Band levels and screen colours from the music analysis (UI thread).
    void MusicHookA(const int* values, int count) override;
    LightInputs GetLightInputs() const override;
    void MusicHookB(const int* values, int count) override;

    // --- Operations the keyboard adds (lighting adds its steps after these) ----
    virtual void BuildKeyboardPage();
    virtual LightSetting GetLightSetting() const { return GetLightSettingRecord(); }
    virtual void ResetPreviewState();
    virtual void OnKeyEvent(int slot, int phase);
    virtual void StartKeyEffect(int position, int phase);
    // One preview step of the current mode.
    virtual void RunPreviewStep(std::uint8_t mode);
    // The step of the reactive mode (7).
    virtual void ReactiveStep();

    // --- Lighting ------------------------------------------------------------------
    // The per-lamp overlays of "LightList" over the colour buffer (one pass).
    virtual void ApplyLightOverlays();
    // Mode 19: the position takes the fixed colour; the group is stored and sent.
    void PaintKey(int position) override;
    void SelectCustomGroup(int group) override;
    // The profile's group into the buffer, sent to the device unscaled.
    void LoadCustomColors() override;
    void FillCustomColors(std::uint8_t red, std::uint8_t green, std::uint8_t blue,
                          int group) override;
    void WriteScaledCustomGroup(ResultFn done = {}) override;
    // Mode 19: the group read from the device into the buffer and the profile, then sent back.
    virtual void ReadCustomColorsFromDevice();
    // Mode 19: the buffer's colours as the group, unscaled (0x0B, then EndConfig).
    virtual void WriteCustomGroup(int group, ResultFn done = {});
    // Paints the light buttons from the colour buffer (UI thread only).
    void PaintLightButtons();
    std::vector<LightEffectStep> EffectSteps() const;
    const AudioLightSetting& AudioLight() const { return m_audio; }
    // The custom light effect plays in mode 0, 28 and every mode above 30.
    static bool PlaysCustomEffect(std::uint8_t mode);
    // A mode that names one of the custom effects the lighting panel lists.
    bool IsCustomEffect(std::uint8_t mode) const;

    // --- Connection --------------------------------------------------------------
    // Opens the command transport on a command collection: link 1 wired, 2 the receiver.
    bool OpenCommand(const std::string& path, int link);
    void CloseCommand();
    // Hands over an event interface of kind 1 (the keyboard) or 9 (its
    // receiver): a handle of that kind is opened on it and its event thread
    // started; handing a path again first stops the thread and closes the handle.
    bool SetEventInterface(const std::string& path, int kind) override;
    // The interface of that kind stops reading and its handle closes.
    void CloseEventInterface(int kind) override;
    // Stops the preview and event threads and the command worker and waits for them.
    void StopThreads() override;

    // --- State for the page and for tests ------------------------------------------
    const KeyMaps& Maps() const { return m_maps; }
    int KeySlotCount() const { return m_info[proto::kInfoKeyCount]; }
    KeyboardRecord Record() const;
    int ProfileIndex() const { return m_profileIndex.load(); }
    const std::vector<KeyListEntry>& Assignments() const { return m_assignments; }
    void SetAssignments(const std::vector<KeyListEntry>& keys) { m_assignments = keys; }
    const KeyboardSystemSettings& SystemSettings() const { return m_system; }
    // Stores the nine values in the object and the profile (not saved, not sent).
    void SetSystemSettings(const KeyboardSystemSettings& settings);
    // Sets every control of the settings panel from the nine values.
    void ShowSystemSettings();
    bool OnSystemSettingNotify(ui::TNotifyUI& msg) override;
    const LightNameLists& LightNames() const { return m_lightNames; }
    const std::vector<std::string>& MacroNameList() const { return m_macroNames; }
    CKeyboardProfiledata& Profile() { return m_profile; }
    std::uint8_t PreviewMode() const { return m_previewMode.load(); }
    const std::uint8_t (&LastPowerStatus() const)[kPowerBlockSize] { return m_power; }
    bool PreviewRunning() const override { return m_previewThread.Running(); }
    // Sends the colour buffer as one live frame, as the preview thread does at
    // the frame cadence in the music modes; the transport's result code.
    int StreamLiveFrame();
    bool EventThreadRunning(int kind) const;

    // A full reload is due after event 0x402 (process-wide, as the events of all
    // keyboards share it).
    static bool ReloadDue() { return s_reloadDue.load(); }

protected:
    struct DeviceTables {
        bool read = false;   // the device was open and asked
        bool usable = false; // its key count fits a table
        std::array<std::uint8_t, proto::kInfoSize> info{};
        std::array<std::uint8_t, kKeyTableBytes> defaults{};
        std::array<std::uint8_t, kKeyTableBytes> leds{};
    };
    // The information block and the key tables as the keyboard holds them (command worker).
    DeviceTables ReadKeyTables();
    // Takes them over and builds the maps; false when the device data was unusable.
    bool TakeKeyTables(const DeviceTables& tables);
    // The record on the device; empty when the read did not fully succeed
    // (command worker). A closed device answers with the record as kept.
    std::optional<KeyboardRecord> ReadRecordFromDevice();
    // Reads the record and takes it over, then runs `then` (on the UI thread).
    void ReadProfileRecord(std::function<void()> then = {});
    void TakeProfileRecord(const std::optional<KeyboardRecord>& read);
    void FinishConnecting();
    // A connect whose information read failed stops here and starts again later.
    void RetryConnect();
    void TakeOverLight(const LightSetting& light, bool fromDevice);
    void HandleEvent(std::uint16_t code);
    void PostToPage(std::function<void()> call);
    void StartPreviewThread();
    void PreviewLoop(std::stop_token stop, WorkerThread& self);
    // Something the preview draws changed: the thread runs a pass now.
    void RequestPreviewPass();
    static bool IsStillMode(std::uint8_t mode);
    static bool IsStreamedMode(std::uint8_t mode);
    bool HasAnimatedOverlays() const;
    void ShowProfileIndex();
    ILightPanel* LightPanel() const;
    IKeySetPanel* KeySetPanel() const;
    // Captions and key-set marks of every key from the assignment list.
    void ShowKeyCaptions();
    // The colour group table as 0x0B takes it, then EndConfig.
    void SendColorGroup(int group, const ColorTable& table, ResultFn done);
    void ShowRepeatDelay(int index);
    // Takes the music-light setting and hands it to the preview thread.
    void KeepAudio(const AudioLightSetting& audio);
    void MusicRhythm();
    void MusicColor();

private:
    struct EventInterface {
        CHidDevice* handle = nullptr;
        WorkerThread thread;
        std::atomic<bool> open{false};
        std::vector<HidDataEntry> table; // a copy the thread unpacks into
        hid::CollectionCaps caps;
        std::uint16_t inputLength = 0;
    };
    EventInterface* InterfaceOf(int kind);
    void EventLoop(EventInterface& ei, std::stop_token stop, WorkerThread& self);
    static std::optional<std::uint16_t> EventCode(EventInterface& ei, const std::uint8_t* report,
                                                  std::uint32_t length);

    CKeyboardProfiledata m_profile;
    KeyMaps m_maps;
    std::array<std::uint8_t, kKeyTableBytes> m_deviceDefaults{};
    std::array<std::uint8_t, kKeyTableBytes> m_deviceLeds{};
    std::vector<KeyListEntry> m_assignments;
    mutable std::mutex m_recordLock;
    KeyboardRecord m_record{};
    std::atomic<int> m_profileIndex{0};
    unsigned m_recordWrites = 0; // UI thread
    KeyboardSystemSettings m_system;
    AudioLightSetting m_audio;
    LightNameLists m_lightNames;
    std::vector<std::string> m_macroNames;
    std::vector<CustomEffect> m_customEffects;
    std::uint8_t m_power[kPowerBlockSize] = {};

    // Preview: the mode and speed the steps run with (taken over on apply or
    // from the device), the key-press state of the reactive mode.
    WorkerThread m_previewThread;
    std::atomic<std::uint8_t> m_previewMode{0};
    std::atomic<std::uint8_t> m_previewSpeed{0};
    std::atomic<bool> m_previewDirty{false};
    std::atomic<bool> m_pageSeen{true};
    // The last live frame and the colours it was built from (under the preview lock).
    ColorTable m_frame{};
    std::vector<PerKeyColor> m_frameColours;
    int m_frameSlots = -1;
    KeyboardLightState m_lightState;
    KeyboardMusicState m_music;       // with m_previewLock
    AudioLightSetting m_previewAudio; // m_audio as the preview thread sees it
    LightOverlays m_overlays;
    // Guards the custom effect's steps and its player.
    mutable std::mutex m_effectLock;
    std::vector<LightEffectStep> m_effectSteps;
    CustomPlayerState m_player;

    EventInterface m_events[2];

    QPointer<ui::CControlUI> m_profileItem;
    QPointer<ui::CControlUI> m_lightItem;
    QPointer<ui::CControlUI> m_macroItem;
    QPointer<ui::CControlUI> m_keySetItem;

    static std::atomic<bool> s_reloadDue;
};

} // namespace kx::model
