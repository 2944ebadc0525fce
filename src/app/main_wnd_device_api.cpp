// The main window's answers to the device API: each connected device seen as
// scripts see it, and the changes they ask for made through the device's
// operations and its page's controls, as a click on the page makes them.
#include "app/main_wnd.h"

#include "app/device_bus.h"
#include "app/light_change.h"
#include "app/main_wnd_parts.h"
#include "app/page_controls.h"
#include "app/rules_bus.h"
#include "device/model/base/corvanta_usb_device.h"
#include "panels/device_option_ui.h"
#include "panels/device_profile_ui.h"
#include "panels/light_control_ui.h"
#include "panels/mp_device_power_ui.h"
#include "ui/kx_ui.h"

namespace kx {
namespace {

struct TypeName {
    int type;
    const char* name;
};
constexpr TypeName kTypeNames[] = {{kTypeKeyboard, "keyboard"},
                                   {kTypeMouse, "mouse"},
                                   {kTypeMousePad, "mousepad"},
                                   {kTypeHeadset, "headset"}};

// A type without a row in the table becomes the plain "device", so a script gets a word for it
// too.
QString TypeNameOf(int type) {
    for (const TypeName& t : kTypeNames)
        if (t.type == type)
            return QString::fromLatin1(t.name);
    return QStringLiteral("device");
}

// The shared refusal of the methods below that change something or wait, given when View() finds
// no connected device at the index.
api::Refusal Gone(int index) {
    return {QStringLiteral("UnknownDevice"),
            QStringLiteral("device %1 is no longer connected").arg(index)};
}

// What a script hears when the device did not take a write.
api::Outcome DeviceOutcome(int result) {
    switch (result) {
    // An empty outcome is success throughout this API; a filled one carries the refusal's name and
    // text.
    case proto::kResultOk:
        return std::nullopt;
    case proto::kResultUnreachable:
        return api::Refusal{QStringLiteral("Unreachable"),
                            QStringLiteral("the device sleeps or is out of range")};
    case proto::kResultStatusFailed:
    case proto::kResultStatusRejected:
        return api::Refusal{QStringLiteral("DeviceRefused"),
                            QStringLiteral("the device refused the write (result %1)").arg(result)};
    default:
        return api::Refusal{QStringLiteral("NoReply"),
                            QStringLiteral("the device did not answer (result %1)").arg(result)};
    }
}

} // namespace

// The result speaks for the device object alone: if just the rules object fails to publish, it is
// dropped and the call can still return true. An object that did not publish is not kept.
bool CMainWnd::PublishDevices(QDBusConnection bus) {
    // RulesObject takes the automatic profiles by reference, so they must exist before it is made.
    if (!m_autoProfiles)
        StartAutoProfiles();
    m_rulesBus = std::make_unique<api::RulesObject>(*m_autoProfiles, bus);
    if (!m_rulesBus->IsPublished())
        m_rulesBus.reset();
    m_deviceBus = std::make_unique<api::DeviceBus>(*this, std::move(bus));
    if (!m_deviceBus->IsPublished())
        m_deviceBus.reset();
    return m_deviceBus != nullptr;
}

// Gives entry indexes, not positions in the list: with entries 0 and 2 ready and 1 hidden the
// result is 0, 2. Scripts pass these numbers back as the index of the other calls.
QList<int> CMainWnd::ConnectedDevices() const {
    QList<int> out;
    // Only a device that has been read: a change made before would be lost to
    // the profile its connect loads.
    for (int i = 0; i < EntryCount(); ++i)
        if (panels::CDeviceOptionUI* e = Entry(i);
            e && e->IsShown() && e->GetDevice() && e->GetDevice()->PreviewRunning())
            out << i;
    return out;
}

// Besides filling the view this is the gate of the other calls: they go on to Entry(index) and its
// device only after it returned a value. Weakening the check at its top would let them reach a
// null entry or device.
std::optional<api::DeviceView> CMainWnd::View(int index) const {
    if (!ConnectedDevices().contains(index))
        return std::nullopt;
    panels::CDeviceOptionUI* entry = Entry(index);
    model::CCorvantaUSBDevice* device = entry->GetDevice();
    api::DeviceView v;
    v.index = index;
    v.type = TypeNameOf(static_cast<int>(device->GetDeviceType()));
    panels::EntryIcons icons;
    QString nameKey;
    if (panels::IconsOf(entry->GetEntryType(), entry->GetEntryRole(), &icons, &nameKey))
        v.name = m_pm.GetText(nameKey);
    v.vendorId = device->GetIdentity().vendorId;
    v.productId = device->GetIdentity().productId;
    v.link = device->CommandTransport().IsWireless() ? QStringLiteral("2.4GHz")
                                                     : QStringLiteral("wired");
    v.connected = device->CommandTransport().IsOpen();
    // Battery and charging state are filled only for a device that polls its power status and
    // whose power view already holds a charge. Otherwise both keep the defaults of DeviceView.
    if (auto* view = dynamic_cast<panels::CMpDevicePowerUI*>(device->GetPowerView());
        view && device->PollsPowerStatus())
        if (const auto charge = view->LastCharge()) {
            v.battery = charge->percent;
            v.charging = charge->state == proto::kPowerStateCharging;
        }
    if (panels::CDeviceProfileUI* panel = ProfilePanelOf(device)) {
        v.profileIndex = panel->GetSelectedProfile();
        const std::vector<std::string> names = panel->GetProfileNames();
        // The index is reported even when it has no name: with three names, 2 gives the last one,
        // while -1 or 3 leaves the profile name empty.
        if (v.profileIndex >= 0 && static_cast<std::size_t>(v.profileIndex) < names.size())
            v.profile = QString::fromStdString(names[static_cast<std::size_t>(v.profileIndex)]);
    }
    v.onboardProfile = device->GetOnboardProfile();
    const LightSetting light = device->GetLightSettingRecord();
    v.lightMode = light.mode;
    const std::vector<LightModeEntry> modes = device->GetLightModes();
    // The mode number is used as a position in the device's mode list; a number past its end is
    // still reported, but without a name.
    if (light.mode < modes.size())
        v.lightModeName = api::ModeShortName(modes[light.mode].name);
    v.brightness = light.brightness;
    v.speed = light.speed;
    v.direction = light.direction;
    v.multicolor = light.multicolor != 0;
    v.color = api::ColorText(light.red, light.green, light.blue);
    v.activeRule = ActiveRuleOf(device);
    return v;
}

// A device that is gone and one without a profile panel both give an empty list, so the caller
// cannot tell them apart here.
QStringList CMainWnd::Profiles(int index) const {
    QStringList out;
    if (View(index))
        if (panels::CDeviceProfileUI* panel = ProfilePanelOf(Entry(index)->GetDevice()))
            for (const std::string& name : panel->GetProfileNames())
                out << QString::fromStdString(name);
    return out;
}

// Checks run from the device to the panel to the number, and nothing is changed until they have
// passed.
api::Outcome CMainWnd::SelectProfile(int index, int profile) {
    if (!View(index))
        return Gone(index);
    model::CCorvantaUSBDevice* device = Entry(index)->GetDevice();
    panels::CDeviceProfileUI* panel = ProfilePanelOf(device);
    if (!panel)
        return api::NotSupported(QStringLiteral("this device has no profiles"));
    const int count = static_cast<int>(panel->GetProfileNames().size());
    // With three profiles 0, 1 and 2 pass, while 3 is refused with "profile 3: the profiles are 0
    // to 2".
    if (profile < 0 || profile >= count)
        return api::InvalidArgument(
            QStringLiteral("profile %1: the profiles are 0 to %2").arg(profile).arg(count - 1));
    // The panel must hold the new selection first, since SwitchProfile is handed the panel and not
    // the number.
    panel->SelectProfile(profile, false);
    SwitchProfile(device, panel);
    NoteHandSwitch(device);
    return std::nullopt;
}

api::ModeList CMainWnd::LightModes(int index) const {
    if (!View(index))
        return {};
    // Mode names are translated through the window's paint manager by the function passed in here.
    return api::DescribeModes(Entry(index)->GetDevice()->GetLightModes(),
                              [this](const QString& key) { return m_pm.GetText(key); });
}

// The changes are laid over the device's current light record, so a script names only what it
// wants to alter. The same mode list that LightModes() shows to scripts is used to judge them.
api::Outcome CMainWnd::SetLight(int index, const QVariantMap& changes) {
    if (!View(index))
        return Gone(index);
    model::CCorvantaUSBDevice* device = Entry(index)->GetDevice();
    const auto light =
        api::ApplyLightChanges(device->GetLightSettingRecord(), LightModes(index), changes);
    // A refusal returns before the device, the panel or the synchronisation is touched, so a
    // request with one bad value leaves the light as it was.
    if (const auto* refusal = std::get_if<api::Refusal>(&light))
        return *refusal;
    // As the lighting panel's controls: the device leaves the synchronisation,
    // the panel shows the setting, and it is stored, saved, previewed and sent.
    device->CommandTransport().SetSynchronised(false);
    // A device may have no light panel; the setting is committed all the same.
    if (panels::CLightControlUI* panel = LightPanelOf(device))
        panel->SetLightInfo(std::get<LightSetting>(light));
    CommitLight(device, std::get<LightSetting>(light), true);
    // Comes after the device has left the synchronisation, so that the marks show the new state.
    RefreshSyncMarks();
    return std::nullopt;
}

// Like the four calls after it, this builds PageControls for the one call and keeps nothing, so
// each works on the controls of the device now at the index.
std::optional<api::DpiView> CMainWnd::Dpi(int index) const {
    if (!View(index))
        return std::nullopt;
    return api::PageControls(m_pm, *Entry(index)->GetDevice()).Dpi();
}

api::Outcome CMainWnd::SetDpiStage(int index, int stage, int dpi, bool enabled) {
    if (!View(index))
        return Gone(index);
    return api::PageControls(m_pm, *Entry(index)->GetDevice()).SetDpiStage(stage, dpi, enabled);
}

api::Outcome CMainWnd::SetActiveDpiStage(int index, int stage) {
    if (!View(index))
        return Gone(index);
    return api::PageControls(m_pm, *Entry(index)->GetDevice()).SetActiveDpiStage(stage);
}

// A device that is gone gives an empty map, not an error; SetSetting() is where the caller hears a
// refusal.
QVariantMap CMainWnd::Settings(int index) const {
    if (!View(index))
        return {};
    return api::PageControls(m_pm, *Entry(index)->GetDevice()).Settings();
}

QMap<QString, QString> CMainWnd::DescribeSettings(int index) const {
    if (!View(index))
        return {};
    return api::PageControls(m_pm, *Entry(index)->GetDevice()).DescribeSettings();
}

api::Outcome CMainWnd::SetSetting(int index, const QString& name, const QVariant& value) {
    if (!View(index))
        return Gone(index);
    return api::PageControls(m_pm, *Entry(index)->GetDevice()).SetSetting(name, value);
}

// Lets a caller answer a script once the device has dealt with its writes. If the device is
// already gone, done runs at once, before this method returns, so the caller must be ready for
// that.
void CMainWnd::AfterDeviceWrites(int index, std::function<void(api::Outcome)> done) {
    if (!View(index))
        return done(Gone(index));
    // The callback is moved into the handler, which outlives this call, and the raw result is
    // turned into an outcome before it is passed on.
    Entry(index)->GetDevice()->AfterWrites(
        [done = std::move(done)](int result) { done(DeviceOutcome(result)); });
}

} // namespace kx
