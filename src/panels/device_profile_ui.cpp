#include "panels/device_profile_ui.h"

#include "device/access/device_identity.h"
#include "profile/json_helpers.h"
#include "profile/text_utils.h"
#include "profile/timestamp_name.h"
#include "ui/kx_ui.h"

namespace kx::panels {
namespace {

constexpr int kItemHeight = 30;

// The tab options in tab-number order (tab n is entry n - 1).
constexpr const char* kTabNames[kFunctionTabCount] = {
    "deng_Op_tab",   "key_Op_tab",        "macro_Op_tab", "system_Op_tab",
    "cursor_Op_tab", "6533_voice_Op_tab", "magic_Op_tab", "Virtual7.1_Op_tab"};

// Tabs a device type hides, and the tabs it shows that are hidden by default.
struct TabVisibility {
    // Both vectors hold tab numbers counted from 1, not indexes into kTabNames.
    int type;
    std::vector<int> hide;
    std::vector<int> show;
};

const std::vector<TabVisibility>& TabTable() {
    static const std::vector<TabVisibility> table = {
        {1, {5}, {}},
        {3, {5, 3, 4, 2}, {}},
        {4, {5, 3, 2}, {}},
        // The headset's surround tab stays hidden: the audio chip serves no
        // control for it (its start-up only switches the effect off).
        {5, {5, 3, 4, 2}, {}},
        {7, {5, 3, 4, 2}, {6, 7}},
    };
    return table;
}

} // namespace

QString CDeviceProfileUI::GetClass() const {
    return QString::fromLatin1(model::kProfilePanelInterface);
}

void* CDeviceProfileUI::GetInterface(const QString& name) {
    // The caller gets a void* and must cast it back to CDeviceProfileUI itself.
    if (name == QLatin1String(model::kProfilePanelInterface))
        return this;
    return CHorizontalLayoutUI::GetInterface(name);
}

// Searches below this panel, so several pages can use the same control names.
ui::CControlUI* CDeviceProfileUI::Child(const char* name) const {
    ui::CPaintManagerUI* pm = GetManager();
    return pm ? pm->FindSubControlByName(const_cast<CDeviceProfileUI*>(this),
                                         QString::fromLatin1(name))
              : nullptr;
}

ui::CComboUI* CDeviceProfileUI::Combo() const {
    return dynamic_cast<ui::CComboUI*>(Child("device_profile_combo"));
}

// Takes an index from 0 and doesn't check it; callers holding a tab number subtract 1.
ui::COptionUI* CDeviceProfileUI::Tab(int index) const {
    return dynamic_cast<ui::COptionUI*>(Child(kTabNames[index]));
}

void CDeviceProfileUI::SetDeviceType(int type) {
    m_deviceType = type;
    // Each page's tabs are exclusive among themselves only.
    for (int i = 0; i < kFunctionTabCount; ++i)
        if (ui::COptionUI* tab = Tab(i))
            tab->SetGroup(QStringLiteral("function_tabs_%1").arg(type));
}

// Stores the paths without reading anything; the files are opened by LoadProfileList.
void CDeviceProfileUI::InitProfileFolder(const std::filesystem::path& folder,
                                         const std::filesystem::path& templatePath) {
    m_folder = folder;
    m_template = templatePath;
}

void CDeviceProfileUI::LoadProfileList() {
    if (!Combo() || m_folder.empty())
        return;
    // A repeated call replaces the earlier list and reads the file again.
    m_list = std::make_unique<ProfileList>(m_folder, m_template, m_deviceType);
    m_list->Load();
    FillCombo();
    // Comes after FillCombo because the selection and the edited name are taken from the combo's
    // rows.
    SelectProfile(m_list->Selected(), false);
    ShowTabsOf(m_deviceType);
}

// Needs the combo and the list, which callers have checked. Removing the rows loses the combo's
// selection, so a selection must follow.
void CDeviceProfileUI::FillCombo() {
    ui::CComboUI* combo = Combo();
    combo->RemoveAll();
    for (const ProfileEntry& e : m_list->Entries()) {
        const QString name = QString::fromStdString(e.name);
        auto* item = new ui::CListLabelElementUI;
        item->SetFixedHeight(kItemHeight);
        item->SetText(name);
        item->SetUserData(name);
        combo->Add(item);
    }
}

void CDeviceProfileUI::ShowTabsOf(int type) {
    for (const TabVisibility& row : TabTable()) {
        if (row.type != type)
            continue;
        for (int tab : row.hide)
            if (ui::COptionUI* option = Tab(tab - 1))
                option->SetVisible(false);
        for (int tab : row.show)
            if (ui::COptionUI* option = Tab(tab - 1))
                option->SetVisible(true);
    }
}

// Brings the combo, the name edit and the list to the same index. An index outside the list
// becomes the first entry: 7 in a list of three selects 0.
void CDeviceProfileUI::SelectProfile(int index, bool notify) {
    ui::CComboUI* combo = Combo();
    if (!combo || !m_list)
        return;
    if (index < 0 || index >= m_list->Count())
        index = 0; // a stored selection outside the list
    combo->SelectItem(index, notify);
    SetEditedName(combo->GetItemText(index));
    m_list->Select(index);
}

int CDeviceProfileUI::GetSelectedProfile() const {
    const ui::CComboUI* combo = Combo();
    return combo ? combo->GetCurSel() : -1;
}

// Asks the list, not the combo, and gives an empty string before the list is loaded.
std::string CDeviceProfileUI::GetCurrentProfileUUID() const {
    return m_list ? m_list->CurrentUuid() : std::string();
}

QString CDeviceProfileUI::GetEditedName() const {
    const ui::CControlUI* edit = Child("device_profile_name_edit");
    return edit ? edit->GetText() : QString();
}

void CDeviceProfileUI::SetEditedName(const QString& name) {
    if (ui::CControlUI* edit = Child("device_profile_name_edit"))
        edit->SetText(name);
}

void CDeviceProfileUI::ShowProfileMenu(bool show) {
    if (ui::CControlUI* menu = Child("profile_menu_layout"))
        menu->SetVisible(show);
}

bool CDeviceProfileUI::IsProfileMenuShown() const {
    const ui::CControlUI* menu = Child("profile_menu_layout");
    return menu && menu->IsVisible();
}

int CDeviceProfileUI::GetProfileCount() const {
    // A fresh read of the file as it stands; counting never repairs or creates it.
    if (m_folder.empty())
        return 0;
    const Json::Value document = json::ParseJsonFile(m_folder / kProfileListFile);
    const Json::Value& list = json::Member(document, "profilelist");
    return list.isArray() ? static_cast<int>(list.size()) : 0;
}

std::vector<std::string> CDeviceProfileUI::GetProfileNames() const {
    std::vector<std::string> names;
    if (m_list)
        for (const ProfileEntry& e : m_list->Entries())
            names.push_back(e.name);
    return names;
}

// Gives an empty path for a missing folder, an index outside the stored list or an id that
// IsIdentifierName rejects. It doesn't check that the file exists.
std::filesystem::path CDeviceProfileUI::GetProfileFilePath(int index) const {
    if (m_folder.empty() || index < 0)
        return {};
    const Json::Value document = json::ParseJsonFile(m_folder / kProfileListFile);
    const Json::Value& list = json::Member(document, "profilelist");
    if (!list.isArray() || index >= static_cast<int>(list.size()))
        return {};
    const std::string uuid =
        json::ToString(json::Member(list[static_cast<Json::ArrayIndex>(index)], "profileUUID"));
    return IsIdentifierName(uuid) ? m_folder / (uuid + ".Json") : std::filesystem::path();
}

// Selects without notifying, so rebuilding the rows isn't taken for a choice by the user. The name
// edit is left to the caller.
void CDeviceProfileUI::Refill(int selected) {
    FillCombo();
    Combo()->SelectItem(selected, false);
}

// The new profile waits in the list: the combo and the device stay on the
// current one until the user picks it.
ProfileResult CDeviceProfileUI::Append(const std::function<ProfileResult(ProfileList&)>& add) {
    if (!Combo() || !m_list || GetSelectedProfile() < 0)
        return ProfileResult::NoSelection;
    // Read before the list changes, since Refill empties the combo that holds it.
    const int selected = GetSelectedProfile();
    const ProfileResult r = add(*m_list);
    if (r == ProfileResult::Ok)
        Refill(selected);
    return r;
}

ProfileResult CDeviceProfileUI::AddProfile() {
    return Append([](ProfileList& list) { return list.Add(); });
}

ProfileResult CDeviceProfileUI::CopyProfile() {
    return Append([](ProfileList& list) { return list.Copy(); });
}

ProfileResult CDeviceProfileUI::ImportProfile(const std::filesystem::path& source) {
    // Capturing by reference is enough, as Append runs the function before it returns.
    return Append([&source](ProfileList& list) { return list.Import(source); });
}

ProfileResult CDeviceProfileUI::ExportProfile(const std::filesystem::path& target) const {
    if (!m_list || GetSelectedProfile() < 0)
        return ProfileResult::NoSelection;
    return m_list->Export(target);
}

ProfileResult CDeviceProfileUI::DeleteProfile() {
    if (!Combo() || !m_list || GetSelectedProfile() < 0)
        return ProfileResult::NoSelection;
    const ProfileResult r = m_list->Delete();
    if (r == ProfileResult::Ok) {
        // The list chooses the entry that follows the deleted one, so the selection is asked for
        // after Delete. The name comes from the refilled combo.
        Refill(m_list->Selected());
        SetEditedName(Combo()->GetItemText(m_list->Selected()));
    }
    return r;
}

// No refill here: the combo rows and the edited name stay as they are.
ProfileResult CDeviceProfileUI::ResetProfile() {
    if (!m_list)
        return ProfileResult::NoSelection;
    return m_list->Reset();
}

int CDeviceProfileUI::RenameProfile(const QString& typed) {
    if (!Combo() || !m_list)
        return kRenameNotWritten;
    // Blanks typed around a name are not part of it ("x " would copy to "x  copy").
    const QString name = typed.trimmed();
    // The list judges the trimmed name, so blanks alone count as empty. On failure the combo and
    // the edit are untouched, and the user's text remains to be corrected.
    switch (m_list->Rename(name.toStdString())) {
    case ProfileResult::Ok:
        Refill(m_list->Selected());
        SetEditedName(name);
        return kRenamed;
    case ProfileResult::EmptyName:
        return kRenameBlank;
    case ProfileResult::DuplicateName:
        return kRenameTaken;
    // Any other result, a failed write among them, is reported as not written.
    default:
        return kRenameNotWritten;
    }
}

// Tab numbers count from 1: 3 selects index 2 and clears the others. With 0, the tabs before the
// last are cleared and the last one is left alone.
void CDeviceProfileUI::SelectTab(int tab) {
    for (int i = 0; i < kFunctionTabCount; ++i) {
        ui::COptionUI* option = Tab(i);
        // Outside the known tabs, the last one keeps its state.
        if (!option || (i == kFunctionTabCount - 1 && (tab < 1 || tab > kFunctionTabCount)))
            continue;
        option->Selected(i == tab - 1, false);
    }
}

const char* MessageKeyOf(ProfileResult result) {
    switch (result) {
    case ProfileResult::LimitReached:
        return "message_text_30";
    case ProfileResult::DuplicateName:
        return "message_text_5";
    case ProfileResult::EmptyName:
        return "message_text_5_1";
    case ProfileResult::WriteFailed:
        return "profile_write_failed_text";
    case ProfileResult::OnlyProfile:
        return "profile_last_text";
    // Results without a message, Ok and NoSelection among them, give an empty key rather than
    // null.
    default:
        return "";
    }
}

} // namespace kx::panels
