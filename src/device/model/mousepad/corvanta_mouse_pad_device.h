// CCorvantaMousePadDevice: the lit mouse pad's page and connection. It keeps
// the pad's 21-byte onboard profile record, previews its 15 lamps (the wave,
// ring and pairs of its own and the shared effects), plays custom light
// effects, reads the pad's refresh event and shows the phone on its
// charging surface.
#pragma once

#include "device/model/base/corvanta_usb_device.h"
#include "device/model/base/custom_effect_player.h"
#include "device/model/base/light_overlays.h"
#include "device/model/base/light_panel.h"
#include "device/model/base/power_view.h"
#include "device/model/base/worker_thread.h"
#include "device/model/mousepad/mousepad_light_effects.h"
#include "device/model/mousepad/mousepad_record.h"
#include "profile/basic_profile_data.h"
#include "profile/default_light_names.h"
#include "profile/light_config.h"

#include <atomic>
#include <memory>
#include <optional>

namespace kx::model {

// Modes 0 to 8 are the family's own; custom effect k of its row of the light
// configuration is mode 9 + k, which the lighting panel lists after them. The
// device is sent a custom effect as mode 5, the mode that plays the program's
// effect.
inline constexpr std::uint8_t kPadBuiltInModes = 9;
inline constexpr std::uint8_t kPadEffectSentAs = 5;

class CCorvantaMousePadDevice : public CCorvantaUSBDevice {
public:
    CCorvantaMousePadDevice();
    ~CCorvantaMousePadDevice() override;

    QString GetClass() const override;
    void* GetInterface(const QString& name) override;

    // --- Base operations the pad overrides ----------------------------------------
    void BuildPage() override;
    std::vector<LightModeEntry> GetLightModes() const override { return m_lightNames.modes; }
    int ApplyLightSettings() override;
    // The base push; it also tells the preview whether anyone sees the lamps.
    void PushPreview() override;
    void OnConnected() override;
    void OnRefreshRequest() override;
    void RefreshPowerStatus() override;
    bool PollsPowerStatus() const override { return true; }
    int LoadProfile() override;
    void RefreshPage() override;
    void RestoreDefaults() override;
    // The kept record into the device's current profile.
    void WriteProfileRecord(ResultFn done = {}) override;
    void LoadNameLists() override;
    void LightPatternKeys() override;
    void SetProfileFiles() override;
    std::string GetProfileName() override;
    bool SaveProfile() override;
    void SetDeviceKind(int kind) override;
    void SetLightSetting(std::uint32_t w0, std::uint32_t w1, std::uint32_t w2,
                         std::uint16_t w3) override;
    // Kind 3: the pad's notification collection.
    bool SetEventInterface(const std::string& path, int kind) override;
    void CloseEventInterface(int kind) override;
    void StopThreads() override;

    // --- The pad's own operations --------------------------------------------------
    LightSetting GetLightSetting() const { return GetLightSettingRecord(); }
    // The device's current profile record into the kept record (without
    // `light`, its light bytes stay as they are); `then` gets 1 or 0.
    void ReadProfileRecord(std::function<void(int)> then = {}, bool light = true);
    // One preview step of `mode`, as the preview thread runs it (without overlays).
    virtual void RunPreviewStep(std::uint8_t mode);
    // A mode that names one of the custom effects the lighting panel lists.
    bool IsCustomEffect(std::uint8_t mode) const;
    void ShowPhoneKind(std::uint8_t kind);

    // --- State for the page and for tests -----------------------------------------
    PadRecord KeptRecord() const;
    CBasicProfiledata& Profile() { return m_profile; }
    const LightNameLists& LightNames() const { return m_lightNames; }
    bool PreviewRunning() const override { return m_previewThread.Running(); }
    bool EventThreadRunning() const { return m_events.thread.Running(); }
    const std::uint8_t (&LastPowerStatus() const)[kPowerBlockSize] { return m_power; }
    PadEffectState EffectState() const;

protected:
    // A lit family that runs the pad's code over its own page and profile
    // data (the headset).
    CCorvantaMousePadDevice(std::unique_ptr<CBasicProfiledata> profile, QString lampPanel);
    // Whether anyone sees the lamps; seen again, they get a fresh preview pass.
    // Whether the device shows what the preview sends (the headset's lamps):
    // then the preview runs while nobody sees the page.
    virtual bool PreviewFeedsDevice() const { return false; }
    // Its name in the process's thread list.
    virtual const char* PreviewThreadName() const { return "kx pad preview"; }
    // On the preview thread, after a pass that changed the colours.
    virtual void OnPreviewChanged() {}
    void NotePageSeen(bool seen) {
        if (m_pageSeen.exchange(seen) != seen && seen)
            RequestPreviewPass();
    }
    struct ReadResult {
        std::uint8_t profile = 0;
        std::array<std::uint8_t, proto::pad::kRecordRead> bytes{};
    };
    std::optional<ReadResult> ReadRecordFromDevice();
    void TakeRecord(const ReadResult& read, bool light);
    void StartPreviewThread();
    void PreviewLoop(std::stop_token stop, WorkerThread& self);
    void RequestPreviewPass();
    // The record's mode or speed changed: the preview follows.
    void RecordChanged();
    void HandleEvent(std::uint16_t code);
    ILightPanel* LightPanel() const;
    ui::CControlUI* Find(const QString& name) const;

private:
    struct EventInterface {
        CHidDevice* handle = nullptr;
        WorkerThread thread;
        std::atomic<bool> open{false};
        std::vector<HidDataEntry> table;
        hid::CollectionCaps caps;
        std::uint16_t inputLength = 0;
    };
    void EventLoop(std::stop_token stop, WorkerThread& self);

    std::unique_ptr<CBasicProfiledata> m_profileData;
    CBasicProfiledata& m_profile;
    QString m_lampPanel;
    LightNameLists m_lightNames;
    std::vector<std::string> m_macroNames;
    std::vector<CustomEffect> m_customEffects;
    PadRecord m_record; // UI thread
    bool m_recordRead = false;
    unsigned m_recordWrites = 0;
    std::uint8_t m_power[kPowerBlockSize] = {};

    WorkerThread m_previewThread;
    std::atomic<std::uint8_t> m_previewMode{0};
    std::atomic<std::uint8_t> m_previewSpeed{0};
    std::atomic<bool> m_previewDirty{false};
    // Unseen and not streamed, the lamps need no steps (the push tells).
    std::atomic<bool> m_pageSeen{true};
    PadEffectState m_effects; // under the preview lock
    LightOverlays m_overlays; // under the preview lock
    mutable std::mutex m_effectLock;
    std::vector<LightEffectStep> m_effectSteps;
    CustomPlayerState m_player;

    EventInterface m_events;

    QPointer<ui::CControlUI> m_profileItem;
    QPointer<ui::CControlUI> m_lightItem;
};

} // namespace kx::model
