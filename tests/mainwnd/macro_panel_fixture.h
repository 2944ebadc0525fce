// The keyboard page's macro editor in the main window, with the emulated
// keyboard connected, the questions answered and the file dialogs picking
// what the test says. The window is shown at a user's size; the tab, buttons
// and macro names are clicked through real mouse events.
#pragma once

#include "main_wnd_fixture.h"

#include "app/msg_wnd.h"
#include "macro/macro_library.h"
#include "panels/macro_control_ui.h"
#include "profile/json_helpers.h"
#include "support/user_input.h"

#include <deque>
#include <fstream>
#include <sstream>

namespace kx::test {

class MacroPanelTest : public MainWndTest {
protected:
    void SetUp() override {
        m_kb = Emulate(emu::DeviceModel::Keyboard);
        ASSERT_TRUE(WaitUntil([this] { return KeyboardLive(); }));
        m_wnd->ShowWindow(true);
        m_wnd->GetHWND()->resize(1000, 640);
        ASSERT_TRUE(WaitUntil([this] { return m_wnd->GetHWND()->isVisible(); }));
        QCoreApplication::processEvents();
        Click("macro_Op_tab");
        ASSERT_EQ(Keyboard()->GetFunctionTab(), 3);
        m_panel = m_wnd->MacroPanelOf(Keyboard());
        ASSERT_NE(m_panel, nullptr) << "the keyboard page has no macro editor";
        m_wnd->SetDialogs(
            [this](const QString& id, MsgButtons) {
                m_asked.push_back(id.toStdString());
                if (m_answers.empty())
                    return 1;
                const int a = m_answers.front();
                m_answers.pop_front();
                return a;
            },
            [this](bool) { return QString::fromStdString(m_pick.string()); });
    }

    ui::CControlUI* Control(const std::string& name) const {
        return m_wnd->GetPaintManager().FindSubControlByName(Keyboard(),
                                                             QString::fromStdString(name));
    }
    void Notify(const std::string& name, const char* type, intptr_t lParam = 0) {
        ui::CControlUI* c = Control(name);
        ASSERT_NE(c, nullptr) << name;
        m_wnd->GetPaintManager().SendNotify(c, QString::fromLatin1(type), 0, lParam);
    }
    // A click where the user clicks, at the control's centre.
    void Click(const std::string& name) {
        ASSERT_TRUE(ClickLikeAUser(Control(name))) << name;
        QCoreApplication::processEvents();
    }
    // Text typed into an edit (without Enter).
    void Type(const std::string& edit, const QString& text) {
        ASSERT_TRUE(TypeLikeAUser(Control(edit), text, false)) << edit;
        QCoreApplication::processEvents();
    }
    ui::CListUI* Names() const { return dynamic_cast<ui::CListUI*>(Control("macro_name_list")); }
    ui::CListUI* Actions() const {
        return dynamic_cast<ui::CListUI*>(Control("macro_action_list"));
    }
    void AddMacros(int count) {
        for (int i = 0; i < count; ++i)
            Click("macro_btn_name_add");
        m_asked.clear();
    }
    // As the user picks a macro in the name list.
    void PickMacro(int index) {
        ASSERT_TRUE(ClickLikeAUser(Names()->GetItemAt(index))) << "macro " << index;
        QCoreApplication::processEvents();
        ASSERT_EQ(Names()->GetCurSel(), index);
    }
    void PickRow(int row) { m_panel->SelectAction(row); }
    // The row's right-click menu, and an item chosen in it.
    void RowMenu(int row, const char* item) {
        ui::CControlUI* r = Actions()->GetItemAt(row);
        ASSERT_NE(r, nullptr);
        m_wnd->GetPaintManager().SendNotify(r, QStringLiteral("menu"), 0, row);
        ASSERT_NE(m_panel->RowMenu(), nullptr);
        ASSERT_TRUE(m_panel->RowMenu()->ChooseItem(QString::fromLatin1(item))) << item;
        QCoreApplication::processEvents(); // the item's command runs once the menu has gone
    }
    ui::CControlUI* DelayBox(int row) const {
        auto* r = dynamic_cast<ui::CContainerUI*>(Actions()->GetItemAt(row));
        return r ? r->FindSubControl(QStringLiteral("macro_delay")) : nullptr;
    }

    std::filesystem::path Folder() const { return Keyboard()->DataFolder(); }
    // Loads a fresh library from the folder on each call, so tests see what reached the disk and
    // not what the panel holds in memory.
    MacroLibrary Library() const {
        MacroLibrary lib(Folder());
        lib.Load();
        return lib;
    }
    // The saved events of macro `index`, as "Type/Button/Action/Delay".
    std::vector<std::string> Saved(int index) const {
        std::vector<std::string> out;
        const Json::Value root = json::ParseJsonFile(Library().MacroFile(index));
        // A press of A with a delay of 5 reads as "10/4/down/5".
        for (const Json::Value& e : json::Member(root, "Events"))
            out.push_back(std::to_string(e["Type"].asInt()) + "/" +
                          std::to_string(e["Button"].asInt()) + "/" + e["Action"].asString() + "/" +
                          e["Delay"].asString());
        return out;
    }
    // A newly added macro has a name in the library but no event file until something saves it.
    bool HasFile(int index) const { return std::filesystem::exists(Library().MacroFile(index)); }
    // The rows as shown: name key and direction, or "-" for a row past the limit.
    std::vector<std::string> Shown() const {
        std::vector<std::string> out;
        for (int i = 0; i < m_panel->ActionCount(); ++i) {
            const std::optional<MacroEvent> e = m_panel->ActionAt(i);
            auto* row = dynamic_cast<ui::CContainerUI*>(Actions()->GetItemAt(i));
            // A cursor move takes its second part from the row's distance text, as in
            // "mouse_move_to_left_text:255", because its direction is already in the name key.
            if (!e || !row || row->GetCount() < 3) {
                out.push_back("-");
                continue;
            }
            out.push_back(row->GetItemAt(0)->GetTextRaw().toStdString() +
                          (IsCursorMove(*e) ? ":" + row->GetItemAt(1)->GetTextRaw().toStdString()
                                            : (e->down ? ":down" : ":up")));
        }
        return out;
    }
    static void WriteFile(const std::filesystem::path& path, const std::string& text) {
        // The temporary stream closes at the end of the statement, so the text is on disk before
        // the caller goes on.
        std::ofstream(path, std::ios::binary) << text;
    }
    static std::string ReadFile(const std::filesystem::path& path) {
        // A file that cannot be opened reads as an empty string.
        std::ifstream in(path, std::ios::binary);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }
    // A macro file of `count` key presses of A, each with a delay of 5.
    static std::string MacroText(int count) {
        std::string events;
        for (int i = 0; i < count; ++i)
            events +=
                std::string(i ? "," : "") + R"({"Type":10,"Button":4,"Action":"down","Delay":"5"})";
        return R"({"Events":[)" + events + R"(],"Guid":"x","MacroName":"x","Version":64})";
    }

    EmulatedDevice m_kb;
    // Belongs to the window; the fixture only borrows it.
    panels::CMacroControlUI* m_panel = nullptr;
    std::vector<std::string> m_asked;
    std::deque<int> m_answers;
    // Serves as the source of an import and as the target of an export.
    std::filesystem::path m_pick;
};

} // namespace kx::test
