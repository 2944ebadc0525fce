#include "panels/update_info_list_item_ui.h"

#include "ui/kx_ui.h"

namespace kx::panels {
namespace {

struct CheckColours {
    const char* normal;
    const char* disabled;
};
// Rows that are current or not checked are white on grey; the rest blue.
constexpr CheckColours kQuietColours{"#FFFFFFFF", "#FF666666"};
constexpr CheckColours kActiveColours{"#FF0099FF", "#FF0078C8"};

} // namespace

void* CUpdateInfoListItemUI::GetInterface(const QString& name) {
    if (name == QLatin1String("UpdateInfoListItem"))
        return this;
    return CListContainerElementUI::GetInterface(name);
}

ui::CControlUI* CUpdateInfoListItemUI::Child(const char* name) const {
    return findChild<ui::CControlUI*>(QString::fromLatin1(name));
}

ui::COptionUI* CUpdateInfoListItemUI::Check() const {
    return dynamic_cast<ui::COptionUI*>(Child("check_name_select"));
}

void CUpdateInfoListItemUI::SetCaption(const QString& name) {
    if (ui::COptionUI* check = Check())
        check->SetText(name);
}

void CUpdateInfoListItemUI::SetVersions(const QString& installed, const QString& offered) {
    if (ui::CControlUI* old = Child("OldRev"))
        old->SetText(installed);
    if (ui::CControlUI* now = Child("updateRev")) {
        now->SetText(offered);
        now->SetVisible(!offered.isEmpty());
    }
}

QString CUpdateInfoListItemUI::OfferedText() const {
    ui::CControlUI* now = Child("updateRev");
    return now ? now->GetTextRaw() : QString();
}

QString CUpdateInfoListItemUI::InstalledText() const {
    ui::CControlUI* old = Child("OldRev");
    return old ? old->GetTextRaw() : QString();
}

void CUpdateInfoListItemUI::SetState(update::RowState state) {
    SetState(state, update::RowStateText(state));
}

void CUpdateInfoListItemUI::SetState(update::RowState state, const char* textKey) {
    m_state = state;
    if (ui::CControlUI* text = Child("update_status_text"))
        text->SetText(QString::fromLatin1(textKey));
    const bool progress = update::RowShowsProgress(state);
    for (const char* name : {"update_status_ing", "update_progress_value"})
        if (ui::CControlUI* c = Child(name))
            c->SetVisible(progress);
    if (ui::CControlUI* ok = Child("update_status_ok"))
        ok->SetVisible(state == update::RowState::Downloaded);
    const bool quiet = state == update::RowState::NotChecked || state == update::RowState::UpToDate;
    const CheckColours& colours = quiet ? kQuietColours : kActiveColours;
    if (ui::COptionUI* check = Check()) {
        check->SetAttribute(QStringLiteral("textcolor"), QString::fromLatin1(colours.normal));
        check->SetAttribute(QStringLiteral("selectedtextcolor"),
                            QString::fromLatin1(colours.normal));
        check->SetAttribute(QStringLiteral("disabledtextcolor"),
                            QString::fromLatin1(colours.disabled));
        check->Invalidate();
    }
}

void CUpdateInfoListItemUI::SetProgress(int percent) {
    if (ui::CControlUI* value = Child("update_progress_value"))
        value->SetText(QStringLiteral("%1%2").arg(percent).arg(QLatin1Char('%')));
    if (auto* bar = dynamic_cast<ui::CProgressUI*>(Child("update_status_ing")))
        bar->SetValue(percent);
}

bool CUpdateInfoListItemUI::IsTicked() const {
    ui::COptionUI* check = Check();
    return check && check->IsSelected();
}

void CUpdateInfoListItemUI::SetTicked(bool ticked) {
    if (ui::COptionUI* check = Check())
        check->Selected(ticked, false);
}

void CUpdateInfoListItemUI::SetCheckEnabled(bool enabled) {
    if (ui::COptionUI* check = Check())
        check->SetEnabled(enabled);
}

bool CUpdateInfoListItemUI::IsCheckEnabled() const {
    ui::COptionUI* check = Check();
    return check && check->IsEnabled();
}

} // namespace kx::panels
