// Automatic profiles in the main window: a private X desktop (Xvfb, openbox)
// with two real X clients; focusing one switches the emulated keyboard and
// mouse to its rule's profiles, a window without a rule brings the hand-chosen
// profiles back, and a hand switch holds until the focus changes.
#include "main_wnd_fixture.h"

#include "app/auto_profiles.h"
#include "app/rules_wnd.h"
#include "app/set_wnd.h"
#include "device/model/mouse/corvanta_mouse_device.h"
#include "device/protocol/mouse_defs.h"
#include "panels/device_profile_ui.h"
#include "platform/app_paths.h"
#include "profile/json_helpers.h"
#include "support/user_input.h"
#include "support/x_desktop.h"
#include "ui/list_ui.h"

#include <fstream>

namespace kx::test {
namespace {

using emu::DeviceModel;
namespace fs = std::filesystem;

// Plays a user moving between three X clients while a mouse and a keyboard are emulated, and
// compares where each device ends up with the rules in force. Set-up gives both devices three
// profiles and writes a brightness equal to the index into the second and third, so On can check
// loaded profile, combo and device memory from one number per device. The first fixture sets rules
// directly; the second inherits it and makes the same rules by clicking through the rules window,
// then reads them back from disk. Focus changes act later, so tests wait for a state before
// checking it.
constexpr std::size_t kKeyboardBrightness = 2; // in the keyboard's profile record

class AutoProfilesTest : public MainWndTest {
protected:
    // Message boxes are answered with 1 at once and their ids kept in m_told, so a test can check
    // that something was or was not said without a box holding it up. The file chooser answers
    // with an empty name until a test installs its own.
    AutoProfilesTest() {
        m_wnd->SetDialogs([this](const QString& id, MsgButtons) { return m_told.push_back(id), 1; },
                          [](bool) { return QString(); });
    }
    void SetUp() override {
        // Skipping in SetUp also keeps the test body from running, so no test meets an empty
        // desktop.
        if (!m_desktop.Why().empty())
            GTEST_SKIP() << m_desktop.Why();
        // The environment must name the private display before SetRules runs, because that helper
        // insists on the X11 focus watch.
        setenv("DISPLAY", m_desktop.Display().c_str(), 1);
        unsetenv("WAYLAND_DISPLAY");
        setenv("XDG_SESSION_TYPE", "x11", 1);
        m_mouse = Emulate(DeviceModel::Mouse);
        ASSERT_TRUE(WaitUntil([this] { return Mouse() && m_wnd->ConnectedDevices().size() == 1; }))
            << m_wnd->ConnectedDevices().size() << " mouse " << (Mouse() != nullptr);
        m_kb = Emulate(DeviceModel::Keyboard);
        // Both queues must be empty before profiles are added, or commands from connecting could
        // still be under way when a test begins to count writes.
        ASSERT_TRUE(WaitUntil([this] {
            return EntryShown() && Keyboard()->KeySlotCount() > 0 &&
                   m_wnd->ConnectedDevices().size() == 2 && !Keyboard()->CommandsPending() &&
                   !Mouse()->CommandsPending();
        }));
        // Each device: profile1 as it came, profile2 and profile3 with their own brightness.
        for (model::CCorvantaUSBDevice* device : Devices()) {
            panels::CDeviceProfileUI* panel = m_wnd->ProfilePanelOf(device);
            ASSERT_EQ(panel->AddProfile(), ProfileResult::Ok);
            ASSERT_EQ(panel->AddProfile(), ProfileResult::Ok);
            // Index 1 is profile2 and index 2 is profile3. Each gets its index as light level, so
            // On(1, 2) expects a 1 in the keyboard's record and a 2 in the mouse's.
            for (int i : {1, 2}) {
                Json::Value doc = json::ParseJsonFile(panel->GetProfileFilePath(i));
                doc["Device"][0]["LightInfo"]["Light"] = i;
                ASSERT_TRUE(json::WriteJsonFile(panel->GetProfileFilePath(i), doc));
            }
        }
        m_racer = m_desktop.Start("racer", "racer", "Racer");
        m_painter = m_desktop.Start("painter", "painter", "Painter");
        m_notes = m_desktop.Start("notes", "notes", "Notes");
        ASSERT_TRUE(m_racer.window && m_painter.window && m_notes.window);
        // The tests click at real positions, so the window has to be visible, sized and through
        // its pending events before the first click.
        m_wnd->ShowWindow(true);
        m_wnd->GetHWND()->resize(1000, 640);
        QCoreApplication::processEvents();
    }

    // Looked up anew on each call, so no pointer is kept across an unplug. It is null while the
    // mouse page has no entry, which the wait in SetUp relies on.
    model::CCorvantaUSBDevice* Mouse() const {
        panels::CDeviceOptionUI* e = m_wnd->Entry(m_wnd->EntryOfPage(kPageMouse));
        return e ? e->GetDevice() : nullptr;
    }
    // Keyboard first, mouse second: On indexes its own arrays in this order.
    std::vector<model::CCorvantaUSBDevice*> Devices() const { return {Keyboard(), Mouse()}; }
    panels::CDeviceProfileUI* Panel(model::CCorvantaUSBDevice* device) const {
        return m_wnd->ProfilePanelOf(device);
    }
    // The profile file's name without folder and extension, which is what GetProfileName is
    // compared with.
    std::string Uuid(model::CCorvantaUSBDevice* device, int profile) const {
        return Panel(device)->GetProfileFilePath(profile).stem().string();
    }
    // Both devices have a combo of this name, so the search starts at the device. The result is
    // null if nothing fits, and callers use it unchecked.
    ui::CComboUI* Combo(model::CCorvantaUSBDevice* device) const {
        return dynamic_cast<ui::CComboUI*>(m_wnd->GetPaintManager().FindSubControlByName(
            device, QStringLiteral("device_profile_combo")));
    }
    // Reads the emulated device's own memory rather than the program's idea of it, so a profile
    // that was loaded but not written shows up as a difference.
    int RecordBrightness(const EmulatedDevice& d, std::size_t at) const {
        return d.core->Area(emu::MemoryArea::Profile)[at];
    }
    // Both devices on these profiles: loaded, shown in the combo, in the device's record.
    ::testing::AssertionResult On(int keyboard, int mouse) {
        // The name alone is not enough: it tells which profile is loaded, while the empty queues
        // tell that the writes for it are done.
        const bool arrived = WaitUntil([&] {
            return Keyboard()->GetProfileName() == Uuid(Keyboard(), keyboard) &&
                   Mouse()->GetProfileName() == Uuid(Mouse(), mouse) &&
                   !Keyboard()->CommandsPending() && !Mouse()->CommandsPending();
        });
        if (!arrived)
            return ::testing::AssertionFailure() << "keyboard on " << Keyboard()->GetProfileName()
                                                 << ", mouse on " << Mouse()->GetProfileName();
        EXPECT_TRUE(Keyboard()->WaitForCommands() && Mouse()->WaitForCommands());
        const int brightness[] = {RecordBrightness(m_kb, kKeyboardBrightness),
                                  RecordBrightness(m_mouse, proto::mouse::rec::kBrightness)};
        const int wanted[] = {keyboard, mouse};
        for (int i = 0; i < 2; ++i) {
            const int profile = wanted[i];
            if (Combo(Devices()[i])->GetCurSel() != profile)
                return ::testing::AssertionFailure() << "combo " << i << " shows another";
            // Profile 0 keeps whatever brightness it came with, so there is no number to compare.
            // On(1, 0) therefore checks the keyboard's record against 1 and judges the mouse by
            // name and combo.
            if (profile > 0 && brightness[i] != profile)
                return ::testing::AssertionFailure()
                       << "record " << i << " has brightness " << brightness[i];
        }
        return ::testing::AssertionSuccess();
    }
    // Does not wait for the main window to react; callers follow it with On, WaitUntil or a fixed
    // wait.
    void Focus(const XClient& client) { m_desktop.Activate(client.window); }
    // Meant for a list with rules in it, since it expects a running watch afterwards. A failed
    // assertion here leaves only this helper, not the calling test.
    void SetRules(std::vector<ProfileRule> rules) {
        ASSERT_NE(m_wnd->AutomaticProfiles(), nullptr);
        ASSERT_TRUE(m_wnd->AutomaticProfiles()->SetRules(std::move(rules)));
        ASSERT_STREQ(m_wnd->AutomaticProfiles()->WatchName(), "x11 focus");
    }
    // Counts just the requests at offset 0, so a record sent in three pieces still counts as one
    // write.
    static long ProfileWrites(const EmulatedDevice& d) {
        const auto requests = d.log->Requests();
        return std::count_if(requests.begin(), requests.end(), [](const auto& f) {
            return f[proto::kOffCommand] == proto::kCmdWriteProfileData &&
                   f[proto::kOffOffsetLow] == 0 && f[proto::kOffOffsetHigh] == 0;
        });
    }

    // Declared before the clients, so it is destroyed after them.
    XDesktop m_desktop{fs::path(KX_TEST_BIN_DIR) / "x_client"};
    EmulatedDevice m_kb, m_mouse;
    XClient m_racer, m_painter, m_notes;
    std::vector<QString> m_told;
};

// A rule's position is the number ActiveRuleOf gives back: 0 and 1 belong to the racer, 2 to the
// painter. The painter's rule goes by window class, the others by program.
const std::vector<ProfileRule> kRules = {
    {"racer", RuleMatch::Program, "keyboard", 0, "profile2"},
    {"racer", RuleMatch::Program, "mouse", 0, "PROFILE3"}, // names ignore letter case
    {"Painter", RuleMatch::WindowClass, "keyboard", 0, "profile3"},
    {"notes", RuleMatch::Program, "keyboard", 0, "gone"}, // no such profile: skipped
};

TEST_F(AutoProfilesTest, FocusSwitchesTheDevicesAndNoRuleBringsTheChosenProfilesBack) {
    Focus(m_notes);
    SetRules(kRules);
    ASSERT_TRUE(On(0, 0));
    // Cleared only once both devices have settled, so the counts below cover the racer's switch
    // and nothing from set-up.
    m_kb.log->Clear();
    m_mouse.log->Clear();

    Focus(m_racer);
    EXPECT_TRUE(On(1, 2));
    EXPECT_EQ(ProfileWrites(m_kb), 1) << "one switch for one focus change";
    EXPECT_EQ(ProfileWrites(m_mouse), 1);
    EXPECT_EQ(m_wnd->ActiveRuleOf(Keyboard()), 0);
    EXPECT_EQ(m_wnd->ActiveRuleOf(Mouse()), 1);

    Focus(m_painter);
    EXPECT_TRUE(On(2, 0)) << "the mouse has no rule for the painter";
    // -1 means that no rule holds for the device.
    EXPECT_EQ(m_wnd->ActiveRuleOf(Mouse()), -1);

    Focus(m_notes);
    EXPECT_TRUE(On(0, 0)) << "a rule whose profile is gone is skipped";
    EXPECT_EQ(m_wnd->ActiveRuleOf(Keyboard()), -1);
    // A rule naming a missing profile is passed over silently, without a message box.
    EXPECT_TRUE(m_told.empty());
}

// A device away while the program in use changed follows the rules once it is back.
TEST_F(AutoProfilesTest, ADeviceConnectingAfterAFocusChangeFollowsTheRules) {
    Focus(m_notes);
    SetRules(kRules);
    Focus(m_racer);
    ASSERT_TRUE(On(1, 2));
    m_mouse.device->Unplug();
    // The mouse must really be gone before the focus moves on, or it would see the change itself.
    ASSERT_TRUE(WaitUntil([this] { return m_wnd->ConnectedDevices().size() == 1; }));
    Focus(m_painter);
    // On cannot be used here, because it reads through Mouse(), which has no device while
    // unplugged.
    ASSERT_TRUE(WaitUntil([this] {
        return Keyboard()->GetProfileName() == Uuid(Keyboard(), 2) &&
               !Keyboard()->CommandsPending();
    }));
    ASSERT_TRUE(m_mouse.device->Replug());
    // The mouse left on index 2 under the racer's rule. Coming back with the painter in front it
    // must go to 0, not stay where it was.
    EXPECT_TRUE(On(2, 0)) << "no rule for the mouse: back to the profile chosen by hand";
    Focus(m_racer);
    EXPECT_TRUE(On(1, 2));
}

TEST_F(AutoProfilesTest, AHandSwitchHoldsUntilTheFocusChanges) {
    Focus(m_notes);
    SetRules(kRules);
    Focus(m_painter);
    ASSERT_TRUE(On(2, 0));
    // The combo can be clicked only on the keyboard's own page, so its entry is selected first.
    if (!Entry()->IsEntrySelected()) {
        ASSERT_TRUE(ClickLikeAUser(Entry())) << "the keyboard's entry in the selector";
    }
    ASSERT_TRUE(WaitUntil([this] { return Entry()->IsEntrySelected(); }));

    // The painter's rule wants index 2; choosing 1 makes the hand switch and the rule disagree, so
    // the outcome shows which one won.
    ASSERT_TRUE(ChooseLikeAUser(Combo(Keyboard()), 1));
    ASSERT_TRUE(On(1, 0));
    // The rule still holds for the painter, but the user's choice stands.
    m_wnd->AutomaticProfiles()->Reload();
    // A fixed wait, since the point is that nothing happens: On would succeed at once, before a
    // wrong switch had time to arrive.
    QTest::qWait(600);
    EXPECT_TRUE(On(1, 0));
    EXPECT_EQ(m_wnd->ActiveRuleOf(Keyboard()), -1);

    Focus(m_racer);
    ASSERT_TRUE(On(1, 2));
    Focus(m_painter);
    EXPECT_TRUE(On(2, 0)) << "after a focus change the rules hold again";
    Focus(m_notes);
    // At the start the notes window meant index 0. Now it means 1, so the hand switch also
    // replaced the profile that is returned to when no rule holds.
    EXPECT_TRUE(On(1, 0)) << "back to the profile the user chose last";
}

TEST_F(AutoProfilesTest, AKeyboardRefusingTheSwitchIsToldAndKeepsItsRecord) {
    Focus(m_notes);
    SetRules(kRules);
    ASSERT_TRUE(On(0, 0));
    const int before = RecordBrightness(m_kb, kKeyboardBrightness);
    // From here on the emulated keyboard answers profile writes with an error status, while the
    // mouse works as before.
    m_kb.firmware->SetStatusFault(proto::kCmdWriteProfileData, 0xFF);
    Focus(m_racer);
    // On would fail here, as the keyboard is not expected to arrive. The wait ends when the mouse
    // has switched, both queues are empty and a message has been recorded.
    ASSERT_TRUE(WaitUntil([this] {
        return Mouse()->GetProfileName() == Uuid(Mouse(), 2) && !Mouse()->CommandsPending() &&
               !Keyboard()->CommandsPending() && !m_told.empty();
    })) << "told "
        << m_told.size();
    EXPECT_EQ(RecordBrightness(m_kb, kKeyboardBrightness), before);
    EXPECT_EQ(RecordBrightness(m_mouse, proto::mouse::rec::kBrightness), 2)
        << "the mouse took its profile";
}

TEST_F(AutoProfilesTest, NoRuleNoWatch) {
    SetRules(kRules);
    // Goes to the object directly because the helper of the same name demands a running watch, and
    // an empty list is to stop it.
    ASSERT_TRUE(m_wnd->AutomaticProfiles()->SetRules({}));
    EXPECT_EQ(m_wnd->AutomaticProfiles()->WatchName(), nullptr);
    Focus(m_racer);
    // Time for a switch that must not come: with the rules still set, the racer would have led to
    // On(1, 2).
    QTest::qWait(600);
    EXPECT_TRUE(On(0, 0));
}

class RulesWindowTest : public AutoProfilesTest {
protected:
    // Needs an open rules window, so OpenFromThePage or an equivalent must have run first.
    ui::CControlUI* InRules(const char* name) const {
        return m_wnd->RulesWindow()->GetPaintManager().FindControl(QString::fromLatin1(name));
    }
    ui::CComboUI* RulesCombo(const char* name) const {
        return dynamic_cast<ui::CComboUI*>(InRules(name));
    }
    ui::CListUI* RulesList(const char* name) const {
        return dynamic_cast<ui::CListUI*>(InRules(name));
    }
    // Pending events are run after the click, so that whatever it opens is there for the next
    // lookup.
    void ClickPage(const char* name) {
        ui::CControlUI* c =
            m_wnd->GetPaintManager().FindSubControlByName(Keyboard(), QString::fromLatin1(name));
        ASSERT_TRUE(ClickLikeAUser(c)) << name;
        QCoreApplication::processEvents();
    }
    void ClickRules(const char* name) {
        ASSERT_TRUE(ClickLikeAUser(InRules(name))) << name;
        QCoreApplication::processEvents();
    }
    // The row of the list with this text, turned into view with the wheel and clicked.
    ::testing::AssertionResult PickRow(ui::CListUI* list, const std::function<bool(QString)>& is) {
        ui::CControlUI* row = nullptr;
        for (int i = 0; i < list->GetCount() && !row; ++i)
            if (is(list->GetItemAt(i)->GetText()))
                row = list->GetItemAt(i);
        if (!row)
            return ::testing::AssertionFailure() << "no such row";
        const QPoint centre = list->rect().center();
        // One wheel notch per turn and at most as many turns as rows, so a row that can never be
        // reached ends the loop and is left for the final click to report.
        for (int turns = 0; turns < list->GetCount() && !WhyUnreachable(row).empty(); ++turns) {
            // The row's top is taken in the list's coordinates. With the centre at 100, a row at
            // 300 lies below, so the wheel turns by -120, one notch down; a row at -40 gives +120.
            const bool down = row->mapTo(list, QPoint(0, 0)).y() > centre.y();
            QWheelEvent wheel(QPointF(centre), QPointF(list->mapToGlobal(centre)), QPoint(),
                              QPoint(0, down ? -120 : 120), Qt::NoButton, Qt::NoModifier,
                              Qt::NoScrollPhase, false);
            QApplication::sendEvent(list, &wheel);
            QCoreApplication::processEvents();
        }
        QCoreApplication::processEvents();
        return ClickLikeAUser(row);
    }
    void OpenFromThePage() {
        Focus(m_notes);
        if (!Entry()->IsEntrySelected()) {
            ASSERT_TRUE(ClickLikeAUser(Entry()));
        }
        ASSERT_TRUE(WaitUntil([this] { return Entry()->IsEntrySelected(); }));
        ClickPage("profile_fun_spread_btn");
        ClickPage("device_link_btn");
        // Waits for rows as well as for the window, because tests pick from the program list
        // straight away. The window is tested first, as the list lookup reads through it.
        ASSERT_TRUE(WaitUntil([this] {
            return m_wnd->RulesWindow() && RulesList("rules_program_list") &&
                   RulesList("rules_program_list")->GetCount() > 0 &&
                   m_wnd->RulesWindow()->GetHWND()->isVisible();
        }));
    }
    // Read from disk on each call, so it shows what was saved and not what the window holds.
    std::vector<ProfileRule> Stored() const { return ReadProfileRules(ProfileRulesPath()).rules; }
};

TEST_F(RulesWindowTest, LinkToProgramAddsARuleFromTheRunningProgramsThatTakesHold) {
    // The racer has a desktop entry: its name and icon show; the painter has none.
    const fs::path icon = paths::ProgramFolder() / "skin" / "power" / "power.png";
    fs::create_directories(fs::path(m_data.Path()) / "applications");
    // Written before the window opens, so it is there when the list is filled. The Exec line wraps
    // the program in env, a variable and an argument, and the row must still be matched to racer.
    std::ofstream(fs::path(m_data.Path()) / "applications" / "racer.desktop")
        << "[Desktop Entry]\nType=Application\nName=Racer Deluxe\nExec=env GAME=1 racer --fast\n"
        << "Icon=" << icon.string() << "\n";
    OpenFromThePage();
    ui::CListUI* programs = RulesList("rules_program_list");
    auto rowOf = [programs](const QString& text) -> ui::CControlUI* {
        for (int i = 0; i < programs->GetCount(); ++i)
            if (programs->GetItemAt(i)->GetText() == text)
                return programs->GetItemAt(i);
        return nullptr;
    };
    ASSERT_NE(rowOf("Racer Deluxe (racer)"), nullptr);
    EXPECT_TRUE(rowOf("Racer Deluxe (racer)")->GetBkImage().contains(QString::fromStdString(icon)));
    ASSERT_NE(rowOf("painter"), nullptr);
    EXPECT_TRUE(rowOf("painter")->GetBkImage().contains("program.svg"));
    EXPECT_EQ(RulesCombo("rules_device_combo")->GetCurSel(), 0) << "the page's device";
    EXPECT_EQ(RulesCombo("rules_profile_combo")->GetText(), "profile1") << "the page's profile";
    ASSERT_TRUE(PickRow(RulesList("rules_program_list"),
                        [](const QString& t) { return t == "Racer Deluxe (racer)"; }));
    // The field takes the program's name, not the row's display text, since the name is what a
    // rule is matched by.
    EXPECT_EQ(InRules("rules_program_edit")->GetText(), "racer");
    ASSERT_TRUE(ChooseLikeAUser(RulesCombo("rules_profile_combo"), 1));
    ClickRules("rules_save_btn");
    const std::vector<ProfileRule> one = {{"racer", RuleMatch::Program, "keyboard", 0, "profile2"}};
    EXPECT_EQ(Stored(), one);
    ASSERT_EQ(RulesList("rules_list")->GetCount(), 1);

    Focus(m_racer);
    // The saved rule works without any reload by the test. It names the keyboard only, so the
    // mouse stays on 0.
    EXPECT_TRUE(On(1, 0));
    ASSERT_TRUE(WaitUntil([this] {
        return RulesList("rules_list")->GetItemAt(0)->GetText().startsWith(QStringLiteral("▶"));
    })) << "the window shows which rule holds";
}

TEST_F(RulesWindowTest, RulesAreOrderedEditedAndDeletedInTheList) {
    OpenFromThePage();
    // A window class typed in, for the mouse.
    ASSERT_TRUE(TypeLikeAUser(InRules("rules_program_edit"), "Painter", false));
    ClickRules("rules_class_check");
    // The device is chosen before the profile, because changing the device puts the profile combo
    // back, as the check for profile1 further down shows.
    ASSERT_TRUE(ChooseLikeAUser(RulesCombo("rules_device_combo"), 1));
    ASSERT_TRUE(ChooseLikeAUser(RulesCombo("rules_profile_combo"), 2));
    ClickRules("rules_save_btn");
    // A program chosen as a file.
    m_wnd->SetDialogs([](const QString&, MsgButtons) { return 1; },
                      [](bool) { return QStringLiteral("/opt/games/racer"); });
    ClickRules("rules_file_btn");
    EXPECT_EQ(InRules("rules_program_edit")->GetText(), "/opt/games/racer");
    ASSERT_TRUE(ChooseLikeAUser(RulesCombo("rules_device_combo"), 0));
    EXPECT_EQ(RulesCombo("rules_profile_combo")->GetText(), "profile1");
    ClickRules("rules_save_btn");
    const ProfileRule painter{"Painter", RuleMatch::WindowClass, "mouse", 0, "profile3"};
    // Expected as a program rule, although the rule saved just before it was for a window class.
    const ProfileRule racer{"/opt/games/racer", RuleMatch::Program, "keyboard", 0, "profile1"};
    ASSERT_EQ(Stored(), (std::vector<ProfileRule>{painter, racer}));

    ASSERT_TRUE(PickRow(RulesList("rules_list"),
                        [](const QString& t) { return t.contains("/opt/games/racer"); }));
    ClickRules("rules_up_btn");
    EXPECT_EQ(Stored(), (std::vector<ProfileRule>{racer, painter}));
    // No new pick in between: the selection has to travel with the moved rule for this to bring it
    // back down.
    ClickRules("rules_down_btn");
    EXPECT_EQ(Stored(), (std::vector<ProfileRule>{painter, racer}));

    // Edit: the rule comes back into the fields and is saved in its place.
    ASSERT_TRUE(
        PickRow(RulesList("rules_list"), [](const QString& t) { return t.contains("Painter"); }));
    ClickRules("rules_edit_btn");
    EXPECT_EQ(InRules("rules_program_edit")->GetText(), "Painter");
    ASSERT_TRUE(ChooseLikeAUser(RulesCombo("rules_profile_combo"), 1));
    ClickRules("rules_save_btn");
    ProfileRule edited = painter;
    edited.profile = "profile2";
    EXPECT_EQ(Stored(), (std::vector<ProfileRule>{edited, racer}));

    ASSERT_TRUE(PickRow(RulesList("rules_list"),
                        [](const QString& t) { return t.contains("/opt/games/racer"); }));
    ClickRules("rules_delete_btn");
    EXPECT_EQ(Stored(), (std::vector<ProfileRule>{edited}));
    EXPECT_EQ(RulesList("rules_list")->GetCount(), 1);
}

TEST_F(RulesWindowTest, TheSettingsWindowLeadsToTheRules) {
    // Stays in place if the timer never finds the window, so the check at the end fails with this
    // text.
    std::string unreachable = "the settings window never opened";
    QTimer poll;
    // Opening the settings holds up the click that does it until they close again, so the next
    // step has to come from a timer.
    QObject::connect(&poll, &QTimer::timeout, [&] {
        CSetWnd* set = m_wnd->SettingsWindow();
        if (!set || !set->GetHWND() || !set->GetHWND()->isVisible())
            return;
        // Stopped before the click, as events handled during it could otherwise run this handler a
        // second time.
        poll.stop();
        ui::CControlUI* button = set->GetPaintManager().FindControl("set_rules_btn");
        unreachable = WhyUnreachable(button);
        // If the button cannot be clicked, the settings are closed here; otherwise the test would
        // hang in their loop.
        if (unreachable.empty())
            EXPECT_TRUE(ClickLikeAUser(button));
        else
            set->Close(0);
    });
    poll.start(10);
    ASSERT_TRUE(ClickLikeAUser(m_wnd->GetPaintManager().FindControl("setbtn")));
    poll.stop();
    EXPECT_EQ(unreachable, "");
    EXPECT_EQ(m_wnd->SettingsWindow(), nullptr);
    ASSERT_TRUE(WaitUntil(
        [this] { return m_wnd->RulesWindow() && m_wnd->RulesWindow()->GetHWND()->isVisible(); }));
}

TEST_F(RulesWindowTest, AGoneProfileAndARefusedSaveAreSaid) {
    SetRules({{"racer", RuleMatch::Program, "keyboard", 0, "gone"}});
    OpenFromThePage();
    const QString missing =
        m_wnd->RulesWindow()->GetPaintManager().GetText("rules_profile_missing_text");
    EXPECT_TRUE(RulesList("rules_list")->GetItemAt(0)->GetText().endsWith(missing));
    // The rules file's place is taken: the rule is not kept, and the window says so.
    fs::remove(ProfileRulesPath());
    // A folder with something in it now stands at the file's path, so the save fails even for
    // root, which a permission change would not ensure.
    fs::create_directories(ProfileRulesPath() / "in the way");
    ASSERT_TRUE(TypeLikeAUser(InRules("rules_program_edit"), "painter", false));
    ClickRules("rules_save_btn");
    EXPECT_EQ(InRules("rules_status_label")->GetText(),
              m_wnd->RulesWindow()->GetPaintManager().GetText("rules_write_failed_text"));
    // Still the one rule from the start: a rule that could not be written is not kept in memory
    // either.
    EXPECT_EQ(m_wnd->AutomaticProfiles()->Rules().size(), 1u);
}

} // namespace
} // namespace kx::test
