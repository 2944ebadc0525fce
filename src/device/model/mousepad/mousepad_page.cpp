// The pad's page: its lamps, the profile panel, the lighting panel and the
// phone on the charging surface.
#include "device/model/mousepad/corvanta_mouse_pad_device.h"

#include "device/model/base/macro_list.h"
#include "device/model/base/profile_panel.h"
#include "platform/app_paths.h"
#include "profile/json_helpers.h"
#include "profile/text_utils.h"
#include "ui/kx_ui.h"

namespace kx::model {
namespace {

constexpr int kLightingTab = 1;
constexpr int kLevelMax = 4;
const QString kLampPanel = QStringLiteral("mousepad_device_key_light");
const QString kPhoneLabel = QStringLiteral("mousepad_phone_type");
const QString kPhoneIcon = QStringLiteral("mousepad_phone_icon");

} // namespace

CCorvantaMousePadDevice::CCorvantaMousePadDevice()
    : CCorvantaMousePadDevice(std::make_unique<CBasicProfiledata>(), kLampPanel) {}

CCorvantaMousePadDevice::CCorvantaMousePadDevice(std::unique_ptr<CBasicProfiledata> profile,
                                                 QString lampPanel)
    : m_profileData(std::move(profile)), m_profile(*m_profileData),
      m_lampPanel(std::move(lampPanel)) {
    m_deviceType = kTypeMousePad;
    m_familyName = "MousePad";
    m_profile.SetDeviceSlot(0);
    m_profile.SetDefaultPath(DefaultTemplatePath());
    CCorvantaUSBDevice::ClearReactiveState();
    m_ring[0] = 1; // the ring's starting pattern: one lit entry
}

CCorvantaMousePadDevice::~CCorvantaMousePadDevice() {
    StopThreads();
    if (ui::CPaintManagerUI* pm = GetManager())
        pm->RemoveNotifier(this);
}

QString CCorvantaMousePadDevice::GetClass() const {
    return QStringLiteral("CorvantaMousePadDevice");
}

void* CCorvantaMousePadDevice::GetInterface(const QString& name) {
    if (name == QLatin1String("CorvantaMousePadDevice"))
        return this;
    return CCorvantaUSBDevice::GetInterface(name);
}

ui::CControlUI* CCorvantaMousePadDevice::Find(const QString& name) const {
    ui::CPaintManagerUI* pm = GetManager();
    return pm ? pm->FindSubControlByName(const_cast<CCorvantaMousePadDevice*>(this), name)
              : nullptr;
}

ILightPanel* CCorvantaMousePadDevice::LightPanel() const {
    return dynamic_cast<ILightPanel*>(m_lightItem.data());
}

void CCorvantaMousePadDevice::BuildPage() {
    if (ui::CPaintManagerUI* pm = GetManager())
        pm->AddNotifier(this); // refused when already there
    if (m_layoutPath.isEmpty()) {
        SetKeyCount(0);
        SetLightCount(0);
        return ClearTables();
    }
    ui::CControlUI* lamps = Find(m_lampPanel);
    if (lamps) {
        BindButtons(lamps); // the lamps show white until the preview paints them
        if (!m_selectPanel)
            m_selectPanel = lamps;
    }
    m_profileItem = Find(QStringLiteral("DeviceProfileItem"));
    if (auto* profiles = dynamic_cast<IProfilePanel*>(m_profileItem.data())) {
        profiles->SetDeviceType(m_deviceType);
        profiles->InitProfileFolder(DataFolder(), DefaultTemplatePath());
        profiles->LoadProfileList();
        profiles->SelectTab(kLightingTab);
        SetProfileName(profiles->GetCurrentProfileUUID());
    }
    m_lightItem = Find(QStringLiteral("LightControlItem"));
    LoadNameLists();
    if (ILightPanel* light = LightPanel()) {
        light->SetPanelDeviceType(m_deviceType);
        light->FillModeList(
            ModeListWithEffects(m_lightNames.modes, kPadBuiltInModes, m_customEffects), kLevelMax,
            kLevelMax);
    }
    ShowPhoneKind(proto::pad::kPhoneNone);
}

void CCorvantaMousePadDevice::LoadNameLists() {
    const std::filesystem::path folder = DataFolder();
    m_macroNames = folder.empty() ? std::vector<std::string>() : MacroNames(folder);
    LoadLightNames(paths::DefaultDataFolder() / kDefaultLightFileName, m_deviceKind, m_lightNames);
    const Json::Value config =
        folder.empty() ? Json::Value() : json::ParseJsonFile(folder / kLightConfigName);
    if (config.isObject())
        m_customEffects = CustomEffectsOf(config, m_deviceKind);
}

bool CCorvantaMousePadDevice::IsCustomEffect(std::uint8_t mode) const {
    return mode >= kPadBuiltInModes &&
           static_cast<std::size_t>(mode - kPadBuiltInModes) < m_customEffects.size();
}

void CCorvantaMousePadDevice::RefreshPage() {
    LoadNameLists();
    if (ILightPanel* light = LightPanel())
        light->SetLightInfo(GetLightSettingRecord());
}

void CCorvantaMousePadDevice::ShowPhoneKind(std::uint8_t kind) {
    const PhoneLook look = PhoneLookOf(kind);
    if (ui::CControlUI* label = Find(kPhoneLabel))
        label->SetText(QString::fromLatin1(look.textId));
    if (ui::CControlUI* icon = Find(kPhoneIcon))
        icon->SetBkImage(QString::fromLatin1(look.image));
}

} // namespace kx::model
