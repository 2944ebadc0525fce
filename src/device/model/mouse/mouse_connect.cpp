// The mouse and its device: reading it after it connects, the onboard
// profile record, the profile files, the key table, macros and the power
// status. On the 2.4 GHz link every step first asks the receiver whether the
// mouse answers.
#include "device/model/mouse/corvanta_mouse_device.h"

#include "device/model/base/light_words.h"
#include "device/model/base/macro_image.h"
#include "device/model/base/macro_list.h"
#include "device/model/mouse/mouse_buttons.h"
#include "platform/app_paths.h"
#include "platform/debug_out.h"
#include "profile/text_utils.h"
#include "ui/kx_ui.h"

#include <QGuiApplication>
#include <QScreen>

#include <cstring>

namespace kx::model {

using namespace proto::mouse;

bool CCorvantaMouseDevice::LinkReady() {
    return m_command->IsOpen() && (!m_command->IsWireless() || m_command->QueryWirelessLink());
}

// --- Connecting -------------------------------------------------------------------

CCorvantaMouseDevice::DeviceConfig CCorvantaMouseDevice::ReadConfigFromDevice() {
    DeviceConfig config;
    if (!LinkReady())
        return config;
    CReportTransport& t = *m_command;
    t.StartConfig();
    if (t.ReadDeviceInfo(config.info.data()) != proto::kResultOk)
        return config;
    const int slotCountNow = config.info[proto::kInfoKeyCount];
    // A key count whose table would not fit one block is not believed.
    if (slotCountNow > kMaxKeySlots || t.SetBlockSize(slotCountNow * 3) != proto::kResultOk)
        return config;
    if (t.ReadKeyDefaults(config.defaults.data()) != proto::kResultOk)
        return config;
    t.EndConfig(1);
    config.read = true;
    return config;
}

void CCorvantaMouseDevice::TakeDeviceConfig(const DeviceConfig& config) {
    if (!config.read)
        return; // the slot map and slider ranges stay as they were
    m_info = config.info;
    m_deviceDefaults = config.defaults;
    m_slots = MouseSlotTable(m_deviceDefaults, KeySlotCount());
    const SensorScale scale = Scale();
    for (int i = 0; i < kDpiStageRows; ++i) {
        if (auto* slider =
                dynamic_cast<ui::CProgressUI*>(Find(QStringLiteral("DPI_slider_%1").arg(i)))) {
            slider->SetMinValue(0);
            slider->SetMaxValue(scale.positions);
        }
        if (auto* edit = dynamic_cast<ui::CEditUI*>(Find(QStringLiteral("DPI_edit_%1").arg(i))))
            edit->SetToolTip(QStringLiteral("%1 - %2")
                                 .arg(DpiOfPosition(scale, 0))
                                 .arg(DpiOfPosition(scale, scale.positions)));
    }
}

void CCorvantaMouseDevice::ReadDeviceConfig(std::function<void()> then) {
    OnDevice<DeviceConfig>([this] { return ReadConfigFromDevice(); },
                           [this, then = std::move(then)](DeviceConfig config) {
                               TakeDeviceConfig(config);
                               if (then)
                                   then();
                           });
}

void CCorvantaMouseDevice::OnConnected() {
    ReadDeviceConfig([this] {
        LoadProfile();
        ReadOnboardProfile([this](int) {
            RefreshPage();
            StartPreviewThread();
            NoteReady();
        });
    });
}

void CCorvantaMouseDevice::OnRefreshRequest() {
    ReadOnboardProfile([this](int) { RefreshPage(); });
}

// --- The onboard profile record ------------------------------------------------------

std::optional<std::pair<int, Record>> CCorvantaMouseDevice::ReadRecordFromDevice() {
    if (!LinkReady())
        return std::nullopt;
    std::uint8_t index = 0;
    Record record{};
    if (m_command->ReadProfileData(&index, 1, proto::kProfileCurrentIndex) != proto::kResultOk)
        return std::nullopt;
    // A current profile the mouse cannot hold reads as the first.
    const int profile = index < kProfileCount ? index : 0;
    if (m_command->ReadProfileData(record.data(), static_cast<int>(record.size()),
                                   profile * static_cast<int>(kRecordStride)) != proto::kResultOk)
        return std::nullopt;
    return std::make_pair(profile, record);
}

void CCorvantaMouseDevice::ReadOnboardProfile(std::function<void(int)> then) {
    const unsigned writes = m_recordWrites;
    OnDevice<std::optional<std::pair<int, Record>>>(
        [this] { return ReadRecordFromDevice(); },
        [this, writes, then = std::move(then)](std::optional<std::pair<int, Record>> read) {
            if (m_profile.RecordUnsent()) {
                // The mouse still holds what it had before the user's change.
                DebugOut::Line(
                    "mouse: the profile holds a change the mouse did not take: sent again");
                WriteProfileRecord();
            } else if (read && writes == m_recordWrites) {
                // A record written after this read was asked for is newer than what it found.
                TakeRecord(read->first, read->second);
            }
            if (then)
                then(read ? 1 : 0);
        });
}

void CCorvantaMouseDevice::TakeRecord(int profile, const Record& record) {
    m_onboard = profile;
    m_record = record;
    m_record[rec::kCleared] = 0;
    const LightSetting current = GetLightSettingRecord();
    MouseRecordReading reading = ReadMouseRecord(record, m_lightNames.modes, current);
    // The mouse holds a custom effect as the first mode: which effect it was
    // is the profile's to say.
    const bool effect =
        current.mode >= kMouseCustomModeFirst &&
        static_cast<std::size_t>(current.mode - kMouseCustomModeFirst) < m_customEffects.size();
    if (effect && ModeValueAt(m_lightNames.modes, 0) == record[rec::kMode])
        reading.light.mode = current.mode;
    m_record[rec::kMode] = reading.light.mode;
    TakeOverLight(reading.light);
    if (reading.activeStage)
        m_profile.SetActiveDpiStage(*reading.activeStage);
    m_profile.WriteLightInfo(reading.light);
    m_profile.SaveDevice();
}

void CCorvantaMouseDevice::WriteProfileRecord(ResultFn done) {
    ++m_recordWrites;
    MouseRecordSource source;
    source.light = GetLightSettingRecord();
    source.modes = &m_lightNames.modes;
    source.customEffects = m_customEffects.size();
    source.stages = m_profile.ReadDpiStages();
    source.activeStage = m_profile.GetActiveDpiStage();
    source.reportRate = m_profile.ReadSystemSettings().reportRateStage;
    source.corrections = m_profile.ReadCorrections();
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        const QSize size = screen->size() * screen->devicePixelRatio();
        source.screenWidth = static_cast<std::uint16_t>(size.width());
        source.screenHeight = static_cast<std::uint16_t>(size.height());
    }
    const Record record = BuildMouseRecord(source);
    if (!m_command->IsOpen()) {
        KeepRecordResult(m_profile, proto::kResultNoReply);
        return Answer(done, proto::kResultNoReply);
    }
    OnDevice<int>(
        [this, record] {
            if (!LinkReady())
                return proto::kResultNoReply;
            m_command->StartConfig();
            if (!LinkReady())
                return proto::kResultNoReply;
            const int result =
                m_command->WriteProfileData(record.data(), static_cast<int>(record.size()), 0);
            if (!LinkReady())
                return proto::kResultNoReply;
            m_command->EndConfig(1);
            return result; // the device's answer, not a blanket success
        },
        RecordReported(m_profile, std::move(done)));
}

// --- Light state ----------------------------------------------------------------------

void CCorvantaMouseDevice::TakeOverLight(const LightSetting& light) {
    bool changed = false;
    {
        std::lock_guard lock(m_previewLock);
        changed = light.mode != m_previewMode.load();
        m_light = light;
        m_previewMode = light.mode;
        m_previewSpeed = light.speed;
        if (changed) {
            m_reactive.fill(0);
            m_ring.fill(0);
            m_ring[0] = 1;
            if (light.mode == kMouseMusicMode)
                ResetMouseMusic(m_effects.music);
        }
    }
    RequestPreviewPass();
    NoteLightInputs();
}

int CCorvantaMouseDevice::ApplyLightSettings() {
    m_audio = m_profile.ReadAudioLightInfo();
    const std::array<int, 3> audio = AudioWords(m_audio);
    CCorvantaUSBDevice::SetAudioLight(audio[0], audio[1], audio[2]);
    TakeOverLight(m_profile.ReadLightInfo());
    std::vector<LightSetting> list = m_profile.ReadLightList();
    {
        std::lock_guard lock(m_previewLock);
        m_perLight.clear();
        for (const LightSetting& l : list) {
            std::array<std::uint8_t, kPerLightRecordSize> bytes{};
            std::memcpy(bytes.data(), &l, bytes.size());
            m_perLight.push_back(bytes);
        }
    }
    if (!m_profile.GetLightConfigPath().empty())
        m_profile.LoadLightConfig(m_profile.GetLightConfigPath());
    std::vector<LightEffectStep> steps = m_profile.ReadLightEffect();
    {
        std::lock_guard lock(m_effectLock);
        m_effectSteps = std::move(steps);
        RestartPlayer(m_player);
    }
    return 1;
}

void CCorvantaMouseDevice::SetLightSetting(std::uint32_t w0, std::uint32_t w1, std::uint32_t w2,
                                           std::uint16_t w3) {
    CCorvantaUSBDevice::SetLightSetting(w0, w1, w2, w3);
    const LightSetting light = GetLightSettingRecord();
    m_profile.WriteLightInfo(light);
    TakeOverLight(light);
}

void CCorvantaMouseDevice::SetAudioLight(int a, int b, int c) {
    CCorvantaUSBDevice::SetAudioLight(a, b, c);
    m_audio = AudioFromWords(a, b, c);
    m_profile.WriteAudioLightInfo(m_audio);
    RequestPreviewPass();
}

std::array<int, 3> CCorvantaMouseDevice::GetAudioLight() {
    const std::array<int, 3> values = CCorvantaUSBDevice::GetAudioLight();
    m_audio = AudioFromWords(values[0], values[1], values[2]);
    m_profile.WriteAudioLightInfo(m_audio);
    return values;
}

void CCorvantaMouseDevice::SetDeviceKind(int kind) {
    CCorvantaUSBDevice::SetDeviceKind(kind);
    m_profile.SetDeviceSlot(0);
    // Mode 12 + k plays effect k of the mouse's row, as the lighting panel lists them.
    m_profile.SetLightEffectLookup(kind, kMouseCustomModeFirst);
}

// --- Profile files ---------------------------------------------------------------------

void CCorvantaMouseDevice::SetProfileFiles() {
    const std::filesystem::path folder = DataFolder();
    m_profile.SetDefaultPath(DefaultTemplatePath());
    if (folder.empty())
        return;
    if (paths::IsPlainName(m_profileName + ".Json"))
        m_profile.SetProfilePath(folder / (m_profileName + ".Json"));
    m_profile.SetLightConfigPath(folder / (m_lightConfigName + ".config"));
}

std::string CCorvantaMouseDevice::GetProfileName() {
    return FileBaseName(m_profile.GetProfilePath());
}

bool CCorvantaMouseDevice::SaveProfile() {
    return m_profile.GetProfilePath().empty() || m_profile.SaveDevice();
}

int CCorvantaMouseDevice::LoadProfile() {
    SetProfileFiles();
    // Until the profile list names a profile the factory template stands in, read only.
    const bool named = !m_profileName.empty() && !m_profile.GetProfilePath().empty();
    m_profile.LoadDevice(named ? m_profile.GetProfilePath() : DefaultTemplatePath());
    m_assignments = m_profile.ReadKeyList();
    ShowKeyMarks(-1);
    ApplyLightSettings();
    m_stages = m_profile.ReadDpiStages();
    m_system = m_profile.ReadSystemSettings();
    return 1;
}

void CCorvantaMouseDevice::RestoreDefaults() {
    SetProfileFiles();
    m_profile.LoadDevice(DefaultTemplatePath());
    m_assignments = m_profile.ReadKeyList();
    ApplyLightSettings();
    m_stages = m_profile.ReadDpiStages();
    m_system = m_profile.ReadSystemSettings();
    SaveProfile();
    RefreshPage();
}

// --- Key table and macros --------------------------------------------------------------

void CCorvantaMouseDevice::WriteKeyTable(int page, const std::vector<KeyListEntry>& keys,
                                         ResultFn done) {
    if (!m_command->IsOpen())
        return Answer(done, proto::kResultNoReply);
    OnDevice<int>(
        [this, page, keys, defaults = m_deviceDefaults, slotTable = m_slots,
         macroCount = MacroCount(DataFolder())] {
            CReportTransport& t = *m_command;
            std::array<std::uint8_t, proto::kInfoSize> info{};
            if (!LinkReady() || t.ReadDeviceInfo(info.data()) != proto::kResultOk)
                return proto::kResultNoReply;
            const int slotCount = info[proto::kInfoKeyCount];
            // A key count whose table would overrun the buffer is refused.
            if (slotCount > kMaxKeySlots || t.SetBlockSize(slotCount * 3) != proto::kResultOk)
                return proto::kResultNoReply;
            const std::vector<std::uint8_t> table =
                AssembleKeyTable(std::span(defaults).first(std::size_t(slotCount) * 3), slotTable,
                                 slotCount, keys, macroCount);
            if (!LinkReady())
                return proto::kResultNoReply;
            t.StartConfig();
            if (!LinkReady())
                return proto::kResultNoReply;
            const int result = t.WriteKeyMap(table.data(), page);
            if (!LinkReady())
                return proto::kResultNoReply;
            t.EndConfig(1);
            return result;
        },
        Reported("key table", std::move(done)));
}

void CCorvantaMouseDevice::WriteKeyTableFromAssignments(ResultFn done) {
    WriteKeyTable(0, m_assignments, std::move(done));
}

std::vector<int> CCorvantaMouseDevice::GetUsedMacros() {
    return UsedMacros(m_assignments, m_slots, KeySlotCount(), MacroCount(DataFolder()));
}

void CCorvantaMouseDevice::OnMacroListChanged() {
    LoadNameLists();
    if (!ResetMissingMacros(m_assignments, static_cast<int>(m_macroNames.size())))
        return;
    m_profile.WriteKeyList(m_assignments);
    m_profile.SaveDevice();
    RefreshKeyInfo();
}

void CCorvantaMouseDevice::DownloadMacros(const std::vector<int>& macros, ResultFn done) {
    OnDevice<int>(
        [this, macros, folder = DataFolder(), info = m_info]() mutable {
            CReportTransport& t = *m_command;
            if (!LinkReady() || t.ReadDeviceInfo(info.data()) != proto::kResultOk)
                return kMacroDownloadFailed;
            const MacroImage image = MakeMacroImage(folder, macros, MacroMemorySize(info));
            if (image.result != 0 || image.bytes.empty())
                return image.result;
            if (!LinkReady())
                return kMacroDownloadFailed;
            t.StartConfig();
            if (!LinkReady())
                return kMacroDownloadFailed;
            const int written =
                t.WriteMacroData(image.bytes.data(), static_cast<int>(image.bytes.size()));
            if (LinkReady())
                t.EndConfig(1);
            return written == proto::kResultOk ? 0 : kMacroDownloadFailed;
        },
        [this, done = std::move(done)](int result) {
            // The caller says what a failed download means for the buttons.
            ReportWrite("macros",
                        result == kMacroDownloadFailed ? proto::kResultWriteFailed
                                                       : proto::kResultOk,
                        false);
            Answer(done, result);
        });
}

// --- Link and power ----------------------------------------------------------------------

bool CCorvantaMouseDevice::IsLinkUp() {
    return m_command->IsOpen() && m_command->IsWireless() && m_command->QueryWirelessLink();
}

void CCorvantaMouseDevice::RefreshPowerStatus() {
    if (!m_command->IsOpen() || !PowerReadDue())
        return;
    using Block = std::array<std::uint8_t, kPowerBlockSize>;
    OnDevice<std::optional<Block>>(
        [this]() -> std::optional<Block> {
            Block block{};
            if (!m_command->QueryWirelessLink() ||
                m_command->ReadPowerStatus(block.data(), kPowerBlockSize, 0) != proto::kResultOk)
                return std::nullopt;
            block[proto::kPowerOnWireless] = m_command->IsWireless() ? 1 : 0;
            return block;
        },
        [this](std::optional<Block> block) {
            if (!block)
                return;
            std::copy(block->begin(), block->end(), m_power);
            if (auto* view = dynamic_cast<IPowerView*>(m_powerView.data()))
                view->ShowPowerStatus(m_power);
        });
}

} // namespace kx::model
