/*
 * Runs the macro panel: it keeps a list of macro names in step with the macro library and a list
 * of actions in step with the recorder's rows. Those rows are the working copy; an edit changes
 * them and the list row at the same index, and SaveMacroEvents hands them to the library. A typed
 * delay lives only in its edit box until TakeDelays moves it into the row, so code that shifts or
 * saves rows calls that first. The macro on show is remembered by guid, apart from the selection
 * in the name list. SetMacroFolder has to come before anything that needs the library.
 */
#include "panels/macro_control_ui.h"

#include "panels/redio_macro_button_ui.h"
#include "ui/kx_ui.h"

#include <algorithm>

namespace kx::panels {
namespace {

constexpr int kNameRowHeight = 30;
constexpr int kActionRowHeight = 30;
constexpr int kDelayEditHeight = 25;
constexpr int kScrollDelayMs = 50;
constexpr quint32 kDelayBackground = 0xFF444444;
constexpr const char* kRowName = "macro_action";
// MakeRow gives the delay box this name, and ShowDelays, DelaysEdited and TakeDelays find it again
// by the same name.
constexpr const char* kDelayEdit = "macro_delay";
constexpr const char* kMenuLayout = "XML\\Menus\\macro_action_menu.xml";
constexpr const char* kScopeLabel = "macro_record_scope_label";
// Enabled only while a macro is shown.
constexpr const char* kMacroTools[] = {"macro_action_layout", "mouse_move_layout",
                                       "macro_btn_export", "macro_btn_name_sub",
                                       "macro_btn_name_edit"};

QString Text(const std::string& s) {
    return QString::fromStdString(s);
}

// The text form of an event that each filled action row carries as its user data; it has to be
// renewed when the event's delay changes.
QString StyledJson(const MacroEvent& e) {
    return QString::fromStdString(MacroEventToJson(e).toStyledString());
}

// Name key and mouse flag are derived from the event, so a loaded macro needs to supply events
// alone.
MacroActionRow RowOf(const MacroEvent& e) {
    const MacroRowLook look = MacroRowLookOf(e);
    return {e, look.nameKey, look.mouse};
}

// The leading digits of a delay box; none reads 0, above the limit the limit.
int DelayOf(const QString& text, bool* clamped) {
    long long value = 0;
    for (QChar c : text) {
        if (!c.isDigit())
            break;
        // Capping at one above the limit in every round keeps a very long number from overflowing,
        // yet still lets it be told apart from the limit itself. "120ms" reads as 120, while a
        // leading space ends the loop at once and gives 0.
        value = std::min<long long>(value * 10 + c.digitValue(), kMaxMacroDelay + 1LL);
    }
    *clamped = value > kMaxMacroDelay;
    return static_cast<int>(std::min<long long>(value, kMaxMacroDelay));
}

} // namespace

CMacroControlUI::CMacroControlUI() = default;

// An open row menu goes down together with the panel.
CMacroControlUI::~CMacroControlUI() {
    if (m_menu)
        m_menu->DestroyMenu();
}

QString CMacroControlUI::GetClass() const {
    return QString::fromLatin1(model::kMacroPanelInterface);
}

void* CMacroControlUI::GetInterface(const QString& name) {
    if (name == QLatin1String(model::kMacroPanelInterface))
        return this;
    return CHorizontalLayoutUI::GetInterface(name);
}

// The timer OnRecorded starts is stopped at its first tick, so it leads to one scroll and not a
// repeated one. The event still goes on to the base class.
void CMacroControlUI::DoEvent(ui::TEventUI& event) {
    if (event.Type == ui::UiEvent::Timer && event.wParam == kMacroScrollTimer) {
        if (ui::CPaintManagerUI* pm = GetManager())
            pm->KillTimer(this, kMacroScrollTimer);
        ScrollToEnd();
    }
    CHorizontalLayoutUI::DoEvent(event);
}

// Looks a control up inside this panel once and remembers it. The guarded pointer turns null when
// the control is destroyed, so the next call searches again. The result is null when there is no
// manager or no such control, and callers have to test for it.
ui::CControlUI* CMacroControlUI::Child(const char* name) const {
    QPointer<ui::CControlUI>& cached = m_controls[QString::fromLatin1(name)];
    if (!cached && GetManager())
        cached = GetManager()->FindSubControlByName(const_cast<CMacroControlUI*>(this),
                                                    QString::fromLatin1(name));
    return cached.data();
}

ui::CListUI* CMacroControlUI::NameList() const {
    return Find<ui::CListUI>("macro_name_list");
}

ui::CListUI* CMacroControlUI::ActionList() const {
    return Find<ui::CListUI>("macro_action_list");
}

// --- The library -------------------------------------------------------------------

void CMacroControlUI::SetMacroFolder(const std::filesystem::path& folder) {
    // Replaces the library but reads nothing and leaves the lists alone; LoadMacroList has to
    // follow to fill them.
    m_library = std::make_unique<MacroLibrary>(folder);
}

// Adds the names in the order of the library's entries, so that row i of the name list is entry i.
// The other methods use one index for both. Afterwards no macro is shown.
void CMacroControlUI::LoadMacroList() {
    if (!m_library)
        return;
    m_library->Load();
    if (ui::CListUI* names = NameList())
        names->RemoveAll();
    for (const MacroEntry& e : m_library->Entries())
        AddNameRow(e.name);
    ShowNoMacro();
}

void CMacroControlUI::AddNameRow(const std::string& name) {
    ui::CListUI* names = NameList();
    if (!names)
        return;
    auto* row = new ui::CListLabelElementUI;
    row->SetFixedHeight(kNameRowHeight);
    row->SetText(Text(name));
    names->Add(row);
}

std::vector<std::string> CMacroControlUI::GetMacroNames() const {
    return m_library ? m_library->Names() : std::vector<std::string>{};
}

// A result of 0 or more proves that both the library and the name list exist and that the index is
// valid in the library. RenameMacro, DeleteMacro and ExportMacro rely on this and use the library
// without a further test.
int CMacroControlUI::GetSelectedMacro() const {
    const ui::CListUI* names = NameList();
    const int sel = names ? names->GetCurSel() : -1;
    return m_library && sel >= 0 && sel < m_library->Count() ? sel : -1;
}

// A guid still finds its macro after a deletion has moved the indexes: with entry 0 gone, entry 1
// becomes 0. An empty guid stands for no macro and must not match an entry.
int CMacroControlUI::IndexOfGuid(const std::string& guid) const {
    if (!m_library || guid.empty())
        return -1;
    const auto& entries = m_library->Entries();
    for (std::size_t i = 0; i < entries.size(); ++i)
        if (entries[i].guid == guid)
            return static_cast<int>(i);
    return -1;
}

int CMacroControlUI::GetShownMacro() const {
    return IndexOfGuid(m_shownGuid);
}

// The library goes first, and on failure neither the list nor name is changed. The new entry is
// the last one, so its row is appended and Count() - 1 selects it.
MacroResult CMacroControlUI::AddMacro(std::string* name) {
    if (!m_library)
        return MacroResult::NoSuchMacro;
    std::string added;
    const MacroResult r = m_library->Add(&added);
    if (r != MacroResult::Ok)
        return r;
    AddNameRow(added);
    if (name)
        *name = added;
    if (ui::CListUI* names = NameList())
        names->SelectItem(m_library->Count() - 1, false);
    // Saves delays still typed for the macro shown before, then shows the new one.
    OnMacroSelected();
    return r;
}

// Renames the selected macro to the text in the name box. index is -1 unless the rename succeeds,
// and name is written on success only. A missing box counts as an empty name, which the library
// then judges.
MacroResult CMacroControlUI::RenameMacro(std::string* name, int* index) {
    const int sel = GetSelectedMacro();
    if (index)
        *index = -1;
    if (sel < 0)
        return MacroResult::NoSuchMacro;
    ui::CControlUI* edit = Child("macro_edit_macroname");
    const std::string typed = edit ? edit->GetText().toStdString() : std::string();
    const MacroResult r = m_library->Rename(sel, typed);
    if (r != MacroResult::Ok)
        return r;
    if (ui::CControlUI* row = NameList()->GetItemAt(sel))
        row->SetText(Text(typed));
    if (name)
        *name = typed;
    if (index)
        *index = sel;
    return r;
}

// Returns the index the macro had, or -1 when nothing was selected or the library did not delete
// it; in that case the lists stay unchanged.
int CMacroControlUI::DeleteMacro(const std::filesystem::path& currentProfile,
                                 bool* currentChanged) {
    const int sel = GetSelectedMacro();
    if (sel < 0)
        return -1;
    if (m_library->Delete(sel, currentChanged, currentProfile) != MacroResult::Ok)
        return -1;
    ui::CListUI* names = NameList();
    names->Remove(names->GetItemAt(sel));
    // Forget the deleted macro and its rows before another is selected, so they cannot be taken
    // for the contents of the next one.
    m_shownGuid.clear();
    m_recorder.SetRows({});
    if (m_library->Count() > 0) {
        // The first macro is shown whichever one went: deleting index 2 of three leads to index 0.
        names->SelectItem(0, false);
        ShowMacro(0);
    } else {
        names->SelectItem(-1, false);
        ShowNoMacro();
        // ShowNoMacro has just put a single space in the name box; here it ends up empty.
        if (ui::CControlUI* edit = Child("macro_edit_macroname"))
            edit->SetText(QString());
    }
    return sel;
}

// Saving has to come before showing, because ShowMacro replaces the recorder's rows. With macro 0
// shown, 2 selected and a delay edited, 0 is saved and then 2 is loaded. Selecting the macro
// already shown reads it from the library again.
void CMacroControlUI::OnMacroSelected() {
    const int sel = GetSelectedMacro();
    const int shown = GetShownMacro();
    // A delay typed and left by picking another macro belongs to the one shown.
    if (shown >= 0 && shown != sel && DelaysEdited())
        SaveMacroEvents();
    if (sel < 0)
        ShowNoMacro();
    else
        ShowMacro(sel);
}

// The rows and the selection are reset before ShowRows, which builds the list from both.
void CMacroControlUI::ShowNoMacro() {
    m_shownGuid.clear();
    m_recorder.SetRows({});
    m_recorder.Select(-1);
    ShowRows();
    EnableMacroTools(false);
    if (ui::CControlUI* edit = Child("macro_edit_macroname"))
        edit->SetText(QStringLiteral(" "));
}

// Needs a library and a valid index, which the callers establish beforehand. The rows held so far
// are replaced, so anything worth keeping must have been saved already.
void CMacroControlUI::ShowMacro(int index) {
    std::vector<MacroActionRow> rows;
    for (const Json::Value& e : m_library->LoadEvents(index))
        rows.push_back(RowOf(MacroEventFromJson(e)));
    m_recorder.SetRows(std::move(rows));
    m_recorder.Select(-1);
    // From here on SaveMacroEvents writes to this macro, whatever the name list selects.
    m_shownGuid = m_library->Entries()[static_cast<std::size_t>(index)].guid;
    ShowRows();
    EnableMacroTools(true);
    if (ui::CControlUI* edit = Child("macro_edit_macroname"))
        edit->SetText(Text(m_library->Entries()[static_cast<std::size_t>(index)].name));
}

void CMacroControlUI::EnableMacroTools(bool on) {
    for (const char* name : kMacroTools)
        if (ui::CControlUI* c = Child(name))
            c->SetEnabled(on);
}

// Reads the shown macro from the library again, which drops row changes that were not saved.
void CMacroControlUI::ReloadMacro() {
    const int shown = GetShownMacro();
    if (shown >= 0)
        ShowMacro(shown);
}

// Writes to the macro shown, not to the one selected. If there are placeholders or too many rows,
// the first call only trims them and returns TooManyEvents; a second call then writes what is
// left.
MacroResult CMacroControlUI::SaveMacroEvents() {
    const int shown = GetShownMacro();
    if (shown < 0)
        return MacroResult::NoSuchMacro;
    TakeDelays();
    std::vector<MacroActionRow>& rows = m_recorder.Rows();
    // A placeholder is a row without an event, such as Insert appends once the limit is reached.
    const bool placeholders =
        std::any_of(rows.begin(), rows.end(), [](const MacroActionRow& r) { return !r.event; });
    if (placeholders || rows.size() > static_cast<std::size_t>(kMaxMacroEvents)) {
        // Rows past the limit are never written: they go, and the user saves again.
        std::erase_if(rows, [](const MacroActionRow& r) { return !r.event; });
        // Cut only after the placeholders are gone, so that they do not take up places that real
        // events could keep.
        if (rows.size() > static_cast<std::size_t>(kMaxMacroEvents))
            rows.resize(kMaxMacroEvents);
        // The selected row may have been among those removed.
        m_recorder.Select(-1);
        ShowRows();
        return MacroResult::TooManyEvents;
    }
    return m_library->SaveEvents(shown, m_recorder.Events());
}

// The library gets just the index and the target, so row changes not yet saved are not passed
// along.
MacroResult CMacroControlUI::ExportMacro(const std::filesystem::path& target) const {
    const int sel = GetSelectedMacro();
    return sel < 0 ? MacroResult::NoSuchMacro : m_library->Export(sel, target);
}

// Works like AddMacro: the imported macro is the library's last entry, gets the last row and is
// then selected and shown. The source path and name are stored on success only.
MacroResult CMacroControlUI::ImportMacro(const std::filesystem::path& source, std::string* name) {
    if (!m_library)
        return MacroResult::NoSuchMacro;
    std::string added;
    const MacroResult r = m_library->Import(source, &added);
    if (r != MacroResult::Ok)
        return r;
    m_importPath = source.string();
    AddNameRow(added);
    if (name)
        *name = added;
    NameList()->SelectItem(m_library->Count() - 1, false);
    OnMacroSelected();
    return r;
}

// --- Rows ------------------------------------------------------------------------------

int CMacroControlUI::ActionCount() const {
    return static_cast<int>(m_recorder.Rows().size());
}

// Reads the selection of the list, not that of the recorder, since the user changes the former. An
// index beyond the recorder's rows counts as none.
int CMacroControlUI::SelectedAction() const {
    const ui::CListUI* list = ActionList();
    const int sel = list ? list->GetCurSel() : -1;
    return sel < ActionCount() ? sel : -1;
}

// The list is given the index the recorder holds after Select, not the argument, so the two
// selections agree.
void CMacroControlUI::SelectAction(int row) {
    m_recorder.Select(row);
    if (ui::CListUI* list = ActionList())
        list->SelectItem(m_recorder.Selected(), false);
}

// Empty both for an index out of range and for a placeholder row.
std::optional<MacroEvent> CMacroControlUI::ActionAt(int row) const {
    if (row < 0 || row >= ActionCount())
        return std::nullopt;
    return m_recorder.Rows()[static_cast<std::size_t>(row)].event;
}

// Builds the list row for one recorder row. A placeholder gets a bare element too, so that list
// and recorder indexes still match.
ui::CControlUI* CMacroControlUI::MakeRow(const MacroActionRow& row) const {
    auto* element = new ui::CListContainerElementUI;
    element->SetManager(GetManager(), nullptr, false);
    element->SetName(QString::fromLatin1(kRowName));
    element->SetFixedHeight(kActionRowHeight);
    element->SetAttribute(QStringLiteral("menu"), QStringLiteral("true"));
    if (!row.event)
        return element; // past the limit: no children, no event
    const MacroEvent& e = *row.event;
    auto* name = new ui::CLabelUI;
    auto* direction = new ui::CLabelUI;
    auto* delay = new ui::CEditUI;
    const std::initializer_list<ui::CControlUI*> children = {name, direction, delay};
    for (ui::CControlUI* c : children)
        c->SetManager(GetManager(), element, false);
    name->SetAttribute(QStringLiteral("textpadding"), QStringLiteral("3,0,0,0"));
    name->SetAttribute(QStringLiteral("style"), row.mouse
                                                    ? QStringLiteral("macro_label_mouse_style")
                                                    : QStringLiteral("macro_label_keyboard_style"));
    name->SetText(QString::fromLatin1(row.nameKey));
    // A cursor move has no press or release to show, so the second label carries the number in
    // button instead of an up or down style.
    if (IsCursorMove(e)) {
        direction->SetAttribute(QStringLiteral("style"), QStringLiteral("macro_label_text_style"));
        direction->SetText(QString::number(e.button));
    } else {
        direction->SetAttribute(QStringLiteral("style"),
                                e.down ? QStringLiteral("macro_label_down_style")
                                       : QStringLiteral("macro_label_up_style"));
    }
    delay->SetName(QString::fromLatin1(kDelayEdit));
    delay->SetAttribute(QStringLiteral("style"), QStringLiteral("macro_label_text_style"));
    delay->SetBkColor(kDelayBackground);
    delay->SetFixedHeight(kDelayEditHeight);
    // The box limits the number of digits, not the value; TakeDelays brings the value down to the
    // limit.
    delay->SetMaxChar(6);
    delay->SetNumberOnly(true);
    delay->SetText(QString::number(e.delay));
    element->Add(name);
    element->Add(direction);
    element->Add(delay);
    element->SetUserData(StyledJson(e));
    return element;
}

// Rebuilds the whole list, which also discards text in the delay boxes. Take the delays first if
// they still count.
void CMacroControlUI::ShowRows() {
    ui::CListUI* list = ActionList();
    if (!list)
        return;
    list->RemoveAll();
    for (const MacroActionRow& row : m_recorder.Rows())
        list->Add(MakeRow(row));
    list->SelectItem(m_recorder.Selected(), false);
}

// The row must already be in the recorder at this index, because the view is built from it.
void CMacroControlUI::InsertRowView(int at) {
    if (ui::CListUI* list = ActionList())
        list->AddAt(MakeRow(m_recorder.Rows()[static_cast<std::size_t>(at)]), at);
}

// Changes the list only; the caller removes the recorder's row itself.
void CMacroControlUI::RemoveRowView(int at) {
    if (ui::CListUI* list = ActionList())
        list->Remove(list->GetItemAt(at));
}

// Building the row anew renews its name, styles, delay and user data together.
void CMacroControlUI::UpdateRowView(int at) {
    RemoveRowView(at);
    InsertRowView(at);
}

// Boxes the events' delays moved away from (a recorded gap) show them again.
void CMacroControlUI::ShowDelays() {
    ui::CListUI* list = ActionList();
    const auto& rows = m_recorder.Rows();
    // Both counts bound the loop, as the list may briefly hold fewer rows than the recorder.
    for (int i = 0; list && i < ActionCount() && i < list->GetCount(); ++i) {
        const auto& event = rows[static_cast<std::size_t>(i)].event;
        auto* row = dynamic_cast<ui::CContainerUI*>(list->GetItemAt(i));
        ui::CControlUI* box = row ? row->FindSubControl(QString::fromLatin1(kDelayEdit)) : nullptr;
        if (!event || !box || box->GetText() == QString::number(event->delay))
            continue;
        // This overwrites the box, so typed delays must have been taken before; BeginRecording
        // does that.
        box->SetText(QString::number(event->delay));
        row->SetUserData(StyledJson(*event));
    }
}

// Compares text, not numbers: an empty box or "007" for a delay of 7 counts as edited. Placeholder
// rows have no event and are passed over.
bool CMacroControlUI::DelaysEdited() const {
    ui::CListUI* list = ActionList();
    const auto& rows = m_recorder.Rows();
    for (int i = 0; list && i < ActionCount() && i < list->GetCount(); ++i) {
        const auto& event = rows[static_cast<std::size_t>(i)].event;
        auto* row = dynamic_cast<ui::CContainerUI*>(list->GetItemAt(i));
        ui::CControlUI* box = row ? row->FindSubControl(QString::fromLatin1(kDelayEdit)) : nullptr;
        if (event && box && box->GetText() != QString::number(event->delay))
            return true;
    }
    return false;
}

// Moves the delay boxes into the events, pairing list row i with recorder row i. It must therefore
// run before rows are added, removed or moved on either side.
void CMacroControlUI::TakeDelays() {
    ui::CListUI* list = ActionList();
    auto& rows = m_recorder.Rows();
    for (int i = 0; list && i < ActionCount() && i < list->GetCount(); ++i) {
        auto& event = rows[static_cast<std::size_t>(i)].event;
        auto* row = dynamic_cast<ui::CContainerUI*>(list->GetItemAt(i));
        ui::CControlUI* box = row ? row->FindSubControl(QString::fromLatin1(kDelayEdit)) : nullptr;
        if (!event || !box)
            continue;
        bool clamped = false;
        const QString text = box->GetText();
        event->delay = DelayOf(text, &clamped);
        // The box is rewritten only if the number taken differs from what it seems to say: an
        // empty box becomes "0", one above the limit shows the limit.
        if (text.isEmpty() || clamped)
            box->SetText(QString::number(event->delay));
        row->SetUserData(StyledJson(*event));
    }
}

// Puts the event behind the selected row: with row 2 selected it becomes row 3. Without a
// selection it goes behind row 0, and in an empty macro it becomes row 0.
void CMacroControlUI::Insert(const MacroEvent& inserted, const char* nameKey) {
    TakeDelays();
    auto& rows = m_recorder.Rows();
    if (ActionCount() >= kMaxMacroEvents) {
        // At the limit a row without an event is appended instead, and the selection stays.
        // SaveMacroEvents removes such rows.
        rows.push_back({std::nullopt, kRowName, false});
        InsertRowView(ActionCount() - 1);
        return;
    }
    const int selected = std::max(SelectedAction(), 0);
    const int at = rows.empty() ? 0 : selected + 1;
    MacroEvent e = inserted;
    // The fixed delay as last taken for a recording; before that, the box's.
    bool clamped = false;
    e.delay = m_recorder.FixedDelay() >= 0 ? m_recorder.FixedDelay()
                                           : DelayOf(FixedDelayText().trimmed(), &clamped);
    rows.insert(rows.begin() + at, {e, nameKey, true});
    InsertRowView(at);
    // Selecting the new row makes the next insertion follow it.
    SelectAction(at);
}

void CMacroControlUI::InsertButton(MouseButton button, bool down) {
    Insert(MacroButtonEvent(button, down), MacroButtonOf(button).nameKey);
}

// Relies on Insert selecting what it added: with row 2 selected, the press becomes row 3 and the
// release row 4. If there is room for just one more event, the release ends up as a placeholder.
void CMacroControlUI::InsertClick(MouseButton button) {
    InsertButton(button, true);
    InsertButton(button, false);
}

// Reads a box as a distance of 255 at most. A missing box gives 0; an empty one gives 0 and is
// filled with it.
int CMacroControlUI::TakeDistance(const char* editName) const {
    ui::CControlUI* edit = Child(editName);
    if (!edit)
        return 0;
    bool clamped = false;
    const int typed = DelayOf(edit->GetText().trimmed(), &clamped);
    const int distance = std::min(typed, 255);
    // A distance is one byte: the box shows what was taken.
    if (clamped || typed != distance || edit->GetText().trimmed().isEmpty())
        edit->SetText(QString::number(distance));
    return distance;
}

void CMacroControlUI::InsertMove(CursorMove move) {
    // The value of the CursorMove is the index here, so the order of the names must follow that
    // enum.
    static constexpr const char* kEdits[] = {"mouse_x_left_edit", "mouse_x_right_edit",
                                             "mouse_y_up_edit", "mouse_y_down_edit"};
    const int distance = TakeDistance(kEdits[static_cast<int>(move)]);
    Insert(MacroMoveEvent(move, distance), MacroMoveNameKey(move));
}

// Returns whether the row changed its place. Moving up from the first row, down from the last, or
// to the place it already has gives false.
bool CMacroControlUI::MoveAction(RowMove move) {
    TakeDelays();
    auto& rows = m_recorder.Rows();
    const int s = SelectedAction();
    // Rows past the limit stay where they are, and nothing moves past them.
    const auto firstEmpty =
        std::find_if(rows.begin(), rows.end(), [](const MacroActionRow& r) { return !r.event; });
    // With a placeholder at index 4 the last movable row is 3. An empty macro gives -1, which the
    // next test rejects for any selection.
    const int last = static_cast<int>(firstEmpty - rows.begin()) - 1;
    if (s < 0 || s > last)
        return false;
    int to = s;
    switch (move) {
    case RowMove::Up:
        to = s - 1;
        break;
    case RowMove::Down:
        to = s + 1;
        break;
    case RowMove::Top:
        to = 0;
        break;
    case RowMove::Bottom:
        to = last;
        break;
    }
    if (to < 0 || to > last || to == s)
        return false;
    // Copied, because erasing ends the life of the element. After the erase, inserting at the
    // target index gives the right place in both directions: moving row 1 of A B C D to 3 leaves A
    // C D, then A C D B.
    const MacroActionRow row = rows[static_cast<std::size_t>(s)];
    rows.erase(rows.begin() + s);
    rows.insert(rows.begin() + to, row);
    // Same order as in the recorder: remove at the old index, then insert at the new one, where
    // the recorder already holds the row.
    RemoveRowView(s);
    InsertRowView(to);
    SelectAction(to);
    return true;
}

void CMacroControlUI::DeleteAction() {
    TakeDelays();
    const int s = SelectedAction();
    if (s < 0)
        return;
    auto& rows = m_recorder.Rows();
    rows.erase(rows.begin() + s);
    RemoveRowView(s);
    // The row that moved up into the gap is selected. Deleting the last of 3 rows gives min(2, 1)
    // = 1, deleting the only row gives -1.
    SelectAction(std::min(s, ActionCount() - 1));
}

// Empties the working copy and the list; the stored macro keeps its events until SaveMacroEvents
// runs.
void CMacroControlUI::DeleteAllActions() {
    m_recorder.SetRows({});
    m_recorder.Select(-1);
    ShowRows();
}

// --- Recording ---------------------------------------------------------------------------

bool CMacroControlUI::FixedDelayChecked() const {
    const auto* check = Find<ui::COptionUI>("macro_check_time");
    return check && check->IsSelected();
}

QString CMacroControlUI::FixedDelayText() const {
    const ui::CControlUI* edit = Child("macro_fixed_time_edit");
    return edit ? edit->GetText() : QString();
}

// Writes only when asked to, and then puts the caret behind the text so that typing goes on at the
// end.
void CMacroControlUI::ShowFixedDelay(const FixedDelayInput& input) {
    auto* edit = Find<ui::CEditUI>("macro_fixed_time_edit");
    if (!edit || !input.rewrite)
        return;
    edit->SetText(Text(input.text));
    const int end = static_cast<int>(edit->GetText().size());
    edit->SetSel(end, end);
}

// Takes the typed delays and locks the lists and edit areas, so that the rows are not changed by
// hand while the recorder works on them. A null scopeTextId hides the scope label.
void CMacroControlUI::BeginRecording(const char* scopeTextId) {
    TakeDelays();
    // The recorder places events relative to its own selection, so it is given the one the user
    // made in the list.
    m_recorder.Select(SelectedAction());
    m_recording = true;
    for (const char* name : {"macro_name_tab", "macro_action_list"})
        if (ui::CControlUI* c = Child(name))
            c->SetMouseEnabled(false);
    for (const char* name : {"macro_tab_macroaction_edit", "macro_tab_macrodelay_edit"})
        if (ui::CControlUI* c = Child(name))
            c->SetEnabled(false);
    if (ui::CControlUI* start = Child("macro_btn_starredio"))
        start->SetVisible(false);
    if (ui::CControlUI* stop = StopButton()) {
        stop->SetVisible(true);
        if (auto* pulse = dynamic_cast<CRedioMacroButtonUI*>(stop))
            pulse->SetPulse(true);
    }
    if (ui::CControlUI* scope = Child(kScopeLabel)) {
        scope->SetText(scopeTextId ? QString::fromLatin1(scopeTextId) : QString());
        scope->SetVisible(scopeTextId != nullptr);
    }
}

// Undoes what BeginRecording did to the controls. The recorded rows stay in the recorder and are
// not saved here.
void CMacroControlUI::EndRecording() {
    m_recording = false;
    for (const char* name : {"macro_name_tab", "macro_action_list"})
        if (ui::CControlUI* c = Child(name))
            c->SetMouseEnabled(true);
    for (const char* name : {"macro_tab_macroaction_edit", "macro_tab_macrodelay_edit"})
        if (ui::CControlUI* c = Child(name))
            c->SetEnabled(true);
    if (ui::CControlUI* stop = StopButton()) {
        if (auto* pulse = dynamic_cast<CRedioMacroButtonUI*>(stop))
            pulse->SetPulse(false);
        stop->SetVisible(false);
    }
    if (ui::CControlUI* start = Child("macro_btn_starredio"))
        start->SetVisible(true);
    if (ui::CControlUI* scope = Child(kScopeLabel))
        scope->SetVisible(false);
}

// Brings the list up to date after the recorder has changed its rows; the list must not have been
// touched for that event yet.
void CMacroControlUI::OnRecorded(MacroRecorder::Outcome outcome) {
    const int count = ActionCount();
    switch (outcome) {
    case MacroRecorder::Outcome::Added: {
        const RecordPlacement where = m_recorder.Placement();
        // Finds where the new row went. An appended one is last: index 3 of 4. One placed before
        // the selection has pushed the selected row down, so with Selected() at 2 it is row 1.
        // Otherwise the new row is itself the selected one.
        const int at = where == RecordPlacement::Append   ? count - 1
                       : where == RecordPlacement::Before ? m_recorder.Selected() - 1
                                                          : m_recorder.Selected();
        InsertRowView(at);
        // A recorded gap can change the delay of a row other than the new one.
        ShowDelays();
        break;
    }
    case MacroRecorder::Outcome::Placeholder:
        InsertRowView(count - 1);
        break;
    case MacroRecorder::Outcome::Replaced:
        UpdateRowView(m_recorder.Selected());
        break;
    case MacroRecorder::Outcome::Ignored:
        // Nothing changed, so neither the selection nor the scroll timer is touched.
        return;
    }
    if (ui::CListUI* list = ActionList())
        list->SelectItem(m_recorder.Selected(), false);
    // The scrolling is left to DoEvent, which calls ScrollToEnd when this timer fires.
    if (ui::CPaintManagerUI* pm = GetManager())
        pm->SetTimer(this, kMacroScrollTimer, kScrollDelayMs);
}

void CMacroControlUI::ScrollToEnd() {
    ui::CListUI* list = ActionList();
    if (list && list->GetCount() > 0)
        list->EnsureVisible(list->GetItemAt(list->GetCount() - 1));
}

ui::CControlUI* CMacroControlUI::StopButton() const {
    return Child("macro_btn_stopredio");
}

// The parent is laid out first because the button may only just have been made visible, and its
// position would otherwise be out of date. Without the button the rectangle is empty.
QRect CMacroControlUI::StopButtonScreenRect() const {
    ui::CControlUI* stop = StopButton();
    if (!stop)
        return {};
    if (auto* parent = dynamic_cast<ui::CContainerUI*>(stop->GetParent()))
        parent->Relayout();
    return {stop->mapToGlobal(QPoint(0, 0)), stop->size()};
}

// --- Row menu ------------------------------------------------------------------------------

bool CMacroControlUI::OpenRowMenu(QPoint screen, std::function<void(const QString&)> chosen) {
    // Takes down the menu opened before, so that the panel has one row menu at a time and m_menu
    // can refer to the new one.
    if (m_menu)
        m_menu->DestroyMenu();
    auto* menu = new ui::CMenuWnd;
    m_menu = menu;
    return menu->Init(GetManager(), QString::fromLatin1(kMenuLayout), screen,
                      ui::menualign::kLeft | ui::menualign::kTop, std::move(chosen));
}

ui::CMenuWnd* CMacroControlUI::RowMenu() const {
    return m_menu.data();
}

} // namespace kx::panels
