// The headset's page: the pad's lamps, profile and lighting panels, plus the
// voice changer and the equaliser panels, and the routing of their controls.
#include "device/model/headset/corvanta_di6533_device.h"

#include "platform/debug_out.h"
#include "ui/kx_ui.h"

namespace kx::model {
namespace {

const QString kLampPanel = QStringLiteral("di6533_device_key_light");

// The headset's controls and what they run; the number of a prefixed name
// goes to the operation.
struct AudioRoute {
    const char* type;
    const char* name;
    bool prefix;
    // A plain function pointer, so the lambdas below must stay without captures; an exact name's
    // route receives 0 as its number.
    void (*run)(CCorvantaDI6533Device& d, int number);
};

// OnAudioControlNotify runs the first row whose type and name both match. The save button has no
// row because its operation returns a result of its own.
constexpr AudioRoute kAudioRoutes[] = {
    {"selectchanged", "magic_enable_option", false,
     [](CCorvantaDI6533Device& d, int) { d.SetVoiceChanger(); }},
    {"selectchanged", "magic_option_", true,
     [](CCorvantaDI6533Device& d, int n) { d.SelectVoice(n); }},
    {"selectchanged", "6533_MicIn_option", false,
     [](CCorvantaDI6533Device& d, int) { d.ToggleMicrophone(); }},
    {"valuechanged", "6533_MicIn_slider", false,
     [](CCorvantaDI6533Device& d, int) { d.SetMicrophoneLevel(); }},
    {"selectchanged", "6533_MicMoniter_option", false,
     [](CCorvantaDI6533Device& d, int) { d.ToggleMonitoring(); }},
    {"valuechanged", "6533_MicMoniter_slider", false,
     [](CCorvantaDI6533Device& d, int) { d.SetMonitoringLevel(); }},
    {"selectchanged", "6533_eq_option_", true,
     [](CCorvantaDI6533Device& d, int t) { d.SelectEqualiser(t); }},
    {"valuechanged", "6533_eq_hz_slider_", true,
     [](CCorvantaDI6533Device& d, int i) { d.SetEqualiserBand(i); }},
    {"itemselect", "custom_eq_name_combo", false,
     [](CCorvantaDI6533Device& d, int) { d.ApplyUserPreset(); }},
    {"click", "hs_EQ_btn_delete", false,
     [](CCorvantaDI6533Device& d, int) { d.DeleteUserPreset(); }},
};

// The number after the last "_" of a name, or -1.
int NumberOf(const QString& name, int prefixLength) {
    // The name is cut at the prefix length: "6533_eq_option_12" with 15 characters removed gives
    // 12. An empty or non-numeric rest clears ok and gives -1.
    bool ok = false;
    const int n = name.mid(prefixLength).toInt(&ok);
    return ok ? n : -1;
}

} // namespace

CCorvantaDI6533Device::CCorvantaDI6533Device()
    : CCorvantaMousePadDevice(std::make_unique<CDi6533Profiledata>(), kLampPanel) {
    // A typed view of the object just handed to the base, which makes the static_cast valid; it
    // owns nothing and must not outlive the base's profile.
    m_hsProfile = static_cast<CDi6533Profiledata*>(&Profile());
    m_deviceType = kTypeHeadset;
    m_familyName = "HD";
    m_deviceKind = kKindHeadset;
    Profile().SetDefaultPath(DefaultTemplatePath());
}

CCorvantaDI6533Device::~CCorvantaDI6533Device() {
    // The preview thread runs this class's overrides and uses its members, so it has to stop
    // before they are destroyed; by the time the base destructor runs, that is too late.
    StopThreads();
}

QString CCorvantaDI6533Device::GetClass() const {
    return QStringLiteral("CorvantaDI6533Device");
}

void* CCorvantaDI6533Device::GetInterface(const QString& name) {
    if (name == QLatin1String("CorvantaDI6533Device"))
        return this;
    if (name == QLatin1String("CorvantaMousePadDevice"))
        return nullptr; // the pad's code runs here, but this is no pad
    return CCorvantaMousePadDevice::GetInterface(name);
}

IMagicPanel* CCorvantaDI6533Device::MagicPanel() const {
    // Gives null both when the control is absent and when it does not implement the interface, so
    // callers test the result on each use.
    return dynamic_cast<IMagicPanel*>(m_magicItem.data());
}

IVoicePanel* CCorvantaDI6533Device::VoicePanel() const {
    return dynamic_cast<IVoicePanel*>(m_voiceItem.data());
}

void CCorvantaDI6533Device::BuildPage() {
    CCorvantaMousePadDevice::BuildPage();
    if (m_layoutPath.isEmpty())
        return;
    m_magicItem = Find(QStringLiteral("MagicControlItem"));
    m_voiceItem = Find(QStringLiteral("Voice6533ControlItem"));
    // Neutral state until RefreshPage shows the loaded settings: voice changer off, and below it
    // the preset editor disabled.
    if (IMagicPanel* magic = MagicPanel())
        magic->SetVoiceChanger(false);
    if (IVoicePanel* voice = VoicePanel())
        voice->EnableUserPresetEditor(false);
    StartAudio();
}

// Copies the kept settings to the panels, which LoadProfile must have filled first. Either panel
// may be missing without stopping the other.
void CCorvantaDI6533Device::RefreshPage() {
    CCorvantaMousePadDevice::RefreshPage();
    if (IMagicPanel* magic = MagicPanel()) {
        magic->SetVoiceChanger(m_settings.magicEnable != 0);
        magic->SelectVoice(m_settings.magicType);
    }
    IVoicePanel* voice = VoicePanel();
    if (!voice)
        return;
    voice->SetMicCheck(m_settings.micInSelect != 0);
    voice->SetMicLevel(m_settings.micInValue);
    voice->SetMonitorCheck(m_settings.micMonitorSelect != 0);
    voice->SetMonitorLevel(m_settings.micMonitorValue);
    voice->SelectEqType(m_settings.eqType);
    // Emptied first, so that a repeated refresh does not list the presets twice.
    voice->RemoveAllUserPresets();
    for (const std::string& name : m_presetNames)
        voice->AddUserPreset(QString::fromStdString(name));
    // Comes after the names are added, since the index refers to that list. With a built-in
    // equaliser type no preset is selected, and the editor is disabled too.
    voice->SelectUserPreset(m_settings.eqType == kUserEqType ? m_settings.customEqSelectIndex : -1);
    voice->EnableUserPresetEditor(m_settings.eqType == kUserEqType);
    ShowBands();
}

void CCorvantaDI6533Device::ShowBands() {
    if (IVoicePanel* voice = VoicePanel())
        for (int i = 0; i < kEqBandCount && i < static_cast<int>(m_bands.size()); ++i)
            voice->SetBand(i, m_bands[static_cast<std::size_t>(i)]);
}

void CCorvantaDI6533Device::OnConnected() {
    // Set before the base call, so that a profile load started from within it already finds the
    // flag.
    m_readAudioOnLoad = true; // the chip's own state, once the profile is loaded
    CCorvantaMousePadDevice::OnConnected();
}

// Loads the profile through the base first, as the headset's values are read from it afterwards.
// Index and type are corrected before the bands are read, because they choose which bands those
// are.
int CCorvantaDI6533Device::LoadProfile() {
    CCorvantaMousePadDevice::LoadProfile();
    m_settings = m_hsProfile->ReadHeadsetSettings();
    m_presetNames = m_hsProfile->ReadCustomEqNames();
    const int count = static_cast<int>(m_presetNames.size());
    // A profile may name a preset it does not have.
    m_settings.customEqSelectIndex =
        std::clamp(m_settings.customEqSelectIndex, 0, std::max(count - 1, 0));
    // Without user presets there are no user bands to read, so the type falls back to built-in 1.
    if (m_settings.eqType == kUserEqType && count == 0)
        m_settings.eqType = 1;
    m_bands = m_settings.eqType == kUserEqType
                  ? m_hsProfile->ReadCustomEq(m_settings.customEqSelectIndex)
                  : m_hsProfile->ReadEqPreset(m_settings.eqType);
    // Pads a short list with 0 or cuts a long one, so there is one value per band from here on.
    m_bands.resize(kEqBandCount, 0);
    if (m_readAudioOnLoad) {
        // Cleared so that one connect causes one read; later loads keep the profile's values. The
        // read comes last because the assignments above replace m_settings and m_bands.
        m_readAudioOnLoad = false;
        ReadAudioState();
    }
    return 1;
}

// Returns -1 for a notification that is not handled here and 1 once a route has run; saving a
// preset returns its own result. For example, "selectchanged" from "6533_eq_option_5" ends in
// SelectEqualiser(5).
int CCorvantaDI6533Device::OnAudioControlNotify(ui::TNotifyUI& msg) {
    if (!msg.pSender || !OwnsControl(msg.pSender))
        return -1;
    const QString name = msg.pSender->GetName();
    if (msg.sType == QLatin1String("click") && name == QLatin1String("hs_EQ_btn_save"))
        return SaveUserPreset();
    for (const AudioRoute& r : kAudioRoutes) {
        if (msg.sType != QLatin1String(r.type))
            continue;
        const QString routeName = QString::fromLatin1(r.name);
        if (r.prefix ? !name.startsWith(routeName) : name != routeName)
            continue;
        // A grouped option speaks for itself only when it is the one selected.
        auto* option = dynamic_cast<ui::COptionUI*>(msg.pSender);
        // Sliders are no options and pass this test. Exact names skip it, so the toggles run when
        // switched off as well as on.
        if (r.prefix && option && !option->IsSelected())
            return -1;
        r.run(*this, r.prefix ? NumberOf(name, static_cast<int>(routeName.size())) : 0);
        return 1;
    }
    return -1;
}

bool CCorvantaDI6533Device::SetEventInterface(const std::string& path, int kind) {
    // The pad's reader, on the headset's single collection.
    return kind == kTypeHeadset && CCorvantaMousePadDevice::SetEventInterface(path, kTypeMousePad);
}

// Takes the pad's kind as well, since calls from the base's own code arrive here with it; both
// close the one reader opened as kTypeMousePad.
void CCorvantaDI6533Device::CloseEventInterface(int kind) {
    if (kind == kTypeHeadset || kind == kTypeMousePad)
        CCorvantaMousePadDevice::CloseEventInterface(kTypeMousePad);
}

void CCorvantaDI6533Device::Tell(const QString& textId) {
    DebugOut::Line(textId.toStdString());
    // The callback may be unset; the text id is then only written to the debug output.
    if (m_tellUser)
        m_tellUser(textId);
}

} // namespace kx::model
