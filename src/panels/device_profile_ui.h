// CDeviceProfileUI: the profile panel of a device page. It shows the family's
// profile list in "device_profile_combo", edits the selected name in
// "device_profile_name_edit", runs the list operations the main window's
// buttons ask for (after their confirmation) and shows the page's function
// tabs. It never talks to the device: switching is the main window's job.
#pragma once

#include "device/model/base/profile_panel.h"
#include "profile/profile_list.h"
#include "ui/layouts.h"

#include <QPointer>
#include <functional>
#include <memory>

namespace kx::ui {
class CComboUI;
class COptionUI;
} // namespace kx::ui

namespace kx::panels {

inline constexpr int kFunctionTabCount = 8;

inline constexpr int kRenameTaken = 0;
inline constexpr int kRenamed = 1;
inline constexpr int kRenameBlank = 2;
inline constexpr int kRenameNotWritten = -1;

class CDeviceProfileUI : public ui::CHorizontalLayoutUI, public model::IProfilePanel {
public:
    QString GetClass() const override;
    void* GetInterface(const QString& name) override;

    void SetDeviceType(int type) override;
    void InitProfileFolder(const std::filesystem::path& folder,
                           const std::filesystem::path& templatePath) override;
    void LoadProfileList() override;
    void SelectTab(int tab) override;
    std::string GetCurrentProfileUUID() const override;

    // Selects entry `index` (an index outside the list selects the first).
    void SelectProfile(int index, bool notify);
    // The combo's selection; -1 without a combo.
    int GetSelectedProfile() const;
    QString GetEditedName() const;
    void SetEditedName(const QString& name);
    void ShowProfileMenu(bool show);
    bool IsProfileMenuShown() const;
    int GetProfileCount() const;
    // The names as the combo lists them.
    std::vector<std::string> GetProfileNames() const;
    std::filesystem::path GetProfileFilePath(int index) const;

    // List operations; refusals come back for the caller to show.
    ProfileResult AddProfile();
    ProfileResult CopyProfile();
    // The entry before the deleted one becomes selected; the caller switches
    // the device to it.
    ProfileResult DeleteProfile();
    ProfileResult ResetProfile();
    // kRenamed, kRenameTaken, kRenameBlank, or kRenameNotWritten when the
    // list or the profile file could not be written (nothing changed).
    int RenameProfile(const QString& name);
    ProfileResult ImportProfile(const std::filesystem::path& source);
    ProfileResult ExportProfile(const std::filesystem::path& target) const;

private:
    ui::CComboUI* Combo() const;
    ui::CControlUI* Child(const char* name) const;
    ui::COptionUI* Tab(int index) const;
    void FillCombo();
    // The combo rebuilt from the list, `selected` selected without notification.
    void Refill(int selected);
    ProfileResult Append(const std::function<ProfileResult(ProfileList&)>& add);
    void ShowTabsOf(int type);

    int m_deviceType = 0;
    std::filesystem::path m_folder;
    std::filesystem::path m_template;
    std::unique_ptr<ProfileList> m_list;
};

// The message shown for a refusal; empty when there is none to show.
const char* MessageKeyOf(ProfileResult result);

} // namespace kx::panels
