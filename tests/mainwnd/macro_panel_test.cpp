// The macro editor in the main window: the library's flows with their
// questions and refusals, the row tools and what they save.
#include "macro_panel_fixture.h"

namespace kx::test {
namespace {

using Rows = std::vector<std::string>;

TEST_F(MacroPanelTest, AddRenameAskAndRefuseAsTheUserIsTold) {
    // One queued 0 declines the first question. Once the queue is empty the dialog stub answers 1,
    // so the later steps are accepted without queuing anything.
    m_answers = {0};
    Click("macro_btn_name_add");
    EXPECT_EQ(m_asked, Rows{"message_text_28"});
    EXPECT_EQ(Library().Count(), 0) << "declined: nothing added";
    EXPECT_FALSE(Control("macro_action_layout")->IsEnabled());

    AddMacros(3);
    EXPECT_EQ(Library().Names(), (Rows{"macro_1", "macro_2", "macro_3"}));
    EXPECT_EQ(Names()->GetCurSel(), 2) << "the new macro is selected";
    EXPECT_EQ(Control("macro_edit_macroname")->GetText(), "macro_3");
    for (const char* tool : {"macro_action_layout", "mouse_move_layout", "macro_btn_export",
                             "macro_btn_name_sub", "macro_btn_name_edit"})
        EXPECT_TRUE(Control(tool)->IsEnabled()) << tool;
    EXPECT_EQ(Keyboard()->MacroNameList(), Library().Names()) << "the device's name list follows";

    // The cases run in order on the selected macro_3. MACRO_1 clashes with macro_1 because names
    // are compared without regard to case, while Macro_3 matches only the macro's own name and
    // passes.
    const struct {
        QString typed;
        const char* refusal; // null: renamed
    } cases[] = {{"MACRO_1", "message_text_5"},
                 {"   ", "message_text_5_1"},
                 {"Macro_3", nullptr},
                 {"walk", nullptr}};
    for (const auto& c : cases) {
        m_asked.clear();
        Type("macro_edit_macroname", c.typed);
        Click("macro_btn_name_edit");
        // An accepted rename must ask nothing, so the expected list is empty rather than left
        // unchecked.
        EXPECT_EQ(m_asked, c.refusal ? Rows{c.refusal} : Rows{}) << c.typed.toStdString();
    }
    EXPECT_EQ(Library().Names(), (Rows{"macro_1", "macro_2", "walk"}));
    EXPECT_EQ(Names()->GetItemAt(2)->GetTextRaw(), "walk");
    EXPECT_EQ(Keyboard()->MacroNameList()[2], "walk");
}

TEST_F(MacroPanelTest, InsertedActionsGoAfterTheSelectionAndAreSaved) {
    AddMacros(1);
    // A cursor move into an empty list is row 0; the distance is one byte.
    Type("mouse_x_left_edit", "300");
    Click("macro_inset_moveleftkey_btn");
    // The typed 300 does not fit in one byte, so it is cut to 255 and the corrected value is put
    // back in the box.
    EXPECT_EQ(Control("mouse_x_left_edit")->GetText(), "255");
    EXPECT_EQ(Shown(), (Rows{"mouse_move_to_left_text:255"}));
    // Nothing selected in a list that has rows: after row 0.
    PickRow(-1);
    // These four inserts fill rows 1 to 4. The first proves that a missing selection counts as row
    // 0, since the distance 7 is later found right behind the first row.
    Type("mouse_y_down_edit", "7");
    Click("macro_inset_movedownkey_btn");
    Click("macro_inset_moveupkey_btn");
    Click("macro_inset_moverightkey_btn");
    Click("macro_inset_moverightkey_btn");
    ASSERT_EQ(m_panel->ActionCount(), 5);

    // A click with row 2 of 5 selected: press at 3, release at 4.
    PickRow(2);
    // One menu item adds two rows here, and the selection ends on the second, so a further insert
    // would follow the release and not split the pair.
    RowMenu(2, "left_click");
    EXPECT_EQ(m_panel->SelectedAction(), 4);
    // The selection is on row 4, yet the new row lands at 1: the menu works on the row it was
    // opened on. Every row from the old 1 on moves down by one, which takes the click from 3 and 4
    // to 4 and 5.
    RowMenu(0, "back_down");
    const Rows shown = Shown();
    EXPECT_EQ(shown[1], "mouse_key_back:down");
    EXPECT_EQ(shown[4], "mouse_key_left:down");
    EXPECT_EQ(shown[5], "mouse_key_left:up");
    const Rows saved = Saved(0);
    // Five cursor moves, two rows for the click and one for the back button.
    ASSERT_EQ(saved.size(), 8u);
    // Each takes the fixed delay the layout's box holds.
    EXPECT_EQ(saved[0], "4/255/down/50");
    // The mouse button is saved as a bit, not a running number: left is 1, right 2, back 8,
    // forward 16.
    EXPECT_EQ(saved[1], "1/8/down/50");
    // For cursor moves the action holds the direction. Type 5 with "up" is a move down the screen,
    // and type 4 with "down" is a move to the left.
    EXPECT_EQ(saved[2], "5/7/up/50");
    EXPECT_EQ(saved[4], "1/1/down/50");
    EXPECT_EQ(saved[5], "1/1/up/50");
}

TEST_F(MacroPanelTest, MovesAndDeletesAreSavedAtOnce) {
    AddMacros(1);
    for (const char* edit : {"mouse_x_left_edit", "mouse_x_right_edit"})
        Control(edit)->SetText("0");
    // Rows A..E as cursor moves of distance 1..5, in order.
    for (int i = 1; i <= 5; ++i) {
        // Selecting the row before the insertion point keeps the order: i = 1 picks nothing in the
        // empty list, i = 2 picks row 0 and fills row 1, i = 5 picks row 3 and fills row 4.
        PickRow(i - 2);
        Control("mouse_x_left_edit")->SetText(QString::number(i));
        Click("macro_inset_moveleftkey_btn");
    }
    // Reads the order back from the saved file, not from the list. The distance identifies the
    // row: "4/3/down/50" gives "3". Skipping two characters relies on the type being a single
    // digit.
    auto order = [this] {
        std::string s;
        for (const std::string& e : Saved(0))
            s += e.substr(2, e.find('/', 2) - 2);
        return s;
    };
    ASSERT_EQ(order(), "12345");
    // The cases build on each other. From 13245, sending row 1 to the bottom takes out the 3 and
    // gives 12453; sending row 3 of that to the top gives 51243. Inserting a case in the middle
    // changes all the results after it.
    const struct {
        int select;
        const char* button;
        const char* after;
    } cases[] = {
        {0, "macro_btn_up", "12345"},    {4, "macro_btn_down", "12345"},
        {1, "macro_btn_down", "13245"},  {1, "macro_btn_downbottom", "12453"},
        {3, "macro_btn_uptop", "51243"}, {2, "macro_btn_up", "52143"},
        {0, "macro_btn_delete", "2143"},
    };
    for (const auto& c : cases) {
        // With the file gone, the order read after the click can only come from a save made by
        // that click, including the first two cases where the row is already at the end.
        std::filesystem::remove(Library().MacroFile(0));
        PickRow(c.select);
        Click(c.button);
        EXPECT_EQ(order(), c.after) << c.button << " on " << c.select << " (saved even unmoved)";
    }
    // Only the first question is declined; the second click finds the queue empty and is answered
    // with 1.
    m_answers = {0};
    Click("macro_btn_deleteall");
    EXPECT_EQ(m_asked.back(), "macro_delete_all_text");
    EXPECT_EQ(order(), "2143") << "declined";
    Click("macro_btn_deleteall");
    EXPECT_EQ(m_panel->ActionCount(), 0);
    // Clearing the rows keeps the file and writes an empty event list. Without this check a
    // deleted file could pass for an empty macro.
    EXPECT_TRUE(HasFile(0));
    EXPECT_TRUE(Saved(0).empty());
}

TEST_F(MacroPanelTest, DelayBoxesAreClampedAndSavedWhenLeft) {
    AddMacros(1);
    Click("macro_inset_moveleftkey_btn");
    Click("macro_inset_moveleftkey_btn");
    // 65535 is the largest accepted delay, and the value that larger input is cut to; an empty box
    // counts as 0.
    const struct {
        QString typed;
        QString shown;
    } cases[] = {{"99999", "65535"}, {"", "0"}, {"65535", "65535"}, {"120", "120"}};
    for (const auto& c : cases) {
        DelayBox(1)->SetText(c.typed);
        // Setting the text from code moves no focus, so the focus loss that triggers the clamping
        // and the save is sent by hand.
        m_wnd->GetPaintManager().SendNotify(DelayBox(1), QStringLiteral("killfocus"));
        EXPECT_EQ(DelayBox(1)->GetText(), c.shown) << c.typed.toStdString();
        EXPECT_EQ(Saved(0)[1], "4/10/down/" + c.shown.toStdString());
    }
}

TEST_F(MacroPanelTest, ADelayLeftByPickingAnotherMacroIsSavedToItsOwn) {
    AddMacros(2);
    // AddMacros leaves the last macro selected, so the first has to be picked before rows are
    // added to it.
    PickMacro(0);
    Click("macro_inset_moveleftkey_btn");
    Click("macro_inset_moveleftkey_btn");
    DelayBox(0)->SetText("345");
    // The list's selection comes first, the box's focus loss after.
    PickMacro(1);
    // By the time the delay is saved the list already points at macro 1, so the save has to use
    // the macro the row belongs to and not the current selection.
    EXPECT_EQ(Saved(0)[0], "4/10/down/345");
    // Adding a macro creates no event file, so a file here would mean the delay had been written
    // to the wrong macro.
    EXPECT_FALSE(HasFile(1)) << "the other macro was not written";
    PickMacro(0);
    EXPECT_EQ(DelayBox(0)->GetText(), "345");
}

TEST_F(MacroPanelTest, LoadedRowsNameWhatTheTablesKnow) {
    AddMacros(1);
    // Each event tries another case: a delay given as a number, a key code without a name, a delay
    // over 65535, a modifier bit (32 is right Shift), a mouse button bit, a type without names,
    // and a vertical move.
    WriteFile(Library().MacroFile(0), R"({"Events":[
        {"Type":10,"Button":4,"Action":"down","Delay":0},
        {"Type":10,"Button":255,"Action":"up","Delay":"70000"},
        {"Type":9,"Button":32,"Action":"down","Delay":"1"},
        {"Type":1,"Button":16,"Action":"up","Delay":"2"},
        {"Type":2,"Button":1,"Action":"down","Delay":"3"},
        {"Type":5,"Button":9,"Action":"down","Delay":"4"}],"Version":64})");
    Click("macro_btn_cancel"); // reloads from the file
    // An unknown code leaves the name empty but keeps the row and its direction, so row numbers
    // still match the events in the file.
    EXPECT_EQ(Shown(), (Rows{"keyboard_key_A:down", ":up", "keyboard_key_RShift:down",
                             "mouse_key_forward:up", ":down", "mouse_move_to_up_text:9"}));
    EXPECT_EQ(DelayBox(1)->GetText(), "65535");
    Click("macro_btn_save");
    EXPECT_EQ(Saved(0)[0], "10/4/down/0") << "a number delay is written as text";
}

TEST_F(MacroPanelTest, RowsPastTheLimitAreNeitherMovedNorSaved) {
    AddMacros(1);
    // The macro is filled exactly to the limit, so a single insert is enough to go over it.
    WriteFile(Library().MacroFile(0), MacroText(kMaxMacroEvents));
    const std::string before = ReadFile(Library().MacroFile(0));
    Click("macro_btn_cancel");
    ASSERT_EQ(m_panel->ActionCount(), kMaxMacroEvents);
    PickRow(0);
    m_asked.clear();
    Click("macro_inset_moveleftkey_btn"); // row 251: a placeholder, and the save refuses
    EXPECT_EQ(m_asked, Rows{"message_text_17"});
    EXPECT_EQ(ReadFile(Library().MacroFile(0)), before) << "nothing written";
    EXPECT_EQ(m_panel->ActionCount(), kMaxMacroEvents) << "the rows past the limit went";

    m_asked.clear();
    // Called directly, the insert does not save, so the extra row stays in the list for the checks
    // below. The button click above saved at once and lost it.
    m_panel->InsertButton(MouseButton::Left, true); // past the limit: a row without an event
    ASSERT_EQ(m_panel->ActionCount(), kMaxMacroEvents + 1);
    EXPECT_EQ(Shown().back(), "-");
    PickRow(kMaxMacroEvents);
    EXPECT_FALSE(m_panel->MoveAction(panels::RowMove::Up));
    // This is the last row holding an event. The bottom for a move is the end of the real events,
    // so it has nowhere to go.
    PickRow(kMaxMacroEvents - 1);
    EXPECT_FALSE(m_panel->MoveAction(panels::RowMove::Bottom)) << "nothing moves past it";
    Click("macro_btn_save");
    EXPECT_EQ(m_asked, Rows{"message_text_17"});
    EXPECT_EQ(ReadFile(Library().MacroFile(0)), before);
    EXPECT_EQ(m_panel->ActionCount(), kMaxMacroEvents);
    m_asked.clear();
    // The refused save dropped the extra row, so the same button now succeeds without a message.
    Click("macro_btn_save");
    EXPECT_TRUE(m_asked.empty());
    EXPECT_EQ(Saved(0).size(), static_cast<size_t>(kMaxMacroEvents));
}

TEST_F(MacroPanelTest, ImportTakesMacroFilesOnlyAndExportCopiesBytes) {
    TempDir outside;
    const std::string good = R"({"Events":[{"Type":1,"Button":1,"Action":"down","Delay":"9"}]})";
    // One defect per file: cut-off JSON, an unknown type, a button beyond a byte, a negative
    // delay, events that are not a list, and one event too many.
    const struct {
        const char* name;
        std::string text;
    } hostile[] = {
        {"notjson.mac", "{\"Events\": ["},
        {"type.mac", R"({"Events":[{"Type":77,"Button":1,"Action":"down","Delay":"1"}]})"},
        {"button.mac", R"({"Events":[{"Type":10,"Button":900,"Action":"down","Delay":"1"}]})"},
        {"delay.mac", R"({"Events":[{"Type":10,"Button":4,"Action":"down","Delay":"-5"}]})"},
        {"events.mac", R"({"Events":"rm -rf"})"},
        {"long.mac", MacroText(kMaxMacroEvents + 1)},
    };
    for (const auto& h : hostile) {
        m_pick = outside / h.name;
        WriteFile(m_pick, h.text);
        m_asked.clear();
        Click("macro_btn_import");
        EXPECT_EQ(m_asked, Rows{"macro_import_invalid_text"}) << h.name;
    }
    EXPECT_FALSE(std::filesystem::exists(Folder() / "macro.config")) << "nothing written";

    m_pick = outside / "walk.mac";
    WriteFile(m_pick, good);
    Click("macro_btn_import");
    Click("macro_btn_import");
    // The file holds no name of its own, so the macro is called after the file, and the second
    // import gets a 1 appended to stay unique.
    EXPECT_EQ(Library().Names(), (Rows{"walk", "walk1"}));
    EXPECT_EQ(Shown(), Rows{"mouse_key_left:down"}) << "the imported macro is shown";
    EXPECT_EQ(Keyboard()->MacroNameList().size(), 2u);

    m_pick = outside / "out.mac";
    m_asked.clear();
    Click("macro_btn_export");
    // Equal bytes show that neither import nor export rewrote the JSON, for instance by adding a
    // version.
    EXPECT_EQ(ReadFile(m_pick), good);
    EXPECT_TRUE(m_asked.empty());
    // An export that could not be written says so.
    m_pick = std::filesystem::path(outside / "no such folder") / "out.mac";
    Click("macro_btn_export");
    EXPECT_EQ(m_asked, Rows{"macro_write_failed_text"});
    EXPECT_FALSE(std::filesystem::exists(m_pick));
}

TEST_F(MacroPanelTest, DeletingAMacroRepairsTheKeysAndSendsThemAgain) {
    AddMacros(3);
    ASSERT_FALSE(Keyboard()->GetProfileName().empty());
    std::vector<KeyListEntry> keys = Keyboard()->Assignments();
    constexpr int kA = 64, kD = 66;
    // 0x70 marks a macro key and the next byte is the macro's index from zero, so A plays macro_2
    // and D plays macro_3.
    keys[kA].current = {0x70, 1, 0};
    keys[kD].current = {0x70, 2, 0};
    Keyboard()->SetAssignments(keys);
    Keyboard()->Profile().WriteKeyList(keys);
    // macro_3 needs an event of its own, or there would be no record to look for in the keyboard's
    // memory at the end.
    PickMacro(2);
    Click("macro_inset_moveleftkey_btn");
    PickMacro(1);

    // The first question is accepted and the second declined. Both come before any change, so a
    // late refusal still leaves the library and the keys whole.
    m_answers = {1, 0};
    Click("macro_btn_name_sub");
    EXPECT_EQ(m_asked, (Rows{"message_text_4", "message_text_2"}));
    EXPECT_EQ(Library().Count(), 3) << "declined: nothing changed";
    EXPECT_EQ(Keyboard()->Assignments()[kA].current, (KeyCode{0x70, 1, 0}));

    Click("macro_btn_name_sub");
    // The keyboard's memory may only be read after the queued commands have finished.
    Settle();
    EXPECT_EQ(Library().Names(), (Rows{"macro_1", "macro_3"}));
    // A played the deleted macro and falls back to its default code. D's macro moved from index 2
    // to 1, so its assignment has to follow or it would point past the end.
    EXPECT_EQ(Keyboard()->Assignments()[kA].current, keys[kA].defaultCode);
    EXPECT_EQ(Keyboard()->Assignments()[kD].current, (KeyCode{0x70, 1, 0}));
    EXPECT_EQ(Names()->GetCurSel(), 0);
    EXPECT_EQ(Keyboard()->MacroNameList(), (Rows{"macro_1", "macro_3"}));
    // The old macro 2 (now 1) went to the keyboard again: its one event.
    const std::vector<std::uint8_t> memory = m_kb.core->Area(emu::MemoryArea::Macro);
    // Delay 50 as low and high byte, then type 4 with bit 7 set for "down" (0x84), then the
    // distance 10.
    const std::uint8_t record[] = {50, 0x00, 0x84, 0x0A};
    EXPECT_NE(std::search(memory.begin(), memory.end(), std::begin(record), std::end(record)),
              memory.end());
}

} // namespace
} // namespace kx::test
