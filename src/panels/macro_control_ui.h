// CMacroControlUI: the macro editor of a device page. The names of the
// device's macro library on one side, the shown macro's actions as rows on
// the other. The rows' events live in the recorder (which also fills them
// while a recording runs); the list shows them, and its delay boxes hold the
// user's unsaved delays until the next save. It asks nothing of the user: the
// main window shows the refusals it reports and runs the input hook.
#pragma once

#include "device/model/base/macro_panel.h"
#include "macro/macro_action_names.h"
#include "macro/macro_library.h"
#include "macro/macro_recorder.h"
#include "ui/layouts.h"

#include <QHash>
#include <QPointer>
#include <memory>

namespace kx::ui {
class CListUI;
class CMenuWnd;
} // namespace kx::ui

namespace kx::panels {

inline constexpr int kMacroScrollTimer = 4101;

enum class RowMove { Up, Down, Top, Bottom };

class CMacroControlUI : public ui::CHorizontalLayoutUI, public model::IMacroPanel {
public:
    CMacroControlUI();
    ~CMacroControlUI() override;
    QString GetClass() const override;
    void* GetInterface(const QString& name) override;
    void DoEvent(ui::TEventUI& event) override;

    // --- The library ------------------------------------------------------------
    void SetMacroFolder(const std::filesystem::path& folder) override;
    void LoadMacroList() override;
    std::vector<std::string> GetMacroNames() const;
    // Selected row of the name list; -1 when none.
    int GetSelectedMacro() const;
    // The macro whose actions are shown; -1 when none.
    int GetShownMacro() const;
    MacroResult AddMacro(std::string* name);
    // The name typed in "macro_edit_macroname" for the selected macro.
    MacroResult RenameMacro(std::string* name, int* index);
    // The selected macro goes, with the key assignments of every profile of
    // the folder renumbered; -1 when nothing was deleted.
    int DeleteMacro(const std::filesystem::path& currentProfile, bool* currentChanged);
    // The name list's selection changed: unsaved delays go to the macro they
    // belong to, then the selected macro is shown.
    void OnMacroSelected();
    // Replaces the rows with the shown macro's file (discarding edits).
    void ReloadMacro();
    // Writes the rows into the shown macro's file. Rows beyond the limit (and
    // rows added past it) are removed and reported, and nothing is written.
    MacroResult SaveMacroEvents();
    MacroResult ExportMacro(const std::filesystem::path& target) const;
    MacroResult ImportMacro(const std::filesystem::path& source, std::string* name);

    // --- Rows ---------------------------------------------------------------------
    int ActionCount() const;
    int SelectedAction() const;
    void SelectAction(int row);
    // The event of a row; none for a row added past the limit.
    std::optional<MacroEvent> ActionAt(int row) const;
    void InsertButton(MouseButton button, bool down);
    void InsertClick(MouseButton button);
    void InsertMove(CursorMove move);
    // False when the row cannot move there (nothing changes).
    bool MoveAction(RowMove move);
    void DeleteAction();
    void DeleteAllActions();
    // The delay boxes into the events; a box out of range is rewritten.
    void TakeDelays();

    // --- Recording ------------------------------------------------------------------
    MacroRecorder& Recorder() { return m_recorder; }
    bool FixedDelayChecked() const;
    QString FixedDelayText() const;
    void ShowFixedDelay(const FixedDelayInput& input);
    // Locks the panel for a recording (the rows go to the recorder first) and
    // says what the capture sees; unlocking ends it.
    void BeginRecording(const char* scopeTextId);
    void EndRecording();
    bool IsRecording() const { return m_recording; }
    // The recorder changed its rows: the list follows.
    void OnRecorded(MacroRecorder::Outcome outcome);
    ui::CControlUI* StopButton() const;
    // Where the stop button is on the screen, laid out as it is shown now.
    QRect StopButtonScreenRect() const;

    // --- Row menu ---------------------------------------------------------------------
    // One open at a time: an open one is closed first.
    bool OpenRowMenu(QPoint screen, std::function<void(const QString&)> chosen);
    ui::CMenuWnd* RowMenu() const;

    ui::CControlUI* Child(const char* name) const;

private:
    template <class T> T* Find(const char* name) const { return dynamic_cast<T*>(Child(name)); }
    ui::CListUI* NameList() const;
    ui::CListUI* ActionList() const;
    void AddNameRow(const std::string& name);
    void ShowNoMacro();
    void ShowMacro(int index);
    void EnableMacroTools(bool on);
    ui::CControlUI* MakeRow(const MacroActionRow& row) const;
    void InsertRowView(int at);
    void RemoveRowView(int at);
    void UpdateRowView(int at);
    void ShowDelays();
    void ShowRows();
    void Insert(const MacroEvent& event, const char* nameKey);
    int TakeDistance(const char* edit) const;
    void ScrollToEnd();
    int IndexOfGuid(const std::string& guid) const;
    bool DelaysEdited() const;

    std::unique_ptr<MacroLibrary> m_library;
    MacroRecorder m_recorder;
    std::string m_shownGuid; // the macro whose rows are shown
    std::string m_importPath;
    bool m_recording = false;
    QPointer<ui::CMenuWnd> m_menu;
    mutable QHash<QString, QPointer<ui::CControlUI>> m_controls;
};

} // namespace kx::panels
