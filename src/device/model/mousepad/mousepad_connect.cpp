// The pad and its device: reading it after it connects, the onboard profile
// record both ways, the profile files and the power status with the phone
// on the charging surface.
#include "device/model/mousepad/corvanta_mouse_pad_device.h"

#include "platform/app_paths.h"
#include "profile/text_utils.h"

namespace kx::model {

using namespace proto::pad;

// --- Connecting -------------------------------------------------------------------

void CCorvantaMousePadDevice::OnConnected() {
    using Info = std::optional<std::array<std::uint8_t, proto::kInfoSize>>;
    OnDevice<Info>(
        [this]() -> Info {
            if (!m_command->IsOpen())
                return std::nullopt;
            std::array<std::uint8_t, proto::kInfoSize> info{};
            m_command->StartConfig();
            const int result = m_command->ReadDeviceInfo(info.data());
            m_command->EndConfig(1);
            if (result != proto::kResultOk)
                return std::nullopt;
            return info;
        },
        [this](Info info) {
            if (info)
                m_info = *info;
            LoadProfile();
            RefreshPage();
            StartPreviewThread();
            // The pad's own bytes are read too, so that a write carries back
            // what the program does not set and goes to the pad's current
            // profile; the light stays the profile's. A change the pad did not
            // take before goes to it now.
            ReadProfileRecord(
                [this](int) {
                    if (m_profile.RecordUnsent())
                        WriteProfileRecord();
                },
                false);
        });
}

void CCorvantaMousePadDevice::OnRefreshRequest() {
    ReadProfileRecord([this](int) { RefreshPage(); });
}

// --- The profile record ------------------------------------------------------------

std::optional<CCorvantaMousePadDevice::ReadResult> CCorvantaMousePadDevice::ReadRecordFromDevice() {
    if (!m_command->IsOpen())
        return std::nullopt;
    ReadResult read;
    if (m_command->ReadProfileData(&read.profile, 1, proto::kProfileCurrentIndex) !=
        proto::kResultOk)
        return std::nullopt;
    // The pad itself refuses a profile slot outside its memory.
    if (m_command->ReadProfileData(read.bytes.data(), static_cast<int>(read.bytes.size()),
                                   read.profile * static_cast<int>(proto::pad::kRecordStride)) !=
        proto::kResultOk)
        return std::nullopt;
    return read;
}

void CCorvantaMousePadDevice::ReadProfileRecord(std::function<void(int)> then, bool light) {
    if (light)
        m_command->SetSynchronised(false); // the pad's own light takes over
    const unsigned writes = m_recordWrites;
    OnDevice<std::optional<ReadResult>>(
        [this] { return ReadRecordFromDevice(); },
        [this, writes, light, then = std::move(then)](std::optional<ReadResult> read) {
            // A record written after this read was asked for is newer than what it found.
            if (read && writes == m_recordWrites)
                TakeRecord(*read, light);
            if (then)
                then(read ? 1 : 0);
        });
}

void CCorvantaMousePadDevice::TakeRecord(const ReadResult& read, bool light) {
    PadRecord fresh = PadRecordFromDevice(read.bytes, read.profile, m_lightNames.modes);
    // A custom effect is held as the mode it is sent as: which effect it was
    // stays the program's to say.
    if (light && !fresh.modeRaw && fresh.bytes[rec::kMode] == kPadEffectSentAs &&
        !m_record.modeRaw && IsCustomEffect(m_record.bytes[rec::kMode]))
        fresh.bytes[rec::kMode] = m_record.bytes[rec::kMode];
    if (!light) {
        for (std::size_t i : {rec::kMode, rec::kBrightness, rec::kSpeed, rec::kMulticolor,
                              rec::kRed, rec::kGreen, rec::kBlue})
            fresh.bytes[i] = m_record.bytes[i];
        fresh.modeRaw = m_record.modeRaw;
    }
    m_record = fresh;
    m_recordRead = true;
    RecordChanged();
}

void CCorvantaMousePadDevice::WriteProfileRecord(ResultFn done) {
    ++m_recordWrites;
    PadRecord kept = m_record;
    if (!kept.modeRaw && IsCustomEffect(kept.bytes[rec::kMode]))
        kept.bytes[rec::kMode] = kPadEffectSentAs; // the program plays the effect, not the device
    Record bytes = PadRecordToDevice(kept, m_lightNames.modes);
    if (!m_command->IsOpen()) {
        KeepRecordResult(m_profile, proto::kResultNoReply);
        return Answer(done, proto::kResultNoReply);
    }
    OnDevice<int>(
        [this, bytes, known = m_recordRead]() mutable {
            if (!known) {
                // Not read yet: the pad's own bytes and current profile are kept.
                const std::optional<ReadResult> read = ReadRecordFromDevice();
                if (!read)
                    return proto::kResultNoReply;
                bytes[rec::kIndex] = read->profile;
                bytes[rec::kDirection] = read->bytes[rec::kDirection];
                std::copy(read->bytes.begin() + rec::kKeptFirst,
                          read->bytes.begin() + proto::pad::kRecordSize,
                          bytes.begin() + rec::kKeptFirst);
            }
            const int profile = bytes[rec::kIndex];
            m_command->StartConfig();
            const int result =
                m_command->WriteProfileData(bytes.data(), static_cast<int>(bytes.size()),
                                            profile * static_cast<int>(proto::pad::kRecordStride));
            m_command->EndConfig(1);
            return result; // the device's answer, not a blanket success
        },
        RecordReported(m_profile, std::move(done)));
}

PadRecord CCorvantaMousePadDevice::KeptRecord() const {
    return m_record;
}

// --- Light state ----------------------------------------------------------------------

void CCorvantaMousePadDevice::RecordChanged() {
    const std::uint8_t mode = m_record.bytes[rec::kMode];
    {
        std::lock_guard lock(m_previewLock);
        if (mode != m_previewMode.load()) {
            m_reactive.fill(0);
            m_ring.fill(0);
            m_ring[0] = 1;
        }
        m_previewMode = mode;
        m_previewSpeed = m_record.bytes[rec::kSpeed];
    }
    RequestPreviewPass();
}

int CCorvantaMousePadDevice::ApplyLightSettings() {
    const LightSetting light = m_profile.ReadLightInfo();
    {
        std::lock_guard lock(m_previewLock);
        m_light = light;
    }
    TakeLightIntoRecord(m_record, light);
    std::vector<LightSetting> list = m_profile.ReadLightList();
    {
        std::lock_guard lock(m_previewLock);
        RestartOverlays(m_overlays, std::move(list));
    }
    if (!m_profile.GetLightConfigPath().empty())
        m_profile.LoadLightConfig(m_profile.GetLightConfigPath());
    std::vector<LightEffectStep> steps = m_profile.ReadLightEffect();
    {
        std::lock_guard lock(m_effectLock);
        m_effectSteps = std::move(steps);
        RestartPlayer(m_player);
    }
    RecordChanged();
    return 1;
}

void CCorvantaMousePadDevice::SetLightSetting(std::uint32_t w0, std::uint32_t w1, std::uint32_t w2,
                                              std::uint16_t w3) {
    CCorvantaUSBDevice::SetLightSetting(w0, w1, w2, w3);
    m_profile.WriteLightInfo(GetLightSettingRecord());
    RequestPreviewPass();
}

void CCorvantaMousePadDevice::SetDeviceKind(int kind) {
    CCorvantaUSBDevice::SetDeviceKind(kind);
    m_profile.SetDeviceSlot(0);
    m_profile.SetLightEffectLookup(kind, kPadBuiltInModes);
}

// --- Profile files ---------------------------------------------------------------------

void CCorvantaMousePadDevice::SetProfileFiles() {
    const std::filesystem::path folder = DataFolder();
    m_profile.SetDefaultPath(DefaultTemplatePath());
    if (folder.empty())
        return;
    if (paths::IsPlainName(m_profileName + ".Json"))
        m_profile.SetProfilePath(folder / (m_profileName + ".Json"));
    m_profile.SetLightConfigPath(folder / (m_lightConfigName + ".config"));
}

std::string CCorvantaMousePadDevice::GetProfileName() {
    return FileBaseName(m_profile.GetProfilePath());
}

bool CCorvantaMousePadDevice::SaveProfile() {
    return m_profile.GetProfilePath().empty() || m_profile.SaveDevice();
}

int CCorvantaMousePadDevice::LoadProfile() {
    SetProfileFiles();
    // Until the profile list names a profile the factory template stands in, read only.
    const bool named = !m_profileName.empty() && !m_profile.GetProfilePath().empty();
    m_profile.LoadDevice(named ? m_profile.GetProfilePath() : DefaultTemplatePath());
    ApplyLightSettings();
    return 1;
}

void CCorvantaMousePadDevice::RestoreDefaults() {
    SetProfileFiles();
    m_profile.LoadDevice(DefaultTemplatePath());
    ApplyLightSettings();
    SaveProfile();
    RefreshPage();
}

// --- Power ----------------------------------------------------------------------------------

void CCorvantaMousePadDevice::RefreshPowerStatus() {
    if (!m_command->IsOpen())
        return;
    using Block = std::array<std::uint8_t, kPowerBlockSize>;
    OnDevice<std::optional<Block>>(
        [this]() -> std::optional<Block> {
            Block block{};
            if (m_command->ReadPowerStatus(block.data(), kPowerBlockSize, 0) != proto::kResultOk)
                return std::nullopt;
            block[proto::kPowerOnWireless] = m_command->IsWireless() ? 1 : 0;
            return block;
        },
        [this](std::optional<Block> block) {
            if (!block)
                return;
            std::copy(block->begin(), block->end(), m_power);
            ShowPhoneKind(m_power[proto::kPowerPhoneKind]);
            if (m_hasPowerView)
                if (auto* view = dynamic_cast<IPowerView*>(m_powerView.data()))
                    view->ShowPowerStatus(m_power);
        });
}

} // namespace kx::model
