/*
 * Drives the voice changer's controls by name, looking each one up through the paint manager
 * whenever it is needed. The on/off state lives in the enable check itself, while the chosen voice
 * is kept in m_voice; a missing control is skipped.
 */
#include "panels/magic_control_ui.h"

#include "ui/kx_ui.h"

namespace kx::panels {

QString CMagicControlUI::GetClass() const {
    return QStringLiteral("MagicControlUI");
}

void* CMagicControlUI::GetInterface(const QString& name) {
    if (name == QLatin1String("MagicControl"))
        return this;
    return CHorizontalLayoutUI::GetInterface(name);
}

// Null while the panel has no manager, so callers test the result. The const_cast lets const
// getters use the lookup.
ui::CControlUI* CMagicControlUI::Part(const QString& name) const {
    ui::CPaintManagerUI* pm = GetManager();
    return pm ? pm->FindSubControlByName(const_cast<CMagicControlUI*>(this), name) : nullptr;
}

void CMagicControlUI::EnableVoices(bool enable) {
    if (ui::CControlUI* layout = Part(QStringLiteral("magic_option_layout")))
        layout->SetEnabled(enable);
}

void CMagicControlUI::SetVoiceChanger(bool on) {
    if (auto* check = dynamic_cast<ui::COptionUI*>(Part(QStringLiteral("magic_enable_option"))))
        check->Selected(on, false);
    EnableVoices(on);
}

bool CMagicControlUI::GetVoiceChanger() const {
    auto* check = dynamic_cast<ui::COptionUI*>(Part(QStringLiteral("magic_enable_option")));
    return check && check->IsSelected();
}

// Clears all four options before selecting one, so no two stay selected. A number outside 1 to 4
// is stored as 0: SelectVoice(5) leaves no voice selected.
void CMagicControlUI::SelectVoice(int n) {
    for (int i = 1; i <= kVoices; ++i)
        if (auto* option =
                dynamic_cast<ui::COptionUI*>(Part(QStringLiteral("magic_option_%1").arg(i))))
            option->Selected(false, false);
    m_voice = n >= 1 && n <= kVoices ? n : 0;
    if (m_voice != 0)
        if (auto* option =
                dynamic_cast<ui::COptionUI*>(Part(QStringLiteral("magic_option_%1").arg(m_voice))))
            option->Selected(true, false);
}

} // namespace kx::panels
