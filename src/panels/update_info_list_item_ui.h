// One row of the settings window's update list: the target's name on a check
// box, the installed and offered versions, and the row state's text, progress
// or done mark. Built from "device_Update_list_item.xml".
#pragma once

#include "ui/list_ui.h"
#include "update/update_info.h"

namespace kx::ui {
class COptionUI;
}

namespace kx::panels {

class CUpdateInfoListItemUI : public ui::CListContainerElementUI {
public:
    static constexpr const char* kLayout = "XML\\CustomControlXML\\device_Update_list_item.xml";
    QString GetClass() const override { return QStringLiteral("UpdateInfoListItemUI"); }
    void* GetInterface(const QString& name) override;

    void SetCaption(const QString& name);
    void SetVersions(const QString& installed, const QString& offered);
    // The status text, what shows beside it and the check box colours.
    void SetState(update::RowState state);
    // The same with a status text of the caller's (a text key).
    void SetState(update::RowState state, const char* textKey);
    update::RowState GetState() const { return m_state; }
    // "%d%s" of the percent and "%".
    void SetProgress(int percent);
    bool IsTicked() const;
    void SetTicked(bool ticked);
    void SetCheckEnabled(bool enabled);
    bool IsCheckEnabled() const;
    QString OfferedText() const;
    QString InstalledText() const;

private:
    ui::COptionUI* Check() const;
    ui::CControlUI* Child(const char* name) const;
    update::RowState m_state = update::RowState::NotChecked;
};

} // namespace kx::panels
