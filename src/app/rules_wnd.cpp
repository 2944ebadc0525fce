#include "app/rules_wnd.h"

#include "platform/desktop/program_look.h"
#include "ui/kx_ui.h"

#include <algorithm>
#include <filesystem>

namespace kx {
namespace {

struct FamilyText {
    const char* family;
    const char* textId;
};
constexpr FamilyText kFamilies[] = {{"keyboard", "rules_device_keyboard"},
                                    {"mouse", "rules_device_mouse"},
                                    {"mousepad", "rules_device_mousepad"},
                                    {"headset", "rules_device_headset"}};

constexpr int kRowHeight = 26;

ui::CListLabelElementUI* Row(const QString& text, const QString& data) {
    auto* row = new ui::CListLabelElementUI;
    row->SetFixedHeight(kRowHeight);
    row->SetText(text);
    row->SetUserData(data);
    return row;
}

} // namespace

ui::CControlUI* RulesWnd::Find(const char* name) const {
    return const_cast<ui::CPaintManagerUI&>(m_pm).FindControl(QString::fromLatin1(name));
}

QString RulesWnd::Text(const char* id) const {
    return const_cast<ui::CPaintManagerUI&>(m_pm).GetText(QString::fromLatin1(id));
}

void RulesWnd::Status(const char* id) {
    if (ui::CControlUI* label = Find("rules_status_label"))
        label->SetText(id ? Text(id) : QString());
}

void RulesWnd::Notify(ui::TNotifyUI& msg) {
    const QString name = msg.pSender ? msg.pSender->GetName() : QString();
    if (msg.sType == ui::notify::kWindowInit) {
        FillDevices();
        FillProfiles(m_setup.profile);
        RefreshPrograms();
        Refresh();
    } else if (msg.sType == ui::notify::kItemSelect &&
               name == QLatin1String("rules_device_combo")) {
        FillProfiles({});
    } else if (msg.sType == ui::notify::kItemSelect &&
               name == QLatin1String("rules_program_list")) {
        auto* list = dynamic_cast<ui::CListUI*>(msg.pSender);
        const int i = list ? list->GetCurSel() : -1;
        if (i >= 0 && i < static_cast<int>(m_programs.size())) {
            Find("rules_program_edit")
                ->SetText(QString::fromStdString(
                    std::filesystem::path(m_programs[static_cast<std::size_t>(i)].exe)
                        .filename()
                        .string()));
            if (auto* byClass = dynamic_cast<ui::COptionUI*>(Find("rules_class_check")))
                byClass->Selected(false, false);
        }
    }
    WindowImplBase::Notify(msg);
}

void RulesWnd::OnClick(ui::TNotifyUI& msg) {
    const QString name = msg.pSender ? msg.pSender->GetName() : QString();
    auto* list = dynamic_cast<ui::CListUI*>(Find("rules_list"));
    if (name == QLatin1String("rules_save_btn")) {
        Save();
    } else if (name == QLatin1String("rules_up_btn")) {
        Move(-1);
    } else if (name == QLatin1String("rules_down_btn")) {
        Move(1);
    } else if (name == QLatin1String("rules_delete_btn")) {
        Delete();
    } else if (name == QLatin1String("rules_edit_btn")) {
        Edit(list ? list->GetCurSel() : -1);
    } else if (name == QLatin1String("rules_file_btn")) {
        if (const QString file = m_setup.pickFile ? m_setup.pickFile() : QString();
            !file.isEmpty()) {
            Find("rules_program_edit")->SetText(file);
            // A file is a program, never a window class.
            if (auto* byClass = dynamic_cast<ui::COptionUI*>(Find("rules_class_check")))
                byClass->Selected(false, false);
        }
    } else {
        WindowImplBase::OnClick(msg);
    }
}

QString RulesWnd::RowText(int rule) const {
    const std::vector<ProfileRule>& rules = m_setup.rules->Rules();
    if (rule < 0 || rule >= static_cast<int>(rules.size()))
        return {};
    const ProfileRule& r = rules[static_cast<std::size_t>(rule)];
    QString device = QString::fromStdString(r.device);
    for (const FamilyText& f : kFamilies)
        if (r.device == f.family)
            device = Text(f.textId);
    const std::vector<int> active =
        m_setup.activeRules ? m_setup.activeRules() : std::vector<int>{};
    QString text = (std::find(active.begin(), active.end(), rule) != active.end())
                       ? QStringLiteral("▶ ")
                       : QStringLiteral("   ");
    text += QString::fromStdString(r.program);
    if (r.match == RuleMatch::WindowClass)
        text += QStringLiteral(" (") + Text("rules_by_class_text") + QStringLiteral(")");
    text +=
        QStringLiteral("  →  ") + device + QStringLiteral(": ") + QString::fromStdString(r.profile);
    const std::vector<std::string> profiles =
        m_setup.profilesOf ? m_setup.profilesOf(r.device) : std::vector<std::string>{};
    if (!AutoProfiles::ProfileExists(r, profiles))
        text += QStringLiteral("  ") + Text("rules_profile_missing_text");
    return text;
}

void RulesWnd::Refresh() {
    auto* list = dynamic_cast<ui::CListUI*>(Find("rules_list"));
    if (!list)
        return;
    const int selected = list->GetCurSel();
    list->RemoveAll();
    const int count = static_cast<int>(m_setup.rules->Rules().size());
    for (int i = 0; i < count; ++i)
        list->Add(Row(RowText(i), QString::number(i)));
    if (selected >= 0 && selected < count)
        list->SelectItem(selected, false);
}

void RulesWnd::RefreshPrograms() {
    auto* list = dynamic_cast<ui::CListUI*>(Find("rules_program_list"));
    if (!list)
        return;
    m_programs = desktop::RunningPrograms();
    list->RemoveAll();
    const desktop::ProgramLooks looks;
    for (const desktop::ProgramInfo& p : m_programs) {
        const std::string file = std::filesystem::path(p.exe).filename().string();
        const desktop::ProgramLook look = looks.Of(p.exe);
        // The desktop's name for it, and the file name the rule will hold.
        const QString name = look.name == file
                                 ? QString::fromStdString(file)
                                 : QStringLiteral("%1 (%2)").arg(QString::fromStdString(look.name),
                                                                 QString::fromStdString(file));
        ui::CListLabelElementUI* row = Row(name, QString::fromStdString(p.exe));
        const QString icon = look.icon.empty() ? QStringLiteral("image/common/program.svg")
                                               : QString::fromStdString(look.icon);
        row->SetBkImage(QStringLiteral("file='%1' dest='8,3,28,23'").arg(icon));
        row->SetAttribute(QStringLiteral("textpadding"), QStringLiteral("36,0,6,0"));
        row->SetAttribute(QStringLiteral("font"), QStringLiteral("8"));
        list->Add(row);
    }
}

void RulesWnd::FillDevices() {
    auto* combo = dynamic_cast<ui::CComboUI*>(Find("rules_device_combo"));
    if (!combo)
        return;
    combo->RemoveAll();
    int chosen = 0;
    for (std::size_t i = 0; i < std::size(kFamilies); ++i) {
        combo->Add(Row(Text(kFamilies[i].textId), QString::fromLatin1(kFamilies[i].family)));
        if (m_setup.family == kFamilies[i].family)
            chosen = static_cast<int>(i);
    }
    combo->SelectItem(chosen, false);
}

std::string RulesWnd::Family() const {
    auto* combo = dynamic_cast<ui::CComboUI*>(Find("rules_device_combo"));
    const int i = combo ? combo->GetCurSel() : -1;
    return i >= 0 && i < static_cast<int>(std::size(kFamilies)) ? kFamilies[i].family : "";
}

void RulesWnd::FillProfiles(const std::string& profile) {
    auto* combo = dynamic_cast<ui::CComboUI*>(Find("rules_profile_combo"));
    if (!combo)
        return;
    combo->RemoveAll();
    const std::vector<std::string> names =
        m_setup.profilesOf ? m_setup.profilesOf(Family()) : std::vector<std::string>{};
    int chosen = names.empty() ? -1 : 0;
    for (std::size_t i = 0; i < names.size(); ++i) {
        combo->Add(Row(QString::fromStdString(names[i]), QString::fromStdString(names[i])));
        if (AutoProfiles::ProfileExists({"", RuleMatch::Program, "", 0, profile}, {names[i]}))
            chosen = static_cast<int>(i);
    }
    combo->SelectItem(chosen, false);
}

void RulesWnd::Edit(int rule) {
    const std::vector<ProfileRule>& rules = m_setup.rules->Rules();
    if (rule < 0 || rule >= static_cast<int>(rules.size()))
        return;
    const ProfileRule& r = rules[static_cast<std::size_t>(rule)];
    m_editing = rule;
    m_setup.family = r.device;
    FillDevices();
    FillProfiles(r.profile);
    Find("rules_program_edit")->SetText(QString::fromStdString(r.program));
    if (auto* byClass = dynamic_cast<ui::COptionUI*>(Find("rules_class_check")))
        byClass->Selected(r.match == RuleMatch::WindowClass, false);
    Find("rules_save_btn")->SetText(Text("rules_save_text"));
}

void RulesWnd::Save() {
    ProfileRule rule;
    rule.program = Find("rules_program_edit")->GetText().trimmed().toStdString();
    auto* byClass = dynamic_cast<ui::COptionUI*>(Find("rules_class_check"));
    rule.match = byClass && byClass->IsSelected() ? RuleMatch::WindowClass : RuleMatch::Program;
    rule.device = Family();
    auto* profiles = dynamic_cast<ui::CComboUI*>(Find("rules_profile_combo"));
    rule.profile = profiles && profiles->GetCurSel() >= 0
                       ? profiles->GetItemText(profiles->GetCurSel()).toStdString()
                       : std::string();
    if (rule.program.empty() || rule.device.empty() || rule.profile.empty()) {
        Status("rules_incomplete_text");
        return;
    }
    std::vector<ProfileRule> rules = m_setup.rules->Rules();
    if (m_editing >= 0 && m_editing < static_cast<int>(rules.size()))
        rules[static_cast<std::size_t>(m_editing)] = rule;
    else
        rules.push_back(rule);
    if (!m_setup.rules->SetRules(std::move(rules))) {
        Status("rules_write_failed_text");
        return;
    }
    m_editing = -1;
    Find("rules_save_btn")->SetText(Text("rules_add_text"));
    Find("rules_program_edit")->SetText({});
    Status(nullptr);
    Refresh();
}

void RulesWnd::Move(int step) {
    auto* list = dynamic_cast<ui::CListUI*>(Find("rules_list"));
    const int from = list ? list->GetCurSel() : -1;
    std::vector<ProfileRule> rules = m_setup.rules->Rules();
    const int to = from + step;
    if (from < 0 || to < 0 || to >= static_cast<int>(rules.size()))
        return;
    std::swap(rules[static_cast<std::size_t>(from)], rules[static_cast<std::size_t>(to)]);
    if (!m_setup.rules->SetRules(std::move(rules))) {
        Status("rules_write_failed_text");
        return;
    }
    m_editing = -1;
    Refresh();
    list->SelectItem(to, false);
}

void RulesWnd::Delete() {
    auto* list = dynamic_cast<ui::CListUI*>(Find("rules_list"));
    const int at = list ? list->GetCurSel() : -1;
    std::vector<ProfileRule> rules = m_setup.rules->Rules();
    if (at < 0 || at >= static_cast<int>(rules.size()))
        return;
    rules.erase(rules.begin() + at);
    if (!m_setup.rules->SetRules(std::move(rules))) {
        Status("rules_write_failed_text");
        return;
    }
    m_editing = -1;
    Refresh();
}

} // namespace kx
