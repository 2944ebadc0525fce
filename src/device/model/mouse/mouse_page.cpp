// The mouse page: binding the buttons, ring and logo, the DPI stage rows,
// the report-rate options, the pointer options, the tabs and the key
// information list.
#include "device/model/mouse/corvanta_mouse_device.h"

#include "device/model/base/device_key_button.h"
#include "device/model/base/key_set_view.h"
#include "device/model/base/macro_list.h"
#include "device/model/base/macro_panel.h"
#include "device/model/base/profile_panel.h"
#include "device/model/mouse/mouse_buttons.h"
#include "platform/app_paths.h"
#include "profile/json_helpers.h"
#include "profile/text_utils.h"
#include "ui/kx_ui.h"

namespace kx::model {
namespace {

// This and kKeysTab are numbers of the profile panel's function tabs, while kPicturePage counts
// the pages of the layout. The two numberings differ; SelectFunctionTab holds the table between
// them.
constexpr int kLightingTab = 1;
constexpr int kKeysTab = 2;
constexpr int kPicturePage = 0; // of "mouse_device_seting_layout"
constexpr int kLevelMax = 4;
constexpr std::uint32_t kWhite = 0xFFFFFF;
constexpr int kFullAlpha = 255;
constexpr int kInfoRowHeight = 25;
const QString kPageLayout = QStringLiteral("mouse_device_seting_layout");
const QString kTabOption = QStringLiteral("mouse_device_seting_option_");
const QString kKeyInfoList = QStringLiteral("device_setkeyinfo_list");
const QString kSideColumn = QStringLiteral("mouse_side_column");
const QString kActiveThumb = QStringLiteral("#FF3D8BFF");
const QString kIdleThumb = QStringLiteral("#FFFFFFFF");
const QString kLogoMark = QStringLiteral("logo");  // the layout's tooltip on the logo button
const QString kLogoTitle = QStringLiteral("Logo"); // shown as it is, in every language

// A negative number is refused along with a name that does not split, so callers may cast the
// number to an unsigned index and need to check only its upper end.
std::optional<IndexedName> Split(const QString& label) {
    auto split = kx::SplitIndexedName(label.toStdString());
    if (!split || split->number < 0)
        return std::nullopt;
    return split;
}

// Compares the whole prefix, not just its start, so "light_" does not match a name whose prefix is
// "light_0_".
bool Is(const std::optional<IndexedName>& n, const char* prefix) {
    return n && n->prefix == prefix;
}

} // namespace

CCorvantaMouseDevice::CCorvantaMouseDevice() {
    m_deviceType = kTypeMouse;
    m_familyName = "mouse";
    m_profile.SetDeviceSlot(0);
    m_slots.fill(kNoSlot);
    // The qualified name runs the base class's version, even if this class has one of its own.
    CCorvantaUSBDevice::ClearReactiveState();
    m_ring[0] = 1;
}

CCorvantaMouseDevice::~CCorvantaMouseDevice() {
    // The threads have to end while this class's members still exist, since those are destroyed as
    // soon as this body is done. Only then is the page taken off the manager's notifier list,
    // which would otherwise keep a pointer to a dead object.
    StopThreads();
    if (ui::CPaintManagerUI* pm = GetManager())
        pm->RemoveNotifier(this);
}

QString CCorvantaMouseDevice::GetClass() const {
    return QStringLiteral("CorvantaMouseDevice");
}

void* CCorvantaMouseDevice::GetInterface(const QString& name) {
    // The result is a void pointer made from this exact type, so the caller must cast it back to
    // CCorvantaMouseDevice and not to one of its bases, whose address may differ.
    if (name == QLatin1String("CorvantaMouseDevice"))
        return this;
    return CCorvantaUSBDevice::GetInterface(name);
}

// Null without a manager. Callers treat a null result as a control the layout does not have and
// skip that part, so a layout may leave controls out. The const_cast is there because the search
// wants a non-const root.
ui::CControlUI* CCorvantaMouseDevice::Find(const QString& name) const {
    ui::CPaintManagerUI* pm = GetManager();
    return pm ? pm->FindSubControlByName(const_cast<CCorvantaMouseDevice*>(this), name) : nullptr;
}

// The item is stored as a plain control and cast on each use. The result is null when there is no
// item or it is not a light panel, so callers test it each time.
ILightPanel* CCorvantaMouseDevice::LightPanel() const {
    return dynamic_cast<ILightPanel*>(m_lightItem.data());
}

IKeySetPanel* CCorvantaMouseDevice::KeySetPanel() const {
    return dynamic_cast<IKeySetPanel*>(m_keySetItem.data());
}

void CCorvantaMouseDevice::BuildPage() {
    if (ui::CPaintManagerUI* pm = GetManager())
        pm->AddNotifier(this); // refused when already there
    // Without a layout there is nothing to bind: the counts go to zero and the tables are cleared,
    // so no button of an earlier page remains in use.
    if (m_layoutPath.isEmpty()) {
        SetKeyCount(0);
        SetLightCount(0);
        return ClearTables();
    }
    auto* layout = dynamic_cast<ui::CContainerUI*>(Find(kPageLayout));
    if (!layout)
        return;
    // The first SelectPanel among the direct children wins, and one that is already bound is kept
    // when the page is built again.
    for (int i = 0; i < layout->GetCount(); ++i) {
        ui::CControlUI* child = layout->GetItemAt(i);
        if (!m_selectPanel && child->GetClass() == QLatin1String("SelectPanel"))
            m_selectPanel = child;
    }
    auto* panel = dynamic_cast<ui::CContainerUI*>(m_selectPanel.data());
    for (int i = 0; panel && i < panel->GetCount(); ++i) {
        auto* button = dynamic_cast<CDeviceKeyButtonUI*>(panel->GetItemAt(i));
        if (!button)
            continue;
        const auto name = Split(button->GetName());
        // The number is tested against the key count before it is used as an index, so a layout
        // with more buttons than the device has keys does not write past the table.
        if (Is(name, "key_") && name->number < GetKeyCount())
            m_keyButtons[static_cast<std::size_t>(name->number)] = button;
        // The ring table grows to the highest number seen. If "light_0_4" comes first, the table
        // gets five places and the first four stay empty until their buttons turn up, so the order
        // in the layout does not matter.
        if (Is(name, "light_0_")) {
            const auto at = static_cast<std::size_t>(name->number);
            if (m_ringButtons.size() <= at)
                m_ringButtons.resize(at + 1);
            m_ringButtons[at] = button;
            button->SetLight(kWhite, kFullAlpha, true);
        }
        // The user data is read as a second label, so one button can stand in two tables: a ring
        // button named "light_0_3", or a key button, reaches the light table through user data
        // such as "light_7".
        for (const auto& label : {name, Split(button->GetUserData())})
            if (Is(label, "light_") && label->number < GetLightCount()) {
                m_lightButtons[static_cast<std::size_t>(label->number)] = button;
                button->SetLight(kWhite, kFullAlpha, true);
            }
        // The tooltip reads translated: the mark, or the language's word for it.
        if (const QString tip = button->GetToolTip();
            tip == kLogoMark || (GetManager() && tip == GetManager()->GetText(kLogoMark)))
            m_logo = button;
    }
    // Without the button panel the page counts as unusable, and none of the side panels below are
    // bound or filled.
    if (!m_selectPanel)
        return;
    m_profileItem = Find(QStringLiteral("DeviceProfileItem"));
    if (auto* profiles = dynamic_cast<IProfilePanel*>(m_profileItem.data())) {
        profiles->SetDeviceType(m_deviceType);
        // The folder has to be set before the list is loaded from it, and the list loaded before
        // the current profile's identifier is read below.
        profiles->InitProfileFolder(DataFolder(), DefaultTemplatePath());
        profiles->LoadProfileList();
        profiles->SelectTab(kLightingTab);
        SetProfileName(profiles->GetCurrentProfileUUID());
    }
    m_lightItem = Find(QStringLiteral("LightControlItem"));
    // Has to run before the panels are filled: the mode list below takes its names and custom
    // effects from here, and the key panel its macro names.
    LoadNameLists();
    if (ILightPanel* light = LightPanel()) {
        light->SetPanelDeviceType(m_deviceType);
        light->FillModeList(
            ModeListWithEffects(m_lightNames.modes, kMouseCustomModeFirst, m_customEffects),
            kLevelMax, kLevelMax);
    }
    m_macroItem = Find(QString::fromLatin1(kMacroPanelName));
    if (auto* macros = dynamic_cast<IMacroPanel*>(m_macroItem.data())) {
        macros->SetMacroFolder(DataFolder());
        macros->LoadMacroList();
    }
    m_keySetItem = Find(QString::fromLatin1(kKeySetPanelName));
    if (IKeySetPanel* keys = KeySetPanel()) {
        // The mouse offers every function page: its DPI functions, fire and gun keys too.
        keys->SetPanelDeviceType(static_cast<int>(m_deviceType), AllFunctionPages());
        keys->FillMacroList(m_macroNames);
    }
    // The key assignment panel shares the place beside the picture with the lighting panel, so it
    // starts hidden and SelectFunctionTab swaps the two.
    if (m_keySetItem)
        m_keySetItem->SetVisible(false);
    if (ui::CControlUI* list = Find(kKeyInfoList))
        list->SetVisible(false); // the page opens on the lighting tab
    BuildShootPanel();
    SelectMouseTab(0);
}

// Reads the names again from disk, so that the captions follow macros and effects changed since.
// Light names come from the default data folder, macros and custom effects from the user's. With
// no data folder the macro list becomes empty, while the custom effects keep their earlier value
// because the config is then not an object.
void CCorvantaMouseDevice::LoadNameLists() {
    const std::filesystem::path folder = DataFolder();
    m_macroNames = folder.empty() ? std::vector<std::string>() : MacroNames(folder);
    LoadLightNames(paths::DefaultDataFolder() / kDefaultLightFileName, m_deviceKind, m_lightNames);
    const Json::Value config =
        folder.empty() ? Json::Value() : json::ParseJsonFile(folder / kLightConfigName);
    if (config.isObject())
        m_customEffects = CustomEffectsOf(config, m_deviceKind);
}

void CCorvantaMouseDevice::RefreshPage() {
    // The names come first because RefreshKeyInfo builds its captions from them.
    LoadNameLists();
    RefreshKeyInfo();
    if (ILightPanel* light = LightPanel()) {
        light->SetLightInfo(GetLightSettingRecord());
        light->SetAudioLightInfo(m_audio);
    }
    // Stops at the shorter of the two, the rows on the page or the stages stored, so a profile
    // with fewer stages leaves the remaining rows as they are.
    for (int i = 0; i < kDpiStageRows && i < static_cast<int>(m_stages.size()); ++i) {
        const DpiStage& s = m_stages[static_cast<std::size_t>(i)];
        ShowDpiStageEnabled(i, s.enabled != 0);
        ShowDpiStageValue(i, s.x);
        // Packs the stored colour as opaque ARGB: red 255, green 128 and blue 0 give 0xFFFF8000.
        // CommitDpiStageColor takes the same form apart again.
        SetDpiStageColor(i, 0xFF000000u + s.red * 65536u + s.green * 256u + s.blue);
    }
    SelectReportRateOption(m_system.reportRateStage);
}

void CCorvantaMouseDevice::SelectFunctionTab(int value) {
    // The base class goes first, so the hiding and showing below has the last word on this page.
    CCorvantaUSBDevice::SelectFunctionTab(value);
    if (ui::CControlUI* hint = Find(QStringLiteral("device_tishi_info")))
        hint->SetVisible(false);
    // The profile panel's function tabs lead to the mouse's own pages: the
    // picture for lighting and keys, macros, the report rate and pointer
    // options for the system tab, the DPI stages for performance.
    struct TabOf {
        int function;
        int mouseTab;
    };
    static constexpr TabOf kTabs[] = {{1, 0}, {2, 0}, {3, 3}, {4, 2}, {5, 1}};
    // Beside the picture the key tab shows the key assignment panel and the
    // key list, the lighting tab the lighting panel.
    const bool keys = value == kKeysTab;
    if (m_keySetItem)
        m_keySetItem->SetVisible(keys);
    if (ui::CControlUI* list = Find(kKeyInfoList))
        list->SetVisible(keys);
    if (m_lightItem)
        m_lightItem->SetVisible(!keys);
    // Function tabs 1 and 2 both lead to page 0 and differ only in the panels beside it. A value
    // outside the table leaves the current page in place.
    for (const TabOf& t : kTabs)
        if (t.function == value)
            return SelectMouseTab(t.mouseTab);
}

void CCorvantaMouseDevice::SelectMouseTab(int tab) {
    auto* tabs = dynamic_cast<ui::CTabLayoutUI*>(Find(kPageLayout));
    if (!tabs)
        return;
    // A tab number the layout does not have falls back to page 0, so the lines below can rely on a
    // valid one.
    if (tab < 0 || tab >= tabs->GetCount())
        tab = 0;
    tabs->SelectItem(tab, false);
    // The side column goes with the picture: the other pages need the width.
    if (ui::CControlUI* side = Find(kSideColumn))
        side->SetVisible(tab == kPicturePage);
    // Exactly the option whose name ends in the current number is marked: for tab 2 that is
    // "mouse_device_seting_option_2". The marks are set here too because a tab can also be chosen
    // from the profile panel.
    auto* options = dynamic_cast<ui::CContainerUI*>(Find(QStringLiteral("mouse_option_layout")));
    for (int i = 0; options && i < options->GetCount(); ++i)
        if (auto* o = dynamic_cast<ui::COptionUI*>(options->GetItemAt(i)))
            o->Selected(o->GetName() == kTabOption + QString::number(tab), false);
}

// --- DPI stages --------------------------------------------------------------------------

void CCorvantaMouseDevice::SelectDpiStage(int stage) {
    if (stage < 0 || stage >= kDpiStageRows)
        return;
    // The profile learns the new stage before any row is drawn again, since ShowDpiStageValue asks
    // it which stage is active. Saving and sending are left to the caller.
    m_profile.SetActiveDpiStage(stage);
    for (int i = 0; i < kDpiStageRows; ++i)
        if (auto* check =
                dynamic_cast<ui::COptionUI*>(Find(QStringLiteral("DPI_select_check_%1").arg(i))))
            check->Selected(i == stage, false);
}

// Keeps the page's copy and the profile's in step. Code that changes a stage should go through
// here with a full list, then call StoreStagesAndSend, as nothing is saved or sent at this point.
void CCorvantaMouseDevice::SetDpiStages(const std::vector<DpiStage>& stages) {
    m_stages = stages;
    m_profile.WriteDpiStages(stages);
}

DpiLimits CCorvantaMouseDevice::GetDpiLimits() const {
    const SensorScale scale = Scale();
    // The limits are the DPI at both ends of the slider. With base 100, step 50 and top position
    // 100 on an evenly stepped sensor they are 100 and 5100. A scale of all zeros gives 0 for
    // both.
    return {kDpiStageRows, DpiOfPosition(scale, 0), DpiOfPosition(scale, scale.positions)};
}

std::uint32_t CCorvantaMouseDevice::GetDpiStageColor(int stage) {
    ui::CControlUI* option = Find(QStringLiteral("DPI_color_option_%1").arg(stage));
    return option ? option->GetBkColor() : 0;
}

void CCorvantaMouseDevice::SetDpiStageColor(int stage, std::uint32_t argb) {
    if (ui::CControlUI* option = Find(QStringLiteral("DPI_color_option_%1").arg(stage)))
        option->SetBkColor(argb);
}

// Shows the colour, stores it, saves the profile and sends it. The alpha byte is dropped:
// 0xFFFF8000 is stored as red 255, green 128, blue 0. A stage not stored yet is created, together
// with those before it, from default values.
void CCorvantaMouseDevice::CommitDpiStageColor(int stage, std::uint32_t argb) {
    if (stage < 0 || stage >= kDpiStageRows)
        return;
    SetDpiStageColor(stage, argb);
    std::vector<DpiStage> stages = m_stages;
    if (stages.size() <= static_cast<std::size_t>(stage))
        stages.resize(static_cast<std::size_t>(stage) + 1);
    DpiStage& s = stages[static_cast<std::size_t>(stage)];
    s.red = static_cast<std::uint8_t>(argb >> 16);
    s.green = static_cast<std::uint8_t>(argb >> 8);
    s.blue = static_cast<std::uint8_t>(argb);
    SetDpiStages(stages);
    StoreStagesAndSend();
}

bool CCorvantaMouseDevice::IsDpiStageEnabled(int stage) {
    auto* check =
        dynamic_cast<ui::COptionUI*>(Find(QStringLiteral("DPI_enable_check_%1").arg(stage)));
    return check && check->IsSelected();
}

void CCorvantaMouseDevice::ShowDpiStageEnabled(int stage, bool enabled) {
    ui::CControlUI* row = Find(QStringLiteral("DPI_layout_%1").arg(stage));
    if (!row)
        return;
    row->SetEnabled(enabled);
    auto* check =
        dynamic_cast<ui::COptionUI*>(Find(QStringLiteral("DPI_enable_check_%1").arg(stage)));
    if (!check)
        return;
    // This row's mark has to be set before the count below, or a stage just switched off would
    // still be counted. With stages 0 and 3 on, switching 0 off leaves a count of 1 with last at
    // row 3, whose check box is then locked.
    check->Selected(enabled, false);
    if (enabled)
        return;
    // The last enabled stage cannot be switched off.
    ui::COptionUI* last = nullptr;
    int selected = 0;
    for (int i = 0; i < kDpiStageRows; ++i)
        if (auto* c =
                dynamic_cast<ui::COptionUI*>(Find(QStringLiteral("DPI_enable_check_%1").arg(i)));
            c && c->IsSelected()) {
            ++selected;
            last = c;
        }
    if (selected == 1)
        last->SetEnabled(false);
}

void CCorvantaMouseDevice::ShowDpiStageValue(int stage, int position) {
    auto* slider = dynamic_cast<ui::CProgressUI*>(Find(QStringLiteral("DPI_slider_%1").arg(stage)));
    if (!slider)
        return;
    slider->SetValue(position);
    ui::CControlUI* edit = Find(QStringLiteral("DPI_edit_%1").arg(stage));
    if (!edit)
        return;
    // The active stage gets the coloured thumb, and its enable box is locked so that it cannot be
    // switched off while in use.
    const bool active = stage == m_profile.GetActiveDpiStage();
    slider->SetAttribute(QStringLiteral("thumbcolor"), active ? kActiveThumb : kIdleThumb);
    if (ui::CControlUI* enable = Find(QStringLiteral("DPI_enable_check_%1").arg(stage)))
        enable->SetEnabled(!active);
    if (auto* select =
            dynamic_cast<ui::COptionUI*>(Find(QStringLiteral("DPI_select_check_%1").arg(stage))))
        select->Selected(active, false);
    // The text is worked out from the value the slider holds now, not from the argument, so that
    // the edit and the slider agree.
    edit->SetText(QString::number(DpiOfPosition(Scale(), slider->GetValue())));
}

int CCorvantaMouseDevice::GetDpiSliderPosition(int stage) {
    auto* slider = dynamic_cast<ui::CProgressUI*>(Find(QStringLiteral("DPI_slider_%1").arg(stage)));
    return slider ? slider->GetValue() : 0;
}

int CCorvantaMouseDevice::GetDpiEditPosition(int stage) {
    ui::CControlUI* edit = Find(QStringLiteral("DPI_edit_%1").arg(stage));
    // The text is trimmed first because PositionOfText counts trailing blanks as not a number,
    // which would turn "800 " into the base. With base 100 and step 50, a typed 830 becomes
    // position 14 and is then shown as 800.
    return edit ? PositionOfText(Scale(), edit->GetText().trimmed().toStdString()) : 0;
}

void CCorvantaMouseDevice::StoreStagesAndSend() {
    // The profile is saved before the record is written, so the choice is already stored whatever
    // comes of the transfer to the mouse.
    SaveProfile();
    WriteProfileRecord();
}

// --- Report rate and pointer options -------------------------------------------------------

void CCorvantaMouseDevice::SetMouseSystemSettings(const MouseSystemSettings& settings) {
    // Like SetDpiStages, this updates the page's copy and the profile together and leaves saving
    // to the caller.
    m_system = settings;
    m_profile.WriteSystemSettings(settings);
}

void CCorvantaMouseDevice::SelectReportRateOption(int index) {
    // A stored stage without an option on the page is shown as option 0, so one option is always
    // marked where the layout has them.
    if (index < 0 || index >= kReportRateOptions)
        index = 0;
    for (int i = 0; i < kReportRateOptions; ++i)
        if (auto* o =
                dynamic_cast<ui::COptionUI*>(Find(QStringLiteral("polling_rate_option_%1").arg(i))))
            o->Selected(i == index, false);
}

void CCorvantaMouseDevice::SetScrollControls(bool page, int lines) {
    if (auto* check = dynamic_cast<ui::COptionUI*>(Find(QStringLiteral("scrolls_page_check"))))
        check->Selected(page, false);
    if (auto* slider =
            dynamic_cast<ui::CProgressUI*>(Find(QStringLiteral("scroll_speed_slider")))) {
        // Keeps the slider's signals quiet while its value is set from code. A valuechanged notice
        // from here would reach the slider's branch in OnSystemSettingNotify, which clears
        // scrollPage, and so undo a page check the user has just set.
        const QSignalBlocker quiet(slider);
        slider->SetValue(lines);
    }
}

// Callers change m_system directly and then call this to bring the profile and its file up to
// date. It does not write the record to the mouse; the report-rate branch does that itself.
void CCorvantaMouseDevice::StoreSystemAndSave() {
    SetMouseSystemSettings(m_system);
    SaveProfile();
}

// --- Buttons ---------------------------------------------------------------------------------

void CCorvantaMouseDevice::ShowKeyMarks(int selected) {
    // A negative number means no key is being edited. The namespace is spelled out because the
    // member function of the same name would hide the free one.
    if (selected < 0)
        return model::RefreshKeyMarks(m_keyButtons, m_assignments);
    MarkKeyForEditing(m_keyButtons, m_assignments, selected);
}

void CCorvantaMouseDevice::RefreshKeyMarks() {
    ShowKeyMarks(-1);
}

void CCorvantaMouseDevice::SelectKeyForAssignment(int position) {
    CCorvantaUSBDevice::SelectKeyForAssignment(position);
    if (m_keySetItem)
        m_keySetItem->SetVisible(true);
    // The panel is already visible by now, so a position without an assignment opens it but leaves
    // its entry and the key marks unchanged.
    if (position < 0 || position >= static_cast<int>(m_assignments.size()))
        return;
    ShowKeyMarks(position);
    if (IKeySetPanel* panel = KeySetPanel())
        panel->SetEntry(m_assignments[static_cast<std::size_t>(position)]);
}

// Replaces only the current code of the entry, then updates the profile, its file, the captions
// and the marks in that order. A position outside the list returns false with nothing changed.
bool CCorvantaMouseDevice::SetKeyAssignment(int position, const KeyCode& code) {
    if (position < 0 || static_cast<std::size_t>(position) >= m_assignments.size())
        return false;
    m_assignments[static_cast<std::size_t>(position)].current = code;
    m_profile.WriteKeyList(m_assignments);
    SaveProfile();
    RefreshKeyInfo();
    ShowKeyMarks(position);
    return true;
}

// What a code does, for the tooltip and the key information list.
void CCorvantaMouseDevice::RefreshKeyInfo() {
    ui::CPaintManagerUI* pm = GetManager();
    if (!pm)
        return;
    auto text = [pm](const char* id) { return pm->GetText(QString::fromLatin1(id)); };
    const TextOf translate = [pm](const QString& id) { return pm->GetText(id); };
    auto caption = [&](const KeyCode& code) {
        return CaptionText(KeyCodeCaption(code, m_macroNames), translate);
    };
    auto* list = dynamic_cast<ui::CContainerUI*>(Find(kKeyInfoList));
    for (int p = 0; p < kMouseButtonCount; ++p) {
        const QString name = text(MouseButtons()[static_cast<std::size_t>(p)].nameKey);
        // Positions beyond the stored assignments get an empty text, so every button keeps its
        // name in the tooltip and in the list.
        const QString what = p < static_cast<int>(m_assignments.size())
                                 ? caption(m_assignments[static_cast<std::size_t>(p)].current)
                                 : QString();
        if (CDeviceKeyButtonUI* key = KeyButton(p))
            key->SetToolTip(name + QLatin1Char('\n') + what);
        if (!list)
            continue;
        // Rows are added only up to the position in hand, so the first call builds the list and
        // later calls just change the texts.
        while (list->GetCount() <= p) {
            auto* row = new ui::CListContainerElementUI();
            row->SetFixedHeight(kInfoRowHeight);
            row->Add(new ui::CLabelUI());
            row->Add(new ui::CLabelUI());
            list->Add(row);
        }
        auto* row = dynamic_cast<ui::CContainerUI*>(list->GetItemAt(p));
        if (row && row->GetCount() >= 2) {
            row->GetItemAt(0)->SetText(name);
            row->GetItemAt(1)->SetText(what);
        }
    }
    if (!m_logo)
        return;
    const std::uint8_t mode = GetLightSettingRecord().mode;
    QString modeName;
    // Custom modes are numbered from kMouseCustomModeFirst, so the effect's index is the
    // difference: the first custom mode is effect 0. Their names are shown as stored, while the
    // built-in ones are translated. A mode in neither list leaves the name empty.
    if (mode >= kMouseCustomModeFirst) {
        if (mode - kMouseCustomModeFirst < static_cast<int>(m_customEffects.size()))
            modeName = QString::fromStdString(m_customEffects[mode - kMouseCustomModeFirst].name);
    } else if (mode < m_lightNames.modes.size()) {
        modeName = pm->GetText(QString::fromStdString(m_lightNames.modes[mode].name));
    }
    m_logo->SetToolTip(kLogoTitle + QLatin1Char('\n') + text("Light_Set") + QLatin1Char('\n') +
                       text("Overall_Light_Set") + modeName);
}

// --- The page's controls -------------------------------------------------------------------

bool CCorvantaMouseDevice::OnSystemSettingNotify(ui::TNotifyUI& msg) {
    // Handles one notice from a control and returns true once it is dealt with, even if nothing
    // had to change. False means the control or the notice type is not one of these, so the caller
    // can try elsewhere.
    if (!msg.pSender)
        return false;
    const auto name = Split(msg.pSender->GetName());
    const QString whole = msg.pSender->GetName();
    const QString& type = msg.sType;
    // A full copy with room for stage n, because SetDpiStages takes the whole list. Missing stages
    // are filled with default values.
    auto stageCopy = [this](int n) {
        std::vector<DpiStage> stages = m_stages;
        if (stages.size() <= static_cast<std::size_t>(n))
            stages.resize(static_cast<std::size_t>(n) + 1);
        return stages;
    };
    auto setX = [&](int n, int p) {
        std::vector<DpiStage> stages = stageCopy(n);
        stages[static_cast<std::size_t>(n)].x = static_cast<std::uint16_t>(p);
        SetDpiStages(stages);
    };
    // Names without a number give -1, which fails the row test below; that test guards every use
    // of n as a stage index.
    const int n = name ? name->number : -1;
    const bool stageRow = n >= 0 && n < kDpiStageRows;
    if (type == QLatin1String("selectchanged") && Is(name, "DPI_enable_check_") && stageRow) {
        const bool on = IsDpiStageEnabled(n);
        ShowDpiStageEnabled(n, on);
        std::vector<DpiStage> stages = stageCopy(n);
        stages[static_cast<std::size_t>(n)].enabled = on ? 1 : 0;
        SetDpiStages(stages);
        StoreStagesAndSend();
    } else if (type == QLatin1String("selectchanged") && Is(name, "DPI_select_check_") &&
               stageRow) {
        // The new stage is made active first, then every row is drawn again: the old row has to
        // lose its thumb colour and lock as the new one gains them. The slider positions are
        // stored on the way, so the list sent matches what the page shows.
        SelectDpiStage(n);
        std::vector<DpiStage> stages = stageCopy(kDpiStageRows - 1);
        for (int i = 0; i < kDpiStageRows; ++i) {
            const int p = GetDpiSliderPosition(i);
            ShowDpiStageValue(i, p);
            stages[static_cast<std::size_t>(i)].x = static_cast<std::uint16_t>(p);
        }
        SetDpiStages(stages);
        StoreStagesAndSend();
    } else if (Is(name, "DPI_slider_") && stageRow && type == QLatin1String("movevaluechanged")) {
        // During a drag only the display follows. Saving and sending wait for the valuechanged
        // notice below, so that a drag does not write the profile at every move.
        ShowDpiStageValue(n, GetDpiSliderPosition(n));
    } else if (Is(name, "DPI_slider_") && stageRow && type == QLatin1String("valuechanged")) {
        const int p = GetDpiSliderPosition(n);
        ShowDpiStageValue(n, p);
        setX(n, p);
        StoreStagesAndSend();
    } else if (Is(name, "DPI_edit_") && stageRow &&
               (type == QLatin1String("killfocus") || type == QLatin1String("return"))) {
        // The typed DPI is rounded down to a slider position and shown again, so the edit displays
        // the value really in use.
        const int p = GetDpiEditPosition(n);
        ShowDpiStageValue(n, p);
        // Enter and the focus leaving both end an edit: the second changes
        // nothing, unless the mouse did not take the first.
        if (p == stageCopy(n)[static_cast<std::size_t>(n)].x && !m_profile.RecordUnsent())
            return true;
        setX(n, p);
        StoreStagesAndSend();
    } else if (Is(name, "polling_rate_option_") && type == QLatin1String("selectchanged")) {
        // An option that is not selected after the change, such as one that has just lost its
        // mark, is taken as handled without storing anything; only the newly selected one sets the
        // rate.
        if (auto* o = dynamic_cast<ui::COptionUI*>(msg.pSender); !o || !o->IsSelected())
            return true;
        SelectReportRateOption(n);
        m_system.reportRateStage = static_cast<std::uint16_t>(n < kReportRateOptions ? n : 0);
        StoreSystemAndSave();
        WriteProfileRecord();
    } else if (Is(name, "mouse_device_seting_option_") && type == QLatin1String("selectchanged")) {
        SelectMouseTab(n);
    } else if (whole == QLatin1String("pointer_speed_slider") &&
               type == QLatin1String("valuechanged")) {
        // The cast is unchecked and relies on the layout giving this name to a progress control.
        // The same holds for the other pointer controls below, which are recognised by their full
        // name.
        m_system.mouseSpeed =
            static_cast<std::uint16_t>(static_cast<ui::CProgressUI*>(msg.pSender)->GetValue());
        StoreSystemAndSave();
    } else if (whole == QLatin1String("double_click_slider") &&
               type == QLatin1String("valuechanged")) {
        m_system.doubleClickTime =
            static_cast<std::uint16_t>(static_cast<ui::CProgressUI*>(msg.pSender)->GetValue());
        StoreSystemAndSave();
    } else if (whole == QLatin1String("pointer_precision_check") &&
               type == QLatin1String("selectchanged")) {
        m_system.pointerPrecision = static_cast<ui::COptionUI*>(msg.pSender)->IsSelected() ? 1 : 0;
        StoreSystemAndSave();
    } else if (whole == QLatin1String("scrolls_page_check") &&
               type == QLatin1String("selectchanged")) {
        auto* slider = dynamic_cast<ui::CProgressUI*>(Find(QStringLiteral("scroll_speed_slider")));
        const bool page = static_cast<ui::COptionUI*>(msg.pSender)->IsSelected();
        // The line count is taken from the slider and stored even when page scrolling is on, so
        // the number is still there when paging is switched off.
        const int lines = slider ? slider->GetValue() : 0;
        SetScrollControls(page, lines);
        m_system.scrollPage = page ? 1 : 0;
        m_system.wheelScrollLines = static_cast<std::uint16_t>(lines);
        StoreSystemAndSave();
    } else if (whole == QLatin1String("scroll_speed_slider") &&
               type == QLatin1String("valuechanged")) {
        const int lines = static_cast<ui::CProgressUI*>(msg.pSender)->GetValue();
        SetScrollControls(false, lines); // moving the slider ends page scrolling
        m_system.scrollPage = 0;
        m_system.wheelScrollLines = static_cast<std::uint16_t>(lines);
        StoreSystemAndSave();
    } else {
        return false;
    }
    return true;
}

} // namespace kx::model
