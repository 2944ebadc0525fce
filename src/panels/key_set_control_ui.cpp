/*
 * Shows and edits the assignment of one key through named child controls. Nearly every action
 * takes the same path: Form() gathers the controls into a KeyCodeForm, a model function applies
 * its rule to that copy, and ShowForm() writes the copy back. The controls therefore hold most of
 * the state; the members add what they cannot hold, such as the key's row, the modifier mask and
 * the entry being edited. The offered pages and the macro list must be set before an entry is
 * shown, because both decide what ShowForm() can select.
 */
#include "panels/key_set_control_ui.h"

#include "platform/desktop/onscreen_keyboard.h"
#include "ui/kx_ui.h"

namespace kx::panels {
namespace {

using model::KeyCodeForm;

constexpr int kMacroItemHeight = 30;
constexpr int kModifierOptions = 5;
constexpr const char* kEditor = "keyset_layout";
constexpr const char* kHint = "keyset_hint";
constexpr const char* kFunctions = "keyset_function_combo";
constexpr const char* kPages = "function_switch_tablayout";
constexpr const char* kKeyEdit = "keyset_keyboard_text_edit";
constexpr const char* kOnScreenKeyboard = "key_fictitious_keyboard";
constexpr const char* kCycleArea = "keyset_macro_cycle_layout";
// The first name must stay the save button, since ButtonsEnabled() looks only at that one.
constexpr const char* kButtons[] = {"key_butt_keysave", "key_butt_keycancel", "key_butt_prosave"};

// Where each choice of the form lives: the list of a page.
struct ComboField {
    const char* name;
    int KeyCodeForm::*item;
};
// Form() and ShowForm() both walk this table, so a new row is read and shown without further code.
constexpr ComboField kCombos[] = {
    {"keyset_mousekey_combo", &KeyCodeForm::mouseButton},
    {"keyset_mousedpi_combo", &KeyCodeForm::dpi},
    {"keyset_media_combo", &KeyCodeForm::media},
    {"keyset_system_combo", &KeyCodeForm::system},
    {"keyset_combokey_combo", &KeyCodeForm::shortcut},
    {"keyset_gunkey_combo", &KeyCodeForm::gun},
    {"keyset_macro_combo", &KeyCodeForm::macro},
    {"keyset_macro_over_combo", &KeyCodeForm::repeat},
};

// The swing and wheel edits and their direction lists.
struct MotionFields {
    const char* direction;
    const char* count;
    const char* delay;
    const char* speed;
    KeyCodeForm::Motion KeyCodeForm::*motion;
};
// Swing and wheel share the Motion struct; the member pointer says which of the two a row fills.
constexpr MotionFields kMotions[] = {
    {"keyset_mouseswing_combo", "keyset_mouseswing_num_edit", "keyset_mouseswing_delay_edit",
     "keyset_mouseswing_speed_edit", &KeyCodeForm::swing},
    {"keyset_mousewheel_combo", "keyset_mousewheel_num_edit", "keyset_mousewheel_delay_edit",
     "keyset_mousewheel_speed_edit", &KeyCodeForm::wheel},
};

struct EditField {
    const char* name;
    int KeyCodeForm::*value;
};
constexpr EditField kEdits[] = {
    {"keyset_mousefire_interval_edit", &KeyCodeForm::fireInterval},
    {"keyset_mousefire_num_edit", &KeyCodeForm::fireCount},
    {"keyset_macro_cycle_edit", &KeyCodeForm::cycleCount},
};

// Option 0 gives "key_ComBox_check_0" and option 4, the last, "key_ComBox_check_4".
QString ModifierOptionName(int option) {
    return QStringLiteral("key_ComBox_check_%1").arg(option);
}

// Asked each time: one may be installed while the program runs.
bool OnScreenKeyboardInstalled() {
    return !desktop::FindOnScreenKeyboard().empty();
}

} // namespace

QString CKeySetControlUI::GetClass() const {
    return QString::fromLatin1(model::kKeySetPanelInterface);
}

// The void pointer holds the address of the CKeySetControlUI object, so a caller has to cast it
// back to this class before using one of its bases.
void* CKeySetControlUI::GetInterface(const QString& name) {
    if (name == QLatin1String(model::kKeySetPanelInterface))
        return this;
    return CVerticalLayoutUI::GetInterface(name);
}

// Finds a child once and remembers it. The QPointer turns null when the control is destroyed, so
// the next call searches again; a name that was not found is also searched again each time.
ui::CControlUI* CKeySetControlUI::Child(const QString& name) const {
    QPointer<ui::CControlUI>& cached = m_controls[name];
    if (!cached && GetManager())
        cached = GetManager()->FindSubControlByName(const_cast<CKeySetControlUI*>(this), name);
    return cached.data();
}

int CKeySetControlUI::Selection(const char* combo) const {
    auto* c = Find<ui::CComboUI>(combo);
    return c ? c->GetCurSel() : -1;
}

void CKeySetControlUI::Select(const char* combo, int item) {
    if (auto* c = Find<ui::CComboUI>(combo))
        if (!c->SelectItem(item, false))
            c->SelectItem(-1, false); // an item the list lacks shows nothing
}

// A missing edit counts as 0, so Form() also works with a layout that lacks some pages.
int CKeySetControlUI::Number(const char* edit) const {
    ui::CControlUI* c = Child(QString::fromLatin1(edit));
    return c ? model::EditNumber(c->GetText().toStdString()) : 0;
}

void CKeySetControlUI::SetNumber(const char* edit, int value) {
    if (ui::CControlUI* c = Child(QString::fromLatin1(edit)))
        c->SetText(QString::number(value));
}

void CKeySetControlUI::SetShown(const char* name, bool shown) {
    if (ui::CControlUI* c = Child(QString::fromLatin1(name)))
        c->SetVisible(shown);
}

// The position in the list is not the page number: each item carries its page as text in its user
// data. If item 2 carries "6", page 6 gives 2. Hidden items are passed over, which is how a page
// the device does not offer ends as -1.
int CKeySetControlUI::FunctionItemOf(int page) const {
    auto* combo = Find<ui::CComboUI>(kFunctions);
    for (int i = 0; combo && page >= 0 && i < combo->GetCount(); ++i) {
        ui::CControlUI* item = combo->GetItemAt(i);
        if (item && item->IsVisible() &&
            model::EditNumber(item->GetUserData().toStdString()) == page)
            return i;
    }
    return -1;
}

// --- What the device page asks ----------------------------------------------------

void CKeySetControlUI::SetPanelDeviceType(int type, model::FunctionPages pages) {
    m_deviceType = type;
    m_pages = pages;
    auto* combo = Find<ui::CComboUI>(kFunctions);
    for (int i = 0; combo && i < combo->GetCount(); ++i) {
        ui::CControlUI* item = combo->GetItemAt(i);
        const int page = model::EditNumber(item->GetUserData().toStdString());
        // The range check comes before test(), so a page number at or above the page count hides
        // the item and is never looked up. The visibility set here is what FunctionItemOf() later
        // goes by.
        item->SetVisible(page < model::kFunctionPageCount && pages.test(std::size_t(page)));
    }
}

void CKeySetControlUI::FillMacroList(const std::vector<std::string>& names) {
    // Kept even when there is no combo, because ShowCode() hands the count to the model.
    m_macroCount = static_cast<int>(names.size());
    auto* combo = Find<ui::CComboUI>("keyset_macro_combo");
    if (!combo)
        return;
    // Keeps the combo's signals from reaching listeners while the list is half built; they resume
    // when the function returns.
    QSignalBlocker quiet(combo);
    combo->RemoveAll();
    for (const std::string& name : names) {
        auto* item = new ui::CListLabelElementUI;
        item->SetText(QString::fromStdString(name)); // the user's own name, shown as it is
        item->SetFixedHeight(kMacroItemHeight);
        combo->Add(item);
    }
    combo->SelectItem(-1, false);
}

// The entry must be stored first, as ShowCurrent() reads both its code and its context from
// m_entry. The buttons are left as they are: after HideEditor() the caller has to enable them
// again.
void CKeySetControlUI::SetEntry(const KeyListEntry& entry) {
    m_entry = entry;
    m_hasEntry = true;
    ShowCurrent();
}

void CKeySetControlUI::HideEditor() {
    m_hasEntry = false;
    SetShown(kEditor, false);
    SetShown(kHint, true);
    ResetInputs();
    EnableButtons(false);
}

// Visibility alone is not enough, since ShowCode() shows the editor even when no entry was set.
bool CKeySetControlUI::IsEditorShown() const {
    ui::CControlUI* editor = Child(QString::fromLatin1(kEditor));
    return m_hasEntry && editor && editor->IsVisible();
}

// --- The form and the controls ---------------------------------------------------------

KeyCodeForm CKeySetControlUI::Form() const {
    KeyCodeForm form;
    const int function = Selection(kFunctions);
    auto* combo = Find<ui::CComboUI>(kFunctions);
    ui::CControlUI* item = combo && function >= 0 ? combo->GetItemAt(function) : nullptr;
    // The page comes from the selected item's user data, not from its index; with nothing selected
    // it is kPageNone.
    form.page = item ? model::EditNumber(item->GetUserData().toStdString()) : model::kPageNone;
    for (const ComboField& c : kCombos)
        form.*c.item = Selection(c.name);
    for (const MotionFields& m : kMotions) {
        KeyCodeForm::Motion& motion = form.*m.motion;
        // A direction list with no selection gives -1, which becomes the first direction, 0.
        motion.direction = std::max(Selection(m.direction), 0);
        motion.count = Number(m.count);
        motion.delay = Number(m.delay);
        motion.speed = Number(m.speed);
    }
    for (const EditField& e : kEdits)
        form.*e.value = Number(e.name);
    ui::CControlUI* keyEdit = Child(QString::fromLatin1(kKeyEdit));
    // The remembered row counts only while the edit has text, so an emptied edit means no key.
    form.keyRow = keyEdit && !keyEdit->GetText().isEmpty() ? m_keyRow : -1;
    form.modifier = GetModifierOption();
    form.modifierMask = m_modifierMask;
    ui::CControlUI* cycle = Child(QString::fromLatin1(kCycleArea));
    form.cycleShown = cycle && cycle->IsVisible();
    return form;
}

void CKeySetControlUI::ShowForm(const KeyCodeForm& form) {
    for (const ComboField& c : kCombos)
        Select(c.name, form.*c.item);
    for (const MotionFields& m : kMotions) {
        const KeyCodeForm::Motion& motion = form.*m.motion;
        Select(m.direction, motion.direction);
        SetNumber(m.count, motion.count);
        SetNumber(m.delay, motion.delay);
        SetNumber(m.speed, motion.speed);
    }
    for (const EditField& e : kEdits)
        SetNumber(e.name, form.*e.value);
    // These two have no control of their own; without this step the next Form() would return the
    // values of the previous key.
    m_keyRow = form.keyRow;
    m_modifierMask = form.modifierMask;
    if (ui::CControlUI* keyEdit = Child(QString::fromLatin1(kKeyEdit))) {
        const auto keys = model::KeyboardKeyTable();
        // A row outside the table, -1 included, leaves the edit empty, and Form() then reads it
        // back as no key.
        const bool key = form.keyRow >= 0 && std::size_t(form.keyRow) < keys.size();
        const QString id =
            key ? QString::fromLatin1(keys[std::size_t(form.keyRow)].nameKey) : QString();
        keyEdit->SetText(key && GetManager() ? GetManager()->GetText(id) : id);
    }
    // Each option is set, not just the chosen one, so a modifier of -1 clears all five.
    for (int i = 0; i < kModifierOptions; ++i)
        if (auto* option = Find<ui::COptionUI>(ModifierOptionName(i).toLatin1().constData()))
            option->Selected(i == form.modifier, false);
    SetShown(kCycleArea, form.cycleShown);
    // The function type and its page; a code no offered page shows selects no type.
    const int item = FunctionItemOf(form.page);
    Select(kFunctions, item);
    // The tab is chosen by page number while the function list uses the item index; the two must
    // not be swapped. Without a matching item the whole page area is hidden.
    if (auto* pages = Find<ui::CTabLayoutUI>(kPages)) {
        pages->SetVisible(item >= 0);
        if (item >= 0)
            pages->SelectItem(form.page, false);
    }
    // The installation check stands last so that the search runs only when the keyboard page is
    // shown.
    SetShown(kOnScreenKeyboard,
             item >= 0 && form.page == model::kPageKeyboard && OnScreenKeyboardInstalled());
}

// --- What the main window asks ------------------------------------------------------

void CKeySetControlUI::ShowCode(const KeyCode& code) {
    // Starting from the present form means that fields ShowKeyCode() leaves alone keep what the
    // controls show.
    KeyCodeForm form = Form();
    model::ShowKeyCode(form, m_entry, code, m_macroCount);
    SetShown(kHint, false);
    SetShown(kEditor, true);
    ShowForm(form);
}

KeyCode CKeySetControlUI::ReadCode() {
    KeyCodeForm form = Form();
    const KeyCode code = model::ReadKeyCode(form, m_entry);
    ShowForm(form); // clamped values show what was taken
    // Only the current half changes, so ShowDefault() can still bring back the default code.
    m_entry.current = code;
    return code;
}

void CKeySetControlUI::ResetInputs() {
    KeyCodeForm form = Form();
    model::ResetFormInputs(form);
    ShowForm(form);
}

// Expects the list to hold the new choice already: Form() then yields the new page, and ShowForm()
// brings its tab forward.
void CKeySetControlUI::OnFunctionChanged() {
    KeyCodeForm form = Form();
    model::ChooseFunctionPage(form, form.page);
    ShowForm(form);
}

void CKeySetControlUI::OnRepeatChanged() {
    KeyCodeForm form = Form();
    model::ChooseRepeat(form, form.repeat);
    ShowForm(form);
}

void CKeySetControlUI::SetModifierOption(int option) {
    KeyCodeForm form = Form();
    model::SelectModifierOption(form, option);
    ShowForm(form);
}

int CKeySetControlUI::GetModifierOption() const {
    for (int i = 0; i < kModifierOptions; ++i) {
        auto* option = Find<ui::COptionUI>(ModifierOptionName(i).toLatin1().constData());
        if (option && option->IsSelected())
            return i;
    }
    return -1;
}

// A refused key leaves the controls and m_keyRow as they were; an accepted one reaches m_keyRow
// through ShowForm().
bool CKeySetControlUI::TakeCapturedKey(int keyRow) {
    KeyCodeForm form = Form();
    if (form.page != model::kPageKeyboard || !model::TakeCapturedKey(form, keyRow))
        return false;
    ShowForm(form);
    return true;
}

void CKeySetControlUI::EnableButtons(bool enabled) {
    for (const char* name : kButtons)
        if (ui::CControlUI* button = Child(QString::fromLatin1(name)))
            button->SetEnabled(enabled);
}

// One button can answer for all, because EnableButtons() sets them alike.
bool CKeySetControlUI::ButtonsEnabled() const {
    ui::CControlUI* save = Child(QString::fromLatin1(kButtons[0]));
    return save && save->IsEnabled();
}

} // namespace kx::panels
