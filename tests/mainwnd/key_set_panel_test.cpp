// The keyboard's key assignment panel in the main window: a clicked key shows
// its code, every change reaches the assignment list, the profile and the key
// picture at once, and the write button sends the macros and then the key map
// to the emulated keyboard. The window is shown at a user's size and the
// tab, keys, lists, edits and buttons are pressed through real mouse and key
// events; the keys captured for an assignment come through the input hook.
#include "main_wnd_fixture.h"

#include "app/hook_dispatch.h"
#include "app/msg_wnd.h"
#include "device/model/base/device_key_button.h"
#include "model/base/macro_library_files.h"
#include "panels/key_set_control_ui.h"
#include "support/user_input.h"

#include <QThread>

#include <cstdlib>
#include <fstream>

namespace kx::test {
namespace {

using emu::DeviceModel;
using model::test::StoredMacro;
using model::test::WriteMacroLibrary;

// Positions index the assignment list and the slot and LED maps, and they also make up the control
// names: position 64 is the control key_64. They are neither input codes nor HID usages; the A key
// is position 64 here, input code 30 in Press and usage 0x04 in a key code.
constexpr int kA = 64; // key positions of the picture
constexpr int kS = 65;
constexpr int kFn = 110;

class KeySetPanelTest : public MainWndTest {
protected:
    void SetUp() override {
        m_kb = Emulate(DeviceModel::Keyboard);
        ASSERT_TRUE(WaitUntil([this] { return KeyboardLive(); }));
        // The library the macro editor would have left; it tells the page so.
        WriteMacroLibrary(Keyboard()->DataFolder(), {Macro(0x04), Macro(0x05), Macro(0x06)});
        Keyboard()->OnMacroListChanged();
        m_panel = m_wnd->KeySetPanelOf(Keyboard());
        ASSERT_NE(m_panel, nullptr) << "the keyboard page has no key assignment panel";
        m_wnd->ShowWindow(true);
        m_wnd->GetHWND()->resize(1000, 640);
        ASSERT_TRUE(WaitUntil([this] { return m_wnd->GetHWND()->isVisible(); }));
        QCoreApplication::processEvents();
        Click("key_Op_tab");
        ASSERT_EQ(Keyboard()->GetFunctionTab(), 2);
    }
    static StoredMacro Macro(int usage) {
        return {{{10, usage, "down", "20"}, {10, usage, "up", "0"}}};
    }
    template <class T = ui::CControlUI> T* Control(const std::string& name) const {
        return dynamic_cast<T*>(m_wnd->GetPaintManager().FindSubControlByName(
            Keyboard(), QString::fromStdString(name)));
    }
    // What a user does: a click, a choice from a drop list, text typed (and
    // Enter) into an edit that then loses the focus.
    void Click(const std::string& name) {
        ASSERT_TRUE(ClickLikeAUser(Control(name))) << name;
        Settle();
    }
    void ClickKey(int position) {
        ASSERT_TRUE(ClickLikeAUser(Key(position))) << "key " << position;
        Settle();
    }
    void PickFunction(int page) {
        auto* combo = Control<ui::CComboUI>("keyset_function_combo");
        int item = -1;
        for (int i = 0; i < combo->GetCount(); ++i) {
            if (combo->GetItemAt(i)->GetUserData() == QString::number(page))
                item = i;
        }
        Pick("keyset_function_combo", item);
    }
    void Pick(const std::string& combo, int item) {
        ASSERT_TRUE(ChooseLikeAUser(Control<ui::CComboUI>(combo), item)) << combo;
        Settle();
    }
    void Focus(const std::string& edit) {
        Click(edit);
        ASSERT_TRUE(Control(edit)->isAncestorOf(QApplication::focusWidget())) << edit;
    }
    // The focus leaves the edit (as when the user goes to another window).
    void Unfocus(const std::string& edit) {
        ASSERT_TRUE(Control(edit)->isAncestorOf(QApplication::focusWidget())) << edit;
        QApplication::focusWidget()->clearFocus();
        Settle();
    }
    void Type(const std::string& edit, const QString& text) {
        ASSERT_TRUE(TypeLikeAUser(Control(edit), text)) << edit;
        Unfocus(edit);
    }
    // A key pressed while the key edit has the focus (Linux input code).
    void Press(int evdev) {
        CDeviceHook& hook = m_wnd->InputHook().Hook();
        ASSERT_EQ(hook.Mode(), hookmode::kKeyCapture);
        emit hook.KeyMessage(HookMessage::KeySingleKey, evdev, true, 0);
        emit hook.KeyMessage(HookMessage::KeySingleKey, evdev, false, 0);
        Settle();
    }
    KeyCode Assigned(int position) const {
        return Keyboard()->Assignments()[std::size_t(position)].current;
    }
    KeyCode Saved(int position) const {
        CKeyboardProfiledata saved;
        saved.LoadDevice(Keyboard()->Profile().GetProfilePath());
        return saved.ReadKeyList()[std::size_t(position)].current;
    }
    KeyCode OnDevice(int position) const {
        const std::vector<std::uint8_t> map = m_kb.core->Area(emu::MemoryArea::KeyMap);
        const std::size_t at = 3 * std::size_t(Keyboard()->Maps().slotOf[std::size_t(position)]);
        return {map[at], map[at + 1], map[at + 2]};
    }
    model::CDeviceKeyButtonUI* Key(int position) const { return Keyboard()->KeyButton(position); }
    QString Text(const char* id) const { return m_wnd->GetPaintManager().GetText(id); }

    EmulatedDevice m_kb;
    panels::CKeySetControlUI* m_panel = nullptr;
};

// The mark moves with the click: a key being edited has its unset mark shown, and clicking S takes
// it from A again. The editor stays hidden until the first key is clicked.
TEST_F(KeySetPanelTest, AClickedKeyShowsItsCodeAndIsMarked) {
    EXPECT_FALSE(m_panel->IsEditorShown());
    EXPECT_FALSE(Key(kFn)->IsEnabled()) << "Fn has no assignment on this tab";
    // The keyboard offers neither DPI functions nor gun keys.
    auto* functions = Control<ui::CComboUI>("keyset_function_combo");
    // User data is the function's page number as text; pages 4 and 10 must be hidden and every
    // other item visible.
    for (int i = 0; i < functions->GetCount(); ++i) {
        const QString page = functions->GetItemAt(i)->GetUserData();
        EXPECT_EQ(functions->GetItemAt(i)->IsVisible(), page != "4" && page != "10")
            << page.toStdString();
    }

    ClickKey(kA);
    ASSERT_TRUE(m_panel->IsEditorShown());
    EXPECT_EQ(m_panel->ShownPage(), model::kPageDefault);
    EXPECT_TRUE(Key(kA)->IsBeingEdited());
    EXPECT_FALSE(Key(kA)->IsKeyUnsetHidden());
    // The tooltip joins the key's own name, the Key_Set text and the name of what is assigned.
    // With the default code both names are A.
    EXPECT_EQ(Key(kA)->GetToolTip(),
              Text("keyboard_key_A") + Text("Key_Set") + Text("keyboard_key_A"));

    ClickKey(kS);
    EXPECT_FALSE(Key(kA)->IsBeingEdited());
    EXPECT_TRUE(Key(kA)->IsKeyUnsetHidden());
    EXPECT_TRUE(Key(kS)->IsBeingEdited());
}

// A keyboard key (captured with a right-hand modifier), a media key and a
// macro in turn; each is written and lands in the keyboard's key map.
TEST_F(KeySetPanelTest, KeyMediaKeyAndMacroReachTheKeyboard) {
    ClickKey(kA);
    PickFunction(model::kPageKeyboard);
    Focus("keyset_keyboard_text_edit");
    Press(97); // right Ctrl
    Press(48); // B
    Unfocus("keyset_keyboard_text_edit");
    EXPECT_FALSE(m_wnd->InputHook().Hook().Installed()) << "the capture ends with the focus";
    const KeyCode ctrlB{0x20, 0x10, 0x05};
    EXPECT_EQ(Assigned(kA), ctrlB);
    EXPECT_EQ(Saved(kA), ctrlB) << "every change reaches the profile at once";
    EXPECT_EQ(Control("keyset_keyboard_text_edit")->GetText(), Text("keyboard_key_B"));
    EXPECT_TRUE(Control<ui::COptionUI>("key_ComBox_check_1")->IsSelected());
    EXPECT_FALSE(Key(kA)->IsKeySetHidden());
    EXPECT_EQ(Key(kA)->GetToolTip(), Text("keyboard_key_A") + Text("Key_Set") +
                                         Text("keyboard_key_RCtrl") + " + " +
                                         Text("keyboard_key_B"));
    EXPECT_TRUE(m_panel->ButtonsEnabled());
    Click("key_butt_prosave");
    EXPECT_EQ(OnDevice(kA), ctrlB);
    EXPECT_FALSE(Key(kA)->IsBeingEdited()) << "the marks come from the list after a write";

    ClickKey(kA);
    PickFunction(model::kPageMedia);
    Pick("keyset_media_combo", 6); // volume up
    const KeyCode volumeUp{0x30, 0xE9, 0x00};
    EXPECT_EQ(Assigned(kA), volumeUp);
    Click("key_butt_prosave");
    EXPECT_EQ(OnDevice(kA), volumeUp);

    // Macro 2 on S as well as on A: both carry its compact number 0.
    ClickKey(kS);
    PickFunction(model::kPageMacro);
    Pick("keyset_macro_combo", 2);
    Pick("keyset_macro_over_combo", 1);
    ClickKey(kA);
    PickFunction(model::kPageMacro);
    Pick("keyset_macro_combo", 2);
    Pick("keyset_macro_over_combo", 0);
    EXPECT_EQ(Assigned(kA), (KeyCode{0x70, 2, 0}));
    EXPECT_EQ(Key(kA)->GetToolTip(), Text("keyboard_key_A") + Text("Key_Set") + "macro_3");
    m_kb.log->Clear();
    Click("key_butt_prosave");
    EXPECT_EQ(OnDevice(kS), (KeyCode{0x70, 0, 1}));
    EXPECT_EQ(OnDevice(kA), (KeyCode{0x70, 0, 0}));
    const std::vector<std::uint8_t> macros = m_kb.core->Area(emu::MemoryArea::Macro);
    ASSERT_GE(macros.size(), 6u);
    EXPECT_EQ(macros[4], 1) << "one macro in the image";
    // The macros went out before the key map that calls them.
    int macroAt = -1, keyMapAt = -1, i = 0;
    for (const proto::Frame& f : m_kb.log->Requests()) {
        if (f[proto::kOffCommand] == proto::kCmdWriteMacroData && macroAt < 0)
            macroAt = i;
        if (f[proto::kOffCommand] == proto::kCmdWriteKeyMap)
            keyMapAt = i;
        ++i;
    }
    ASSERT_GE(macroAt, 0);
    EXPECT_LT(macroAt, keyMapAt);
}

// "Save to Device" is done only when the keyboard took the key map: refused or
// unanswered, the buttons stay for another try and the user is told.
TEST_F(KeySetPanelTest, ASaveTheKeyboardDidNotTakeCanBeMadeAgain) {
    m_wnd->ShowWindow(true);
    ClickKey(kA);
    PickFunction(model::kPageMedia);
    Pick("keyset_media_combo", 6); // volume up
    const KeyCode volumeUp{0x30, 0xE9, 0x00};
    const KeyCode before = OnDevice(kA);
    ASSERT_NE(before, volumeUp);
    const struct {
        const char* name;
        std::optional<std::uint8_t> status; // none: silent
    } faults[] = {{"refused", 0xFF}, {"silent", std::nullopt}};
    for (const auto& f : faults) {
        if (f.status)
            m_kb.firmware->SetStatusFault(proto::kCmdWriteKeyMap, *f.status);
        else
            m_kb.firmware->SetSilent(proto::kCmdWriteKeyMap);
        ASSERT_TRUE(ClickLikeAUser(Control("key_butt_prosave"))) << f.name;
        Settle();
        EXPECT_EQ(OnDevice(kA), before) << f.name;
        EXPECT_TRUE(m_panel->ButtonsEnabled()) << f.name << ": nothing was written";
        ASSERT_NE(m_wnd->OpenNotice(), nullptr) << f.name << ": the failure is told";
        m_wnd->OpenNotice()->Close(0);
        ASSERT_TRUE(WaitUntil([this] { return m_wnd->OpenNotice() == nullptr; }));
        m_kb.firmware->ClearFaults();
    }
    ASSERT_TRUE(ClickLikeAUser(Control("key_butt_prosave")));
    Settle();
    EXPECT_EQ(OnDevice(kA), volumeUp);
    EXPECT_FALSE(m_panel->ButtonsEnabled());
    EXPECT_EQ(m_wnd->OpenNotice(), nullptr);
}

TEST_F(KeySetPanelTest, EditsClampCancelRestoresAndDefaultWrites) {
    ClickKey(kA);
    PickFunction(model::kPageFire);
    Type("keyset_mousefire_interval_edit", "5");
    Type("keyset_mousefire_num_edit", "300");
    EXPECT_EQ(Control("keyset_mousefire_interval_edit")->GetText(), "10");
    EXPECT_EQ(Control("keyset_mousefire_num_edit")->GetText(), "255");
    EXPECT_EQ(Assigned(kA), (KeyCode{0x14, 10, 255}));

    // Typed but not taken: cancel shows the stored code again.
    Control("keyset_mousefire_interval_edit")->SetText("77");
    Click("key_butt_keycancel");
    EXPECT_EQ(m_panel->ShownPage(), model::kPageFire);
    EXPECT_EQ(Control("keyset_mousefire_interval_edit")->GetText(), "10");
    EXPECT_FALSE(m_panel->ButtonsEnabled());

    Click("key_butt_keydefalut");
    EXPECT_EQ(m_panel->ShownPage(), model::kPageDefault);
    EXPECT_EQ(Assigned(kA), Keyboard()->Assignments()[kA].defaultCode);
    EXPECT_EQ(OnDevice(kA), (KeyCode{0x20, 0x00, 0x04}));
    EXPECT_TRUE(Key(kA)->IsKeySetHidden());
}

TEST_F(KeySetPanelTest, AModifierOptionAloneAndKeysTheCaptureSkips) {
    ClickKey(kA);
    PickFunction(model::kPageKeyboard);
    EXPECT_EQ(m_panel->GetModifierOption(), -1) << "page 6 starts empty";
    Focus("keyset_keyboard_text_edit");
    Press(30); // A
    EXPECT_EQ(Assigned(kA), (KeyCode{0x20, 0x00, 0x04}));
    Press(113); // the mute key is no key of this page
    EXPECT_EQ(Assigned(kA), (KeyCode{0x20, 0x00, 0x04}));
    Unfocus("keyset_keyboard_text_edit");
    ASSERT_FALSE(Control<ui::COptionUI>("key_ComBox_check_2")->IsSelected());
    Click("key_ComBox_check_2");
    EXPECT_EQ(Assigned(kA), (KeyCode{0x20, 0x02, 0x04}));
}

// The library shrinks from three macros to one while A still uses index 2, which no longer exists.
// The key must fall back to its default in the list and in the profile file, and the open editor
// must follow.
TEST_F(KeySetPanelTest, MacroListChangesRefillThePanelAndResetKeys) {
    ClickKey(kA);
    PickFunction(model::kPageMacro);
    Pick("keyset_macro_combo", 2);
    ASSERT_EQ(Assigned(kA), (KeyCode{0x70, 2, 0}));
    WriteMacroLibrary(Keyboard()->DataFolder(), {Macro(0x04)});
    Keyboard()->OnMacroListChanged();
    // The combo has one item for each macro and no extra entry, so its item index is the library
    // index.
    EXPECT_EQ(Control<ui::CComboUI>("keyset_macro_combo")->GetCount(), 1);
    EXPECT_EQ(Assigned(kA), Keyboard()->Assignments()[kA].defaultCode);
    EXPECT_EQ(Saved(kA), Keyboard()->Assignments()[kA].defaultCode);
    EXPECT_EQ(m_panel->ShownPage(), model::kPageDefault) << "the edited key shows its reset";
    EXPECT_TRUE(Key(kA)->IsKeySetHidden());
}

TEST_F(KeySetPanelTest, ProfileSwitchHidesThePanel) {
    ClickKey(kA);
    PickFunction(model::kPageFire);
    // Type ends with killfocus, so 99 is a value the panel took and not just loose text. After the
    // switch the edit is back at its starting value of 50.
    Type("keyset_mousefire_interval_edit", "99");
    ASSERT_TRUE(m_panel->IsEditorShown());
    m_wnd->SwitchProfile(Keyboard(), m_wnd->ProfilePanelOf(Keyboard()));
    Settle();
    EXPECT_FALSE(m_panel->IsEditorShown());
    EXPECT_EQ(Control("keyset_mousefire_interval_edit")->GetText(), "50") << "inputs start over";
    EXPECT_FALSE(Key(kA)->IsBeingEdited());
}

// The on-screen keyboard button is offered on the key page where one is
// installed, and a running one is not started again.
TEST_F(KeySetPanelTest, OnScreenKeyboard) {
    const std::string oldPath = std::getenv("PATH") ? std::getenv("PATH") : "";
    TempDir bin;
    setenv("PATH", bin.Path().c_str(), 1);
    ClickKey(kA);
    PickFunction(model::kPageKeyboard);
    EXPECT_FALSE(Control("key_fictitious_keyboard")->IsVisible()) << "none installed";

    const std::filesystem::path marker = bin / "started";
    const std::filesystem::path program = bin / "onboard";
    {
        std::ofstream script(program);
        script << "#!/bin/sh\necho x >> '" << marker.string() << "'\n/bin/sleep 5\n";
    }
    std::filesystem::permissions(program, std::filesystem::perms::owner_all);
    PickFunction(model::kPageMedia);
    EXPECT_FALSE(Control("key_fictitious_keyboard")->IsVisible()) << "only on the key page";
    PickFunction(model::kPageKeyboard);
    EXPECT_TRUE(Control("key_fictitious_keyboard")->IsVisible());
    Click("key_fictitious_keyboard");
    ASSERT_TRUE(WaitUntil([&] { return std::filesystem::exists(marker); }));
    Click("key_fictitious_keyboard");
    QThread::msleep(300);
    std::ifstream lines(marker);
    std::string line;
    int starts = 0;
    while (std::getline(lines, line))
        ++starts;
    EXPECT_EQ(starts, 1);
    setenv("PATH", oldPath.c_str(), 1);
}

} // namespace
} // namespace kx::test
