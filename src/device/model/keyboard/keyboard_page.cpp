// The keyboard page: binding the key picture, the name lists, the page
// refresh and the push of the preview colours to the key picture and device.
#include "device/model/keyboard/corvanta_keyboard_device.h"

#include "device/model/base/device_key_button.h"
#include "device/model/base/macro_list.h"
#include "device/model/base/macro_panel.h"
#include "device/model/base/preview_schedule.h"
#include "device/model/base/profile_panel.h"
#include "device/model/keyboard/keyboard_live_frame.h"
#include "platform/app_paths.h"
#include "profile/json_helpers.h"
#include "profile/text_utils.h"
#include "ui/paint_manager.h"

#include <thread>

namespace kx::model {
namespace {

constexpr int kLightingTab = 1;
constexpr int kKeyAssignmentTab = 2;
constexpr int kFnPosition = 110;
constexpr std::uint32_t kWhite = 0xFFFFFF;
constexpr int kFullAlpha = 255;
constexpr std::size_t kFewKeys = 12;
constexpr int kLevelMax = 4; // brightness and speed run 0..4
const QString kKeyPanel = QStringLiteral("keyboard_device_key_light");
const QString kProfileLabel = QStringLiteral("keyboard_onboard_profile");

bool HasPrefix(const std::optional<IndexedName>& name, const char* prefix) {
    return name && QString::fromStdString(name->prefix).compare(prefix, Qt::CaseInsensitive) == 0;
}

} // namespace

std::atomic<bool> CCorvantaKeyboardDevice::s_reloadDue{false};

CCorvantaKeyboardDevice::CCorvantaKeyboardDevice() {
    m_deviceType = kTypeKeyboard;
    m_familyName = "keyboard";
    m_profile.SetDeviceSlot(0);
}

CCorvantaKeyboardDevice::~CCorvantaKeyboardDevice() {
    StopThreads();
    if (ui::CPaintManagerUI* pm = GetManager())
        pm->RemoveNotifier(this);
}

QString CCorvantaKeyboardDevice::GetClass() const {
    return QStringLiteral("CorvantaKeyboardDevice");
}

void* CCorvantaKeyboardDevice::GetInterface(const QString& name) {
    if (name == QLatin1String("CorvantaKeyboardDevice"))
        return this;
    return CCorvantaUSBDevice::GetInterface(name);
}

void CCorvantaKeyboardDevice::BuildPage() {
    if (ui::CPaintManagerUI* pm = GetManager())
        pm->AddNotifier(this); // refused when already there
    BuildKeyboardPage();
}

void CCorvantaKeyboardDevice::BuildKeyboardPage() {
    if (m_layoutPath.isEmpty()) {
        SetKeyCount(0);
        SetLightCount(0);
        return ClearTables();
    }
    ui::CPaintManagerUI* pm = GetManager();
    auto* panel =
        dynamic_cast<ui::CContainerUI*>(pm ? pm->FindSubControlByName(this, kKeyPanel) : nullptr);
    m_selectPanel = panel;
    for (int i = 0; panel && i < panel->GetCount(); ++i) {
        auto* button = dynamic_cast<CDeviceKeyButtonUI*>(panel->GetItemAt(i));
        if (!button)
            continue;
        for (const QString& label : {button->GetName(), button->GetUserData()}) {
            const auto split = kx::SplitIndexedName(label.toStdString());
            if (!split || split->number < 0)
                continue;
            if (label == button->GetName() && HasPrefix(split, "key_") &&
                split->number < GetKeyCount())
                m_keyButtons[static_cast<std::size_t>(split->number)] = button;
            if (HasPrefix(split, "light_") && split->number < GetLightCount()) {
                m_lightButtons[static_cast<std::size_t>(split->number)] = button;
                button->SetLight(kWhite, kFullAlpha, true);
            }
        }
    }
    // The panels of the profile list, lighting, macros and key assignment take
    // their data here once they exist on the page.
    m_profileItem = pm ? pm->FindSubControlByName(this, "DeviceProfileItem") : nullptr;
    if (auto* profiles = dynamic_cast<IProfilePanel*>(m_profileItem.data())) {
        profiles->SetDeviceType(m_deviceType);
        profiles->InitProfileFolder(DataFolder(), DefaultTemplatePath());
        profiles->LoadProfileList();
        profiles->SelectTab(kLightingTab);
        SetProfileName(profiles->GetCurrentProfileUUID());
    }
    m_lightItem = pm ? pm->FindSubControlByName(this, "LightControlItem") : nullptr;
    LoadNameLists();
    if (ILightPanel* light = LightPanel()) {
        light->SetPanelDeviceType(m_deviceType);
        light->FillModeList(
            ModeListWithEffects(m_lightNames.modes, kKeyboardBuiltInModes, m_customEffects),
            kLevelMax, kLevelMax);
    }
    m_macroItem = pm ? pm->FindSubControlByName(this, kMacroPanelName) : nullptr;
    if (auto* macros = dynamic_cast<IMacroPanel*>(m_macroItem.data())) {
        macros->SetMacroFolder(DataFolder());
        macros->LoadMacroList();
    }
    m_keySetItem = pm ? pm->FindSubControlByName(this, kKeySetPanelName) : nullptr;
    if (IKeySetPanel* keys = KeySetPanel()) {
        keys->SetPanelDeviceType(static_cast<int>(m_deviceType), KeyboardFunctionPages());
        keys->FillMacroList(m_macroNames);
        keys->HideEditor();
    }
}

void CCorvantaKeyboardDevice::LoadNameLists() {
    const std::filesystem::path folder = DataFolder();
    m_macroNames = folder.empty() ? std::vector<std::string>() : MacroNames(folder);
    LoadLightNames(paths::DefaultDataFolder() / kDefaultLightFileName, m_deviceKind, m_lightNames);
    const Json::Value config =
        folder.empty() ? Json::Value() : json::ParseJsonFile(folder / kLightConfigName);
    m_customEffects = CustomEffectsOf(config, m_deviceKind);
}

void CCorvantaKeyboardDevice::RefreshPage() {
    LoadNameLists();
    if (ILightPanel* light = LightPanel()) {
        const LightSetting setting = GetLightSettingRecord();
        light->SetLightInfo(setting);
        light->SetAudioLightInfo(m_audio);
        light->SelectCustomMode(setting.customGroup);
    }
    ShowKeyCaptions();
    ShowProfileIndex();
    ShowSystemSettings();
}

ILightPanel* CCorvantaKeyboardDevice::LightPanel() const {
    return dynamic_cast<ILightPanel*>(m_lightItem.data());
}

void CCorvantaKeyboardDevice::ShowProfileIndex() {
    ui::CPaintManagerUI* pm = GetManager();
    if (ui::CControlUI* label = pm ? pm->FindSubControlByName(this, kProfileLabel) : nullptr)
        label->SetText(QString::number(ProfileIndex() + 1));
}

void CCorvantaKeyboardDevice::SelectFunctionTab(int value) {
    CCorvantaUSBDevice::SelectFunctionTab(value);
    CDeviceKeyButtonUI* fn = KeyButton(kFnPosition);
    if (value == kLightingTab) {
        if (fn)
            fn->SetEnabled(true);
        RefreshKeyMarks();
    } else if (value == kKeyAssignmentTab && fn) {
        fn->SetEnabled(false); // the Fn key cannot be reassigned
    }
}

void CCorvantaKeyboardDevice::PaintLightButtons() {
    const std::vector<PerKeyColor> colors = PreviewColors();
    const bool lighting = m_functionTab == kLightingTab;
    // Keys are repainted one by one when few changed, else the picture at once.
    std::vector<CDeviceKeyButtonUI*> changed;
    for (std::size_t p = 0; p < colors.size(); ++p) {
        CDeviceKeyButtonUI* button = LightButton(static_cast<int>(p));
        if (!button)
            continue;
        const bool lit = lighting && button->IsVisible();
        if (button->SetLight(lit ? ButtonColorWord(colors[p]) : 0, lit ? colors[p].alpha : 0, true,
                             false))
            changed.push_back(button);
    }
    ui::CControlUI* picture = GetSelectPanel();
    if (picture && changed.size() > kFewKeys) {
        picture->update();
        return;
    }
    for (CDeviceKeyButtonUI* button : changed)
        button->update();
}

// The page's side of the push: the live frames of the music modes go out from
// the preview thread at their own cadence, whatever the window is drawing.
void CCorvantaKeyboardDevice::PushPreview() {
    // On screen: the selected tab of a window that is neither hidden nor minimised.
    const bool seen = isVisible() && IsWindowShown();
    if (m_pageSeen.exchange(seen) != seen && seen)
        RequestPreviewPass();
    if (!m_softwareLight)
        return;
    const std::uint64_t version = m_previewVersion.load(std::memory_order_acquire);
    if (version == m_paintedVersion)
        return; // nothing new to show
    m_paintedVersion = version;
    PaintLightButtons();
}

// The keyboard's live frame is laid out by its LED indexes.
void CCorvantaKeyboardDevice::SendPreviewColours() {
    if (!m_softwareLight || !m_command->IsOpen() || m_frameQueued.exchange(true))
        return;
    OnDevice([this] {
        if (StreamLiveFrame() != proto::kResultOk)
            std::this_thread::sleep_for(std::chrono::milliseconds(200));
        m_frameQueued = false;
    });
}

int CCorvantaKeyboardDevice::PushPeriodMs(bool pageShown) const {
    return PaintPeriodMs(pageShown); // the live frames go out from the preview thread
}

} // namespace kx::model
