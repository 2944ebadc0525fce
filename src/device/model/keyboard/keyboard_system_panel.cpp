// The keyboard page's system settings: showing the nine values on the panel
// and taking the user's changes to the object, the profile and the device.
#include "device/model/keyboard/corvanta_keyboard_device.h"

#include "device/model/keyboard/keyboard_settings.h"
#include "platform/desktop/session_key_repeat.h"
#include "ui/kx_ui.h"

#include <algorithm>
#include <optional>

namespace kx::model {
namespace {

constexpr const char* kMilliseconds = "ms"; // a unit, not a text id

template <class T> T* Find(ui::CPaintManagerUI* pm, ui::CControlUI* page, const QString& name) {
    return pm ? dynamic_cast<T*>(pm->FindSubControlByName(page, name)) : nullptr;
}

QString Indexed(const char* prefix, int i) {
    return QString::fromLatin1(prefix) + QString::number(i);
}

} // namespace

void CCorvantaKeyboardDevice::SetSystemSettings(const KeyboardSystemSettings& settings) {
    m_system = settings;
    m_profile.WriteSystemSettings(m_system);
}

void CCorvantaKeyboardDevice::ShowSystemSettings() {
    ui::CPaintManagerUI* pm = GetManager();
    if (!pm)
        return;
    namespace c = settings_control;
    const KeyboardSystemSettings& s = m_system;
    auto select = [&](const QString& name, bool on) {
        if (auto* option = Find<ui::COptionUI>(pm, this, name))
            option->Selected(on, false);
    };
    // Where the session repeats the keys, the panel shows what it does now: a
    // change of one value then keeps the other as the user knows it.
    const desktop::SessionKeyRepeat session;
    const std::optional<desktop::KeyRepeat> now =
        session.Available() ? session.Read() : std::nullopt;
    const desktop::PanelRepeat shown =
        now ? desktop::PanelRepeatOf(*now)
            : desktop::PanelRepeat{s.repeat,
                                   s.repeatDelay < kRepeatDelayOptions ? s.repeatDelay : 0};
    if (auto* slider = Find<ui::CSliderUI>(pm, this, c::kRepeatRate))
        slider->SetValue(shown.rate);
    const int delay = shown.delayIndex;
    for (int i = 0; i < kRepeatDelayOptions; ++i)
        select(Indexed(c::kRepeatDelay, i), i == delay);
    ShowRepeatDelay(delay);
    if (auto* scope = Find<ui::CControlUI>(pm, this, c::kRepeatScope))
        scope->SetText(desktop::SessionKeyRepeat().Available()
                           ? QStringLiteral("repeat_session_text")
                           : QStringLiteral("repeat_stored_only_text"));
    const int rate = m_command->IsWireless() ? s.pollingRate24G : s.pollingRate;
    for (int i = 0; i < kReportRateOptions; ++i)
        select(Indexed(c::kReportRate, i), i == (rate < kReportRateOptions ? rate : 0));
    for (int i = 0; i < kSleepOptions; ++i)
        select(Indexed(c::kSleep, i), i == s.sleep);
    select(c::kWinLock, s.winFlag != 0);
    select(c::kWFlag, s.wFlag != 0);
    select(c::kKey6, s.key6Flag != 0);
    select(c::kCloseApp, s.closeApp != 0);
}

void CCorvantaKeyboardDevice::ShowRepeatDelay(int index) {
    ui::CPaintManagerUI* pm = GetManager();
    auto* label = Find<ui::CControlUI>(pm, this, settings_control::kDelayLabel);
    if (!label)
        return;
    const QString delay = QString::number(index * kRepeatDelayStepMs + kRepeatDelayStepMs);
    label->SetText(pm->GetText("Repeat_Delay_Time") + delay + QLatin1String(kMilliseconds));
}

bool CCorvantaKeyboardDevice::OnSystemSettingNotify(ui::TNotifyUI& msg) {
    if (!msg.pSender)
        return false;
    ui::CPaintManagerUI* pm = GetManager();
    const QString name = msg.pSender->GetName();
    if (name == QLatin1String(settings_control::kResetRepeat)) {
        if (auto* box = Find<ui::CControlUI>(pm, this, settings_control::kRepeatInput))
            box->SetText(QString());
        return true;
    }
    SettingInput in;
    in.name = name.toStdString();
    if (auto* option = dynamic_cast<ui::COptionUI*>(msg.pSender))
        in.selected = option->IsSelected();
    if (auto* slider = dynamic_cast<ui::CSliderUI*>(msg.pSender))
        in.value = slider->GetValue();
    for (int i = 0; i < kSleepOptions && in.firstSelectedSleep < 0; ++i) {
        auto* option = Find<ui::COptionUI>(pm, this, Indexed(settings_control::kSleep, i));
        if (option && option->IsSelected())
            in.firstSelectedSleep = i;
    }
    in.wireless = m_command->IsWireless();
    const std::optional<SettingChange> change = ApplySettingInput(m_system, in);
    if (!change)
        return false;
    KeyboardSystemSettings settings = change->settings;
    const bool repeatChanged = name == QLatin1String(settings_control::kRepeatRate) ||
                               name.startsWith(QLatin1String(settings_control::kRepeatDelay));
    if (repeatChanged) {
        // Both values as the panel shows them: the one not touched is kept as seen.
        if (auto* slider = Find<ui::CSliderUI>(pm, this, settings_control::kRepeatRate))
            settings.repeat = static_cast<std::uint16_t>(std::max(0, slider->GetValue()));
        for (int i = 0; i < kRepeatDelayOptions; ++i) {
            auto* option =
                Find<ui::COptionUI>(pm, this, Indexed(settings_control::kRepeatDelay, i));
            if (option && option->IsSelected())
                settings.repeatDelay = static_cast<std::uint16_t>(i);
        }
    }
    SetSystemSettings(settings);
    if (name.startsWith(QLatin1String(settings_control::kRepeatDelay)))
        ShowRepeatDelay(m_system.repeatDelay);
    // The keyboard itself has no repeat setting: the desktop session repeats keys.
    // Only the user's own change reaches it, never a profile's values.
    if (repeatChanged)
        desktop::SessionKeyRepeat().Apply(
            desktop::KeyRepeatOf(m_system.repeat, m_system.repeatDelay));
    SaveProfile();
    // Device failures are not reported: the profile keeps the choice either way.
    if (change->writeRecord)
        WriteProfileRecord();
    return true;
}

} // namespace kx::model
