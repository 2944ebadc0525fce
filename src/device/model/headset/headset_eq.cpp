// The headset's equaliser: the twelve built-in presets, the bands moved by
// hand, and the user's own presets (at most 20, names unique ignoring case).
#include "device/model/headset/corvanta_di6533_device.h"

#include <QString>

namespace kx::model {

using namespace audioconf;

namespace {

constexpr std::array<std::array<std::int32_t, kEqBandCount>, kBuiltInEqPresetCount> kEqPresets = {{
    {7, 11, 2, -3, -1, 4, 9, 12, 9, 5},
    {7, 11, 6, -3, -11, -1, 6, 13, 6, 13},
    {10, 4, 0, -3, -4, -3, -2, -1, 0, 0},
    {2, 1, -2, -3, -5, -7, 0, 4, 9, 8},
    {0, 0, 0, 0, 0, 0, 0, 0, 0, 0},
    {7, 14, -13, -6, -1, 8, 13, 7, 2, 6},
    {14, 10, 4, 0, -4, -3, -1, 1, 2, 3},
    {2, 1, -2, -3, -5, -1, 7, 11, 15, 13},
    {8, 2, -4, -8, 1, 3, 8, 11, 14, 16},
    {-3, 4, 10, 0, -11, 3, 9, 13, 6, 0},
    {18, 14, 8, 2, -3, -6, -1, 2, 5, 6},
    {2, 1, -2, -4, -8, 4, 12, 16, 18, 15},
}};

std::string SliderName(int band) {
    return "EQ_Slider" + std::to_string(band + 1);
}

} // namespace

void CCorvantaDI6533Device::WriteBandsToChip(const std::vector<std::int32_t>& bands) {
    WriteInt(Endpoint::Playback, "Enable_EQ_GFX", 1);
    for (int i = 0; i < kEqBandCount && i < static_cast<int>(bands.size()); ++i)
        WriteInt(Endpoint::Playback, SliderName(i), bands[static_cast<std::size_t>(i)]);
}

void CCorvantaDI6533Device::SelectEqualiser(int type) {
    if (!m_conf || !m_conf->Loaded())
        return;
    IVoicePanel* voice = VoicePanel();
    if (type == kUserEqType) {
        m_settings.eqType = kUserEqType;
        if (voice) {
            voice->SelectEqType(kUserEqType);
            voice->EnableUserPresetEditor(true);
        }
        ApplyUserPreset();
        KeepSettings();
        return;
    }
    if (type < 1 || type > kBuiltInEqPresetCount)
        return;
    const auto& preset = kEqPresets[static_cast<std::size_t>(type - 1)];
    m_bands.assign(preset.begin(), preset.end());
    WriteBandsToChip(m_bands);
    ShowBands();
    m_settings.eqType = type;
    if (voice) {
        voice->SelectEqType(type);
        voice->EnableUserPresetEditor(false);
    }
    m_hsProfile->WriteHeadsetSettings(m_settings);
    m_hsProfile->WriteEqPreset(type, m_bands);
    SaveProfile();
}

void CCorvantaDI6533Device::SetEqualiserBand(int band) {
    IVoicePanel* voice = VoicePanel();
    if (!m_conf || !m_conf->Loaded() || !voice || band < 0 || band >= kEqBandCount)
        return;
    if (m_settings.eqType != kUserEqType) {
        // Hand-moved bands are a user preset in the making; the profile keeps
        // the bands it had until one is saved.
        m_settings.eqType = kUserEqType;
        voice->SelectEqType(kUserEqType);
        voice->SelectUserPreset(-1);
        voice->EnableUserPresetEditor(true);
    }
    const int value = voice->GetBand(band);
    voice->SetBand(band, value); // the curve follows the slider
    WriteInt(Endpoint::Playback, SliderName(band), value);
}

void CCorvantaDI6533Device::ApplyUserPreset() {
    IVoicePanel* voice = VoicePanel();
    if (!m_conf || !m_conf->Loaded() || !voice)
        return;
    const int k = voice->SelectedUserPreset();
    if (k < 0 || k >= static_cast<int>(m_presetNames.size()))
        return;
    m_bands = m_hsProfile->ReadCustomEq(k);
    m_bands.resize(kEqBandCount, 0);
    ShowBands();
    WriteBandsToChip(m_bands);
    m_settings.customEqSelectIndex = k;
    KeepSettings();
}

int CCorvantaDI6533Device::SaveUserPreset() {
    IVoicePanel* voice = VoicePanel();
    if (!m_conf || !m_conf->Loaded() || !voice)
        return -1;
    const QString name = voice->GetPresetName().trimmed();
    auto slidersNow = [voice] {
        std::vector<std::int32_t> bands(kEqBandCount);
        for (int i = 0; i < kEqBandCount; ++i)
            bands[static_cast<std::size_t>(i)] = voice->GetBand(i);
        return bands;
    };
    const int selected = voice->SelectedUserPreset();
    if (name.isEmpty()) {
        if (selected < 0 || selected >= static_cast<int>(m_presetNames.size()))
            return -1;
        m_bands = slidersNow(); // the selected preset takes the bands shown
        m_settings.customEqSelectIndex = selected;
        m_hsProfile->WriteHeadsetSettings(m_settings);
        m_hsProfile->WriteCustomEq(selected, m_bands);
        SaveProfile();
        return 1;
    }
    if (static_cast<int>(m_presetNames.size()) >= kMaxUserEqPresets)
        return -1;
    for (const std::string& existing : m_presetNames)
        if (QString::fromStdString(existing).compare(name, Qt::CaseInsensitive) == 0)
            return 0;
    m_presetNames.push_back(name.toStdString());
    voice->AddUserPreset(name);
    m_bands = slidersNow();
    const int index = static_cast<int>(m_presetNames.size()) - 1;
    m_settings.customEqSelectIndex = index;
    voice->SelectUserPreset(index);
    m_hsProfile->WriteHeadsetSettings(m_settings);
    m_hsProfile->WriteCustomEq(index, m_bands);
    m_hsProfile->WriteCustomEqNames(m_presetNames);
    SaveProfile();
    return 1;
}

void CCorvantaDI6533Device::DeleteUserPreset() {
    IVoicePanel* voice = VoicePanel();
    if (!m_conf || !m_conf->Loaded() || !voice)
        return;
    const int k = voice->SelectedUserPreset();
    if (k < 0 || k >= static_cast<int>(m_presetNames.size()))
        return;
    voice->RemoveUserPreset(k);
    m_hsProfile->RemoveCustomEq(k);
    m_presetNames.erase(m_presetNames.begin() + k);
    if (m_presetNames.empty()) {
        voice->SelectEqType(1);
        m_settings.eqType = 1;
        m_hsProfile->WriteHeadsetSettings(m_settings);
        m_bands = m_hsProfile->ReadEqPreset(1);
        voice->EnableUserPresetEditor(false);
    } else {
        m_settings.customEqSelectIndex = 0;
        voice->SelectUserPreset(0);
        m_hsProfile->WriteHeadsetSettings(m_settings);
        m_bands = m_hsProfile->ReadCustomEq(0);
        m_hsProfile->WriteCustomEqNames(m_presetNames);
    }
    m_bands.resize(kEqBandCount, 0);
    ShowBands();
    // The chip played the deleted preset: it takes the one now shown.
    WriteBandsToChip(m_bands);
    SaveProfile();
}

} // namespace kx::model
