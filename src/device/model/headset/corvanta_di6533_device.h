// CCorvantaDI6533Device: the headset's page and connection. Its lamps,
// onboard profile record, profiles and refresh event run the mouse pad's
// code over 13 lamps, which the headset takes as 17-byte lamp output reports
// rather than live frames; its colour wave is spaced its own way. Beside the
// lamps it drives the headset's audio chip through the audio configuration
// library: equaliser presets and user presets, microphone and monitoring,
// and the voice changer.
#pragma once

#include "device/model/headset/headset_panels.h"
#include "device/model/mousepad/corvanta_mouse_pad_device.h"
#include "device/protocol/headset_defs.h"
#include "platform/audioconf/audio_conf_lib.h"
#include "profile/headset_profile_data.h"

#include <array>
#include <memory>
#include <string>
#include <vector>

namespace kx::model {

class CCorvantaDI6533Device : public CCorvantaMousePadDevice {
public:
    CCorvantaDI6533Device();
    ~CCorvantaDI6533Device() override;

    QString GetClass() const override;
    void* GetInterface(const QString& name) override;

    // --- Base operations the headset overrides ----------------------------------------
    void BuildPage() override;
    void PushPreview() override;
    int PushPeriodMs(bool pageShown) const override;
    void SendPreviewColours() override;
    void OnConnected() override;
    int LoadProfile() override;
    void RefreshPage() override;
    void RunPreviewStep(std::uint8_t mode) override;
    // Kind 7: the headset's own collection carries its events too.
    bool SetEventInterface(const std::string& path, int kind) override;
    void CloseEventInterface(int kind) override;
    int OnAudioControlNotify(ui::TNotifyUI& msg) override;

    // --- The headset's own operations ------------------------------------------------
    // Before BuildPage: the library to use instead of the one the settings choose.
    void SetAudioConfLib(std::unique_ptr<audioconf::AudioConfLib> lib) { m_conf = std::move(lib); }
    audioconf::AudioConfLib* AudioConf() const { return m_conf.get(); }
    void SetVoiceChanger();
    void SelectVoice(int n);
    void ToggleMicrophone();
    void SetMicrophoneLevel();
    void ToggleMonitoring();
    void SetMonitoringLevel();
    void SelectEqualiser(int type);
    void SetEqualiserBand(int band);
    void ApplyUserPreset();
    // 1 saved, 0 the name is taken, -1 nothing saved.
    int SaveUserPreset();
    void DeleteUserPreset();

    // --- State for the page and for tests ------------------------------------------------
    const HeadsetSystemSettings& Settings() const { return m_settings; }
    const std::vector<std::int32_t>& Bands() const { return m_bands; }
    const std::vector<std::string>& UserPresetNames() const { return m_presetNames; }
    CDi6533Profiledata& HeadsetProfile() { return *m_hsProfile; }
    bool AudioReady() const { return m_playback.Valid() || m_recording.Valid(); }
    const audioconf::DeviceDesc& PlaybackEndpoint() const { return m_playback; }
    const audioconf::DeviceDesc& RecordingEndpoint() const { return m_recording; }
    // The 17-byte lamp reports a push sends for the current preview colours.
    std::vector<proto::hs::LampReport> LampReportsNow() const;
    // Writes lamp reports on the headset's handle (preview thread or command worker).
    void WriteLampReports(const std::vector<proto::hs::LampReport>& reports);

protected:
    bool PreviewFeedsDevice() const override;
    const char* PreviewThreadName() const override { return "kx hs preview"; }
    void OnPreviewChanged() override;

private:
    enum class Endpoint { Playback, Recording };
    struct StartupProperty;
    // Library calls, only on a chosen endpoint; the result code of the library.
    int ReadProperty(Endpoint ep, std::string_view name,
                     const audioconf::PropertyBuffer* second = {});
    int WriteInt(Endpoint ep, std::string_view name, std::int32_t value,
                 const audioconf::PropertyBuffer* second = {});
    int WriteFloat(Endpoint ep, std::string_view name, float value,
                   const audioconf::PropertyBuffer* second);
    std::optional<long> ReadInt(Endpoint ep, std::string_view name,
                                const audioconf::PropertyBuffer* second = {});
    std::optional<double> ReadFloat(Endpoint ep, std::string_view name,
                                    const audioconf::PropertyBuffer* second = {});
    void StartAudio();
    void ChooseEndpoints();
    bool ReadSupportFeature(Endpoint ep, std::array<long, 3>& kept);
    void RunStartupSequence();
    void ReadAudioState();
    // The settings into the profile, saved.
    void KeepSettings();
    void WriteBandsToChip(const std::vector<std::int32_t>& bands);
    void ShowBands();
    void Tell(const QString& textId);
    IMagicPanel* MagicPanel() const;
    IVoicePanel* VoicePanel() const;

    CDi6533Profiledata* m_hsProfile = nullptr; // owned by the pad's profile slot
    HeadsetSystemSettings m_settings;
    std::vector<std::int32_t> m_bands = std::vector<std::int32_t>(kEqBandCount, 0);
    std::vector<std::string> m_presetNames;
    std::unique_ptr<audioconf::AudioConfLib> m_conf;
    audioconf::DeviceDesc m_playback;
    audioconf::DeviceDesc m_recording;
    std::array<long, 3> m_playbackFeatures{};
    std::array<long, 3> m_recordingFeatures{};
    // The exchange buffers of the property calls: value and second argument.
    audioconf::PropertyBuffer m_value;
    audioconf::PropertyBuffer m_second;
    bool m_readAudioOnLoad = false;
    std::atomic<bool> m_lampsQueued{false};
    QPointer<ui::CControlUI> m_magicItem;
    QPointer<ui::CControlUI> m_voiceItem;
};

} // namespace kx::model
