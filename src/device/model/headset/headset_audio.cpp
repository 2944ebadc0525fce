// The headset's audio chip through the audio configuration library: choosing
// its endpoints, the start-up sequence, reading its state, and the
// microphone, monitoring and voice changer controls. Everything runs on the
// UI thread; no property call goes out without its endpoint.
#include "device/model/headset/corvanta_di6533_device.h"

#include "platform/debug_out.h"

#include <QStringList>
#include <cmath>

namespace kx::model {

using namespace audioconf;

namespace {

constexpr int kVoiceCount = 4;
constexpr std::uint32_t kVoiceChangerFeature = 0x20000;
constexpr int kSupportFields = 7;
constexpr int kKeptSupportFields[] = {0, 4, 6};

// The playback endpoint types in the order they are preferred.
constexpr int kPlaybackPreference[] = {endpoint::kSpeakers, endpoint::kHeadphones,
                                       endpoint::kDigital, endpoint::kLine};

PropertyBuffer Ints(std::initializer_list<std::int32_t> values) {
    PropertyBuffer b;
    b.SetInts(values);
    return b;
}

// A level read back as a scalar: 0.29 is 29, not the 28 a cut would give.
std::int32_t Percent(double scalar) {
    return static_cast<std::int32_t>(std::lround(scalar * 100.0));
}

} // namespace

struct CCorvantaDI6533Device::StartupProperty {
    Endpoint endpoint;
    std::string name;
    std::optional<PropertyBuffer> second;
};

// --- Library calls --------------------------------------------------------------------

int CCorvantaDI6533Device::ReadProperty(Endpoint ep, std::string_view name,
                                        const PropertyBuffer* second) {
    const DeviceDesc& d = ep == Endpoint::Playback ? m_playback : m_recording;
    if (!m_conf || !m_conf->Loaded() || !d.Valid())
        return kNoDevice;
    m_value.Clear();
    return m_conf->PropertyControl(d, name, m_value, second, Direction::Read);
}

int CCorvantaDI6533Device::WriteInt(Endpoint ep, std::string_view name, std::int32_t value,
                                    const PropertyBuffer* second) {
    const DeviceDesc& d = ep == Endpoint::Playback ? m_playback : m_recording;
    if (!m_conf || !m_conf->Loaded() || !d.Valid())
        return kNoDevice;
    m_value.SetInt(value);
    return m_conf->PropertyControl(d, name, m_value, second, Direction::Write);
}

int CCorvantaDI6533Device::WriteFloat(Endpoint ep, std::string_view name, float value,
                                      const PropertyBuffer* second) {
    const DeviceDesc& d = ep == Endpoint::Playback ? m_playback : m_recording;
    if (!m_conf || !m_conf->Loaded() || !d.Valid())
        return kNoDevice;
    m_value.SetFloat(value);
    return m_conf->PropertyControl(d, name, m_value, second, Direction::Write);
}

std::optional<long> CCorvantaDI6533Device::ReadInt(Endpoint ep, std::string_view name,
                                                   const PropertyBuffer* second) {
    if (ReadProperty(ep, name, second) != kOk)
        return std::nullopt;
    return m_value.TextAsInt();
}

std::optional<double> CCorvantaDI6533Device::ReadFloat(Endpoint ep, std::string_view name,
                                                       const PropertyBuffer* second) {
    if (ReadProperty(ep, name, second) != kOk)
        return std::nullopt;
    return m_value.TextAsFloat();
}

// --- Start-up ----------------------------------------------------------------------------

void CCorvantaDI6533Device::StartAudio() {
    if (!m_conf)
        m_conf = CreateAudioConfLib(ConfiguredBackend());
    DebugOut::Line("headset audio configuration: " + std::string(m_conf->BackendName()));
    if (!m_conf->Loaded())
        return; // no library: lamps and profiles only
    if (m_conf->ConfLibInit() != kOk) {
        Tell(QStringLiteral("ConfLibInit called failed!"));
        return;
    }
    m_conf->CreateDeviceList();
    if (m_conf->GetDeviceCount(kPlaybackList) + m_conf->GetDeviceCount(kRecordingList) < 1)
        return;
    ChooseEndpoints();
    const bool playbackOk = ReadSupportFeature(Endpoint::Playback, m_playbackFeatures);
    const bool recordingOk = ReadSupportFeature(Endpoint::Recording, m_recordingFeatures);
    if (!playbackOk || !recordingOk)
        Tell(QStringLiteral("UpdateAPOAvailable failed!"));
    RunStartupSequence();
    ReadAudioState();
}

void CCorvantaDI6533Device::ChooseEndpoints() {
    m_playback = {};
    m_recording = {};
    std::vector<DeviceDesc> playback;
    for (int i = 0; i < m_conf->GetDeviceCount(kPlaybackList); ++i)
        if (DeviceDesc d; m_conf->GetDeviceById(kPlaybackList, i, d))
            playback.push_back(d);
    for (int type : kPlaybackPreference) {
        auto it = std::find_if(playback.begin(), playback.end(), [type](const DeviceDesc& d) {
            return d.type == type && d.state == kStateActive;
        });
        if (it != playback.end()) {
            m_playback = *it;
            break;
        }
    }
    for (int i = 0; i < m_conf->GetDeviceCount(kRecordingList); ++i)
        if (DeviceDesc d;
            m_conf->GetDeviceById(kRecordingList, i, d) && d.type == endpoint::kMicrophone) {
            m_recording = d;
            break;
        }
}

// The first, fifth and seventh fields; false for a list too short to have them.
bool CCorvantaDI6533Device::ReadSupportFeature(Endpoint ep, std::array<long, 3>& kept) {
    if (ReadProperty(ep, "GetSupportFeature") != kOk)
        return true; // no endpoint, or no answer: nothing to judge
    const QStringList fields = QString::fromStdString(m_value.Text()).split(QLatin1Char(','));
    if (fields.size() < kSupportFields)
        return false;
    for (std::size_t i = 0; i < kept.size(); ++i)
        kept[i] = fields[kKeptSupportFields[i]].trimmed().toLong();
    return true;
}

void CCorvantaDI6533Device::RunStartupSequence() {
    const Endpoint P = Endpoint::Playback, R = Endpoint::Recording;
    std::vector<StartupProperty> sequence = {
        {P, "VirtualSurroundEffectControl", Ints({4, -1, 0})},
        {R, "Enable_ENC_LFX", std::nullopt},
        {R, "VolumeControl", Ints({-1})},
        {P, "Enable_EQ_GFX", std::nullopt},
    };
    for (int i = 1; i <= kEqBandCount; ++i)
        sequence.push_back({P, "EQ_Slider" + std::to_string(i), std::nullopt});
    for (const char* name : {"Enable_RFX_GFX", "RFX_ENVIRONMENT", "RFX_ROOMSIZE"})
        sequence.push_back({P, name, std::nullopt});
    sequence.push_back({R, "MuteControl", std::nullopt});
    sequence.push_back({R, "VolumeScalarControl", Ints({-1})});
    sequence.push_back({R, "AAVolumeControl", Ints({0})});
    sequence.push_back({R, "AAMuteControl", std::nullopt});
    sequence.push_back({R, "AAVolumeScalarControl", Ints({0})});
    sequence.push_back({R, "Enable_MAGICVOICE", std::nullopt});
    sequence.push_back({R, "MagicVoice_Selection", std::nullopt});
    for (const StartupProperty& p : sequence) {
        const PropertyBuffer* second = p.second ? &*p.second : nullptr;
        const DeviceDesc& d = p.endpoint == P ? m_playback : m_recording;
        if (d.Valid() && ReadProperty(p.endpoint, p.name, second) != kOk)
            WriteInt(p.endpoint, p.name, 0, second);
    }
}

void CCorvantaDI6533Device::ReadAudioState() {
    const Endpoint R = Endpoint::Recording;
    if (!m_conf || !m_conf->Loaded() || !m_recording.Valid())
        return;
    const PropertyBuffer minusOne = Ints({-1}), zero = Ints({0});
    ReadProperty(R, "GetMaxVol");
    ReadProperty(R, "GetMinVol");
    ReadProperty(R, "GetVolStep");
    ReadProperty(R, "VolumeControl", &minusOne);
    if (auto mute = ReadInt(R, "MuteControl"))
        m_settings.micInSelect = *mute == 0 ? 1 : 0;
    if (auto level = ReadFloat(R, "VolumeScalarControl"))
        m_settings.micInValue = Percent(*level);
    if (ReadProperty(R, "GetAAMaxVol") == kOk) {
        ReadProperty(R, "GetAAMinVol");
        ReadProperty(R, "GetAAVolStep");
        ReadProperty(R, "AAVolumeControl", &zero);
        if (auto mute = ReadInt(R, "AAMuteControl"))
            m_settings.micMonitorSelect = *mute == 0 ? 1 : 0;
        if (auto level = ReadFloat(R, "AAVolumeScalarControl"))
            m_settings.micMonitorValue = Percent(*level);
    }
    if ((static_cast<std::uint32_t>(m_recordingFeatures[0]) & kVoiceChangerFeature) != 0)
        if (auto on = ReadInt(R, "Enable_MAGICVOICE"))
            m_settings.magicEnable = *on != 0 ? 1 : 0;
    if (auto voice = ReadInt(R, "MagicVoice_Selection");
        voice && *voice >= 0 && *voice < kVoiceCount)
        m_settings.magicType = static_cast<std::int32_t>(*voice + 1);
}

// --- Settings kept ------------------------------------------------------------------------

void CCorvantaDI6533Device::KeepSettings() {
    m_hsProfile->WriteHeadsetSettings(m_settings);
    SaveProfile();
}

// --- Microphone and monitoring -----------------------------------------------------------

void CCorvantaDI6533Device::ToggleMicrophone() {
    if (!m_conf || !m_conf->Loaded())
        return;
    const bool muted = m_settings.micInSelect != 0; // on now: muted after the toggle
    IVoicePanel* voice = VoicePanel();
    if (WriteInt(Endpoint::Recording, "MuteControl", muted ? 1 : 0) != kOk) {
        if (voice) // the check goes back to what the chip still does
            voice->SetMicCheck(m_settings.micInSelect != 0);
        return;
    }
    m_settings.micInSelect = muted ? 0 : 1;
    if (voice)
        voice->SetMicCheck(!muted);
    KeepSettings();
}

void CCorvantaDI6533Device::ToggleMonitoring() {
    if (!m_conf || !m_conf->Loaded())
        return;
    const bool muted = m_settings.micMonitorSelect != 0;
    IVoicePanel* voice = VoicePanel();
    if (WriteInt(Endpoint::Recording, "AAMuteControl", muted ? 1 : 0) != kOk) {
        if (voice)
            voice->SetMonitorCheck(m_settings.micMonitorSelect != 0);
        return;
    }
    m_settings.micMonitorSelect = muted ? 0 : 1;
    if (voice)
        voice->SetMonitorCheck(!muted);
    KeepSettings();
}

void CCorvantaDI6533Device::SetMicrophoneLevel() {
    IVoicePanel* voice = VoicePanel();
    if (!m_conf || !m_conf->Loaded() || !voice || voice->GetMicLevel() < 0)
        return;
    const int v = voice->GetMicLevel();
    const PropertyBuffer minusOne = Ints({-1});
    if (WriteFloat(Endpoint::Recording, "VolumeScalarControl", static_cast<float>(v) / 100.0f,
                   &minusOne) != kOk) {
        voice->SetMicLevel(m_settings.micInValue);
        return;
    }
    ReadProperty(Endpoint::Recording, "VolumeControl", &minusOne);
    m_settings.micInValue = v;
    KeepSettings();
}

void CCorvantaDI6533Device::SetMonitoringLevel() {
    IVoicePanel* voice = VoicePanel();
    if (!m_conf || !m_conf->Loaded() || !voice || voice->GetMonitorLevel() < 0)
        return;
    const int v = voice->GetMonitorLevel();
    const PropertyBuffer zero = Ints({0}), one = Ints({1});
    if (WriteFloat(Endpoint::Recording, "AAVolumeScalarControl", static_cast<float>(v) / 100.0f,
                   &zero) != kOk) {
        voice->SetMonitorLevel(m_settings.micMonitorValue);
        return;
    }
    ReadProperty(Endpoint::Recording, "AAVolumeControl", &one);
    m_settings.micMonitorValue = v;
    KeepSettings();
}

// --- Voice changer --------------------------------------------------------------------------

void CCorvantaDI6533Device::SetVoiceChanger() {
    IMagicPanel* magic = MagicPanel();
    if (!m_conf || !m_conf->Loaded() || !magic)
        return;
    const bool on = magic->GetVoiceChanger();
    // A write the chip refused is neither kept nor shown as done.
    if (WriteInt(Endpoint::Recording, "Enable_MAGICVOICE", on ? 1 : 0) != kOk) {
        magic->SetVoiceChanger(m_settings.magicEnable != 0);
        return;
    }
    if (on)
        WriteInt(Endpoint::Recording, "Enable_MICECHO", 0);
    magic->EnableVoices(on);
    m_settings.magicEnable = on ? 1 : 0;
    KeepSettings();
}

void CCorvantaDI6533Device::SelectVoice(int n) {
    IMagicPanel* magic = MagicPanel();
    if (!m_conf || !m_conf->Loaded() || n < 1 || n > kVoiceCount)
        return;
    if (WriteInt(Endpoint::Recording, "MagicVoice_Selection", n - 1) != kOk) {
        if (magic)
            magic->SelectVoice(m_settings.magicType);
        return;
    }
    m_settings.magicType = n;
    if (magic)
        magic->SelectVoice(n);
    KeepSettings();
}

} // namespace kx::model
