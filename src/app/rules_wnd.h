// The automatic profiles window: the rules in order, with the one each device
// follows now marked and a rule whose profile is gone said so; buttons to
// move, edit and delete a rule; and the rule being written: a running program
// picked from a list (or a file, or a window class typed in), the device
// family and its profile.
#pragma once

#include "app/auto_profiles.h"
#include "ui/window_impl_base.h"

#include <functional>
#include <string>
#include <vector>

namespace kx {

class RulesWnd : public ui::WindowImplBase {
public:
    struct Setup {
        AutoProfiles* rules = nullptr;
        // The profile names of a family ("keyboard" ...); empty when it has no page.
        std::function<std::vector<std::string>(const std::string& family)> profilesOf;
        // The rules some device follows now.
        std::function<std::vector<int>()> activeRules;
        // A file the user picks ("" when cancelled).
        std::function<QString()> pickFile;
        // What a new rule starts with (the page it was opened from).
        std::string family = "keyboard";
        std::string profile;
    };
    RulesWnd(ui::CResourceContext* context, Setup setup)
        : WindowImplBase(context), m_setup(std::move(setup)) {}
    QString GetSkinFile() override { return QStringLiteral("XML\\rules.xml"); }
    QString GetWindowClassName() const override { return QStringLiteral("RulesWnd"); }
    void Notify(ui::TNotifyUI& msg) override;
    void OnClick(ui::TNotifyUI& msg) override;

    // The rules list again (rules, profiles or the programs in use changed).
    void Refresh();
    // The running programs offered, again.
    void RefreshPrograms();
    // The list row's text of rule i, as shown.
    QString RowText(int rule) const;

private:
    void FillDevices();
    void FillProfiles(const std::string& profile);
    void Edit(int rule);
    void Save();
    void Move(int step);
    void Delete();
    std::string Family() const;
    ui::CControlUI* Find(const char* name) const;
    QString Text(const char* id) const;
    void Status(const char* id);

    Setup m_setup;
    std::vector<desktop::ProgramInfo> m_programs;
    int m_editing = -1; // the rule the edit area holds; -1 a new one
};

} // namespace kx
