// The profile panel on the keyboard page: its buttons with their questions,
// the switch to a chosen profile reaching the emulated keyboard, and the
// system settings tab writing the keyboard's record.
#include "main_wnd_fixture.h"

#include "app/msg_wnd.h"
#include "model/base/macro_library_files.h"
#include "panels/device_profile_ui.h"
#include "platform/app_paths.h"
#include "platform/desktop/session_key_repeat.h"
#include "profile/json_helpers.h"
#include "support/user_input.h"
#include "support/xvfb.h"

#include "ui/window_host.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QTimer>

#include <algorithm>

namespace kx::test {
namespace {

using emu::DeviceModel;
namespace fs = std::filesystem;

// Works the profile panel of the keyboard page as a user would and checks the list, the files and
// the emulated keyboard's memory. Live connects a keyboard, Click presses a visible control and
// lets the window settle, and Record reads back the bytes that the keyboard ended up with. Dialogs
// are answered by callbacks that note each message, so a test can tell what was asked. Choosing a
// profile takes effect a little later, which is why tests wait for the keyboard's profile name to
// change. The last group uses the real message box and drives it from a timer.
constexpr int kA = 64; // a letter key: on a slot of the emulated keyboard

class ProfileTest : public MainWndTest {
protected:
    ProfileTest() {
        m_wnd->SetDialogs(
            [this](const QString& id, MsgButtons buttons) {
                m_asked.push_back(id);
                return buttons == MsgButtons::Question ? m_answer : 1;
            },
            [this](bool) { return m_file; });
    }
    // A wired keyboard, connected and read.
    EmulatedDevice Live() {
        EmulatedDevice kb = Emulate(DeviceModel::Keyboard);
        EXPECT_TRUE(WaitUntil([this] { return KeyboardLive(); }));
        return kb;
    }
    panels::CDeviceProfileUI* Panel() const { return m_wnd->ProfilePanelOf(Keyboard()); }
    ui::CControlUI* PageControl(const char* name) const {
        return m_wnd->GetPaintManager().FindSubControlByName(Keyboard(), QString::fromLatin1(name));
    }
    ui::CComboUI* Combo() const {
        return dynamic_cast<ui::CComboUI*>(PageControl("device_profile_combo"));
    }
    // A click on a control of the page, the way the user makes one: with the
    // mouse, on a control shown, inside the window and not covered.
    void Click(const char* name) {
        ui::CControlUI* c = PageControl(name);
        ASSERT_NE(c, nullptr) << name;
        if (!m_wnd->GetHWND()->isVisible()) {
            m_wnd->ShowWindow(true);
            m_wnd->GetHWND()->resize(1000, 640);
        }
        QCoreApplication::processEvents(); // a page shown by the last click takes its size
        ASSERT_TRUE(ClickLikeAUser(c)) << name;
        Settle();
    }
    // The profile actions sit behind the "more" button.
    void OpenMenu() {
        if (!PageControl("profile_menu_layout")->IsVisible())
            Click("profile_fun_spread_btn");
    }
    static long Count(const std::vector<proto::Frame>& requests, std::uint8_t command) {
        return std::count_if(requests.begin(), requests.end(), [command](const auto& f) {
            return f[proto::kOffCommand] == command && f[proto::kOffOffsetLow] == 0 &&
                   f[proto::kOffOffsetHigh] == 0;
        });
    }
    fs::path Folder() const { return Keyboard()->DataFolder(); }
    Json::Value ProfileFile(int index) const {
        return json::ParseJsonFile(Panel()->GetProfileFilePath(index));
    }
    void EditProfile(int index, const std::function<void(Json::Value&)>& edit) {
        Json::Value doc = ProfileFile(index);
        edit(doc["Device"][0]);
        ASSERT_TRUE(json::WriteJsonFile(Panel()->GetProfileFilePath(index), doc));
    }
    std::vector<std::uint8_t> Record(const EmulatedDevice& kb) const {
        Settle();
        auto area = kb.core->Area(emu::MemoryArea::Profile);
        return {area.begin(), area.begin() + 64};
    }

    // 0 declines a question and 1 accepts it.
    int m_answer = 1;
    // Serves import and export alike; empty stands for no file chosen.
    QString m_file;
    std::vector<QString> m_asked;
};

TEST_F(ProfileTest, PageStartsOnTheListsSelectedProfileWithTheLightingTab) {
    ASSERT_NE(Panel(), nullptr);
    ASSERT_NE(Combo(), nullptr);
    // No keyboard is plugged in here: the page and its first profile are there without one.
    EXPECT_EQ(Combo()->GetCount(), 1);
    EXPECT_EQ(Combo()->GetText(), QStringLiteral("profile1"));
    EXPECT_EQ(Panel()->GetEditedName(), QStringLiteral("profile1"));
    EXPECT_TRUE(fs::exists(Folder() / "ProfileList.ini"));
    // The device knows its profile by UUID, while the list and the edit field show the readable
    // name.
    EXPECT_EQ(Keyboard()->ProfileName(), Panel()->GetCurrentProfileUUID());
    auto* lighting = dynamic_cast<ui::COptionUI*>(PageControl("deng_Op_tab"));
    ASSERT_NE(lighting, nullptr);
    EXPECT_TRUE(lighting->IsSelected());
    EXPECT_FALSE(PageControl("cursor_Op_tab")->IsVisible()) << "a keyboard has no cursor tab";
    EXPECT_TRUE(PageControl("system_Op_tab")->IsVisible());
}

TEST_F(ProfileTest, ButtonsAskFirstAndReportRefusals) {
    EmulatedDevice kb = Live();
    EXPECT_FALSE(PageControl("profile_menu_layout")->IsVisible());
    OpenMenu();
    EXPECT_TRUE(PageControl("profile_menu_layout")->IsVisible());
    m_answer = 0;
    Click("device_add_btn");
    EXPECT_EQ(m_asked, std::vector<QString>{"message_text_27"});
    EXPECT_EQ(Combo()->GetCount(), 1) << "declined: nothing changes";

    m_answer = 1;
    Click("device_add_btn");
    Click("device_copy_btn");
    // One profile from the add button and one from the copy, after the one that was there at the
    // start.
    ASSERT_EQ(Combo()->GetCount(), 3);
    EXPECT_EQ(Combo()->GetItemText(1), QStringLiteral("profile2"));
    EXPECT_EQ(Combo()->GetItemText(2), QStringLiteral("profile1 copy"));
    EXPECT_EQ(Combo()->GetCurSel(), 0) << "the new profiles wait until chosen";

    m_asked.clear();
    // Names that differ only in case count as the same, so this one clashes with profile2. A name
    // of blanks alone is refused with a different message.
    Panel()->SetEditedName(QStringLiteral("PROFILE2"));
    Click("device_profile_edit_save_btn");
    EXPECT_EQ(m_asked, std::vector<QString>{"message_text_5"});
    Panel()->SetEditedName(QStringLiteral("  "));
    Click("device_profile_edit_save_btn");
    EXPECT_EQ(m_asked.back(), QStringLiteral("message_text_5_1"));
    Panel()->SetEditedName(QStringLiteral(" Work  ")); // blanks typed around the name go
    Click("device_profile_edit_save_btn");
    EXPECT_EQ(Combo()->GetItemText(0), QStringLiteral("Work"));
    EXPECT_EQ(Panel()->GetEditedName(), QStringLiteral("Work"));
    EXPECT_EQ(json::ToString(ProfileFile(0)["profilename"]), "Work");
    // The copy is made of the selected profile and carries its new name; it goes to the end of the
    // list.
    Click("device_copy_btn");
    EXPECT_EQ(Combo()->GetItemText(3), QStringLiteral("Work copy"));

    Click("profile_fun_spread_btn");
    EXPECT_FALSE(PageControl("profile_menu_layout")->IsVisible());
    // The two resets ask the same question; their tooltips tell them apart.
    EXPECT_NE(PageControl("device_reset_btn")->GetToolTip(),
              PageControl("default_btn")->GetToolTip());
}

TEST_F(ProfileTest, ImportAndExportGoThroughTheFileDialog) {
    EmulatedDevice kb = Live();
    OpenMenu();
    const fs::path exported = m_data / "abc.json";
    m_file = QString::fromStdString(exported.string());
    Click("device_export_btn");
    ASSERT_TRUE(fs::exists(exported));
    EXPECT_EQ(json::ToString(json::ParseJsonFile(exported)["profilename"]), "profile1");

    // The new name comes from the file, abc, although the document inside still says profile1. The
    // second import finds that name taken and becomes abc(1).
    Click("device_import_btn");
    Click("device_import_btn");
    ASSERT_EQ(Combo()->GetCount(), 3);
    EXPECT_EQ(Combo()->GetItemText(1), QStringLiteral("abc"));
    EXPECT_EQ(Combo()->GetItemText(2), QStringLiteral("abc(1)"));

    // Not a profile, or no file chosen: silently nothing.
    const fs::path foreign = m_data / "foreign.json";
    // Valid JSON, but a string where a profile is an object.
    ASSERT_TRUE(json::WriteJsonFile(foreign, Json::Value("just text")));
    m_file = QString::fromStdString(foreign.string());
    m_asked.clear();
    Click("device_import_btn");
    m_file.clear();
    // With m_file empty this is a dialog closed without a choice.
    Click("device_import_btn");
    EXPECT_EQ(Combo()->GetCount(), 3);
    EXPECT_TRUE(m_asked.empty());
}

// A profile from elsewhere holding values no panel offers reaches the
// keyboard only as values the panel offers; a report rate the keyboard does
// not know leaves the one it has.
TEST_F(ProfileTest, ImportedProfileIsHeldToTheOfferedValuesBeforeItReachesTheKeyboard) {
    EmulatedDevice kb = Live();
    Json::Value doc = ProfileFile(0);
    doc["Device"][0]["SystemStages"]["PollingRate"] = 99;
    doc["Device"][0]["SystemStages"]["Sleep"] = "soon";
    doc["Device"][0]["SystemStages"]["WinFlag"] = 7;
    const fs::path file = m_data / "odd.json";
    ASSERT_TRUE(json::WriteJsonFile(file, doc));
    m_file = QString::fromStdString(file.string());
    const std::uint8_t rateBefore = Record(kb)[56];
    OpenMenu();
    Click("device_import_btn");
    ASSERT_EQ(Combo()->GetCount(), 2);
    Combo()->SelectItem(1, true);
    ASSERT_TRUE(WaitUntil([&] {
        return Keyboard()->ProfileName() == json::ToString(ProfileFile(1)["profileUUID"]);
    }));
    const std::vector<std::uint8_t> rec = Record(kb);
    EXPECT_EQ(rec[56], rateBefore) << "a rate the keyboard does not know is not sent";
    EXPECT_EQ(rec[34], 60) << "a sleep value of the wrong type reads as the first option";
    EXPECT_EQ(rec[35], 0);
    EXPECT_EQ(rec[22], 1);
}

TEST_F(ProfileTest, FullListRefusesNewProfilesWithItsMessage) {
    EmulatedDevice kb = Live();
    // Filled through the panel directly, which asks nothing. A refusal ends the test at once, so
    // the loop cannot run on without the count growing.
    while (Combo()->GetCount() < kMaxProfiles)
        ASSERT_EQ(Panel()->AddProfile(), ProfileResult::Ok);
    m_asked.clear();
    OpenMenu();
    for (const char* button : {"device_add_btn", "device_copy_btn"}) {
        Click(button);
        EXPECT_EQ(m_asked.back(), QStringLiteral("message_text_30")) << button;
    }
    EXPECT_EQ(Combo()->GetCount(), kMaxProfiles);
}

TEST_F(ProfileTest, ChosenProfileReachesTheKeyboardOnceForQuickSelections) {
    EmulatedDevice kb = Live();
    ASSERT_EQ(Panel()->AddProfile(), ProfileResult::Ok);
    ASSERT_EQ(Panel()->AddProfile(), ProfileResult::Ok);
    model::test::WriteMacroLibrary(Folder(), {{{{4, 0x04, "down", "20"}, {4, 0x04, "up", "0"}}}});
    EditProfile(2, [](Json::Value& device) {
        // Sleep is stored as an option number; the keyboard gets the matching time, and option 4
        // arrives as 0xFF 0xFF.
        device["SystemStages"]["Sleep"] = 4;
        device["LightInfo"]["Light"] = 2;
        // The key points to the macro written above; its code is looked up again below in the key
        // map.
        device["KeyList"][kA]["Assignment"] = PackKeyCode({0x70, 0, 0});
    });
    const int slot = Keyboard()->Maps().slotOf[kA];
    // Guards the lookup in the key map further down, where the slot is used as an index without
    // another check.
    ASSERT_LT(slot, Keyboard()->KeySlotCount());
    // From here the log holds only what the profile switch sends, which the counts at the end
    // depend on.
    kb.log->Clear();

    // Three choices in quick succession: one switch, to the last.
    for (int i : {1, 0, 2})
        Combo()->SelectItem(i, true);
    // The first comparison alone could hold before the switch is done, when both sides still name
    // the old profile, so the third profile is asked for by its UUID as well.
    ASSERT_TRUE(WaitUntil([&] {
        return Keyboard()->GetProfileName() == Panel()->GetCurrentProfileUUID() &&
               Panel()->GetCurrentProfileUUID() == json::ToString(ProfileFile(2)["profileUUID"]);
    }));
    const std::vector<std::uint8_t> rec = Record(kb);
    EXPECT_EQ(rec[34], 0xFF);
    EXPECT_EQ(rec[35], 0xFF) << "sleep 4 is never";
    EXPECT_EQ(rec[2], 2) << "the profile's brightness";
    const auto macro = kb.core->Area(emu::MemoryArea::Macro);
    EXPECT_EQ(std::vector<std::uint8_t>(macro.begin(), macro.begin() + 4),
              (std::vector<std::uint8_t>{0xAA, 0x55, 30, 0}));
    const auto keyMap = kb.core->Area(emu::MemoryArea::KeyMap);
    // The key map has three bytes a slot, so slot 10 would start at byte 30.
    EXPECT_EQ(keyMap[slot * 3], 0x70);
    EXPECT_EQ(keyMap[slot * 3 + 1], 0) << "the first macro in use";
    const auto requests = kb.log->Requests();
    // Counts every key map frame whatever its offset, so the number is only required to be above
    // zero.
    const auto keyWrites = std::count_if(requests.begin(), requests.end(), [](const auto& f) {
        return f[proto::kOffCommand] == proto::kCmdWriteKeyMap;
    });
    EXPECT_GT(keyWrites, 0);
    // One switch: one record written (each switch writes one), one macro download.
    EXPECT_EQ(Count(requests, proto::kCmdWriteProfileData), 1);
    EXPECT_EQ(Count(requests, proto::kCmdWriteMacroData), 1);
}

TEST_F(ProfileTest, DeletingTheSelectedProfileMovesTheKeyboardToTheNewSelection) {
    EmulatedDevice kb = Live();
    ASSERT_EQ(Panel()->AddProfile(), ProfileResult::Ok);
    // The two profiles differ in sleep so that byte 34 tells which one the keyboard holds: option
    // 0 is 60 seconds, option 3 is 1800, with a low byte of 8.
    EditProfile(0, [](Json::Value& device) { device["SystemStages"]["Sleep"] = 0; });
    EditProfile(1, [](Json::Value& device) { device["SystemStages"]["Sleep"] = 3; });
    Combo()->SelectItem(1, true);
    // Read now, because index 1 is gone once the profile is deleted.
    const std::string second = json::ToString(ProfileFile(1)["profileUUID"]);
    ASSERT_TRUE(WaitUntil([&] { return Keyboard()->GetProfileName() == second; }));
    const fs::path deleted = Folder() / (second + ".Json");

    OpenMenu();
    Click("device_sub_btn");
    EXPECT_EQ(m_asked.back(), QStringLiteral("message_text_29"));
    EXPECT_EQ(Combo()->GetCount(), 1);
    EXPECT_EQ(Combo()->GetCurSel(), 0);
    EXPECT_EQ(Keyboard()->GetProfileName(), Panel()->GetCurrentProfileUUID());
    EXPECT_EQ(Record(kb)[34], 60) << "the remaining profile's sleep reached the keyboard";
    // A save writes the profile that the device believes it has, so it would create the old file
    // again if the device had not moved on.
    Keyboard()->SaveProfile();
    EXPECT_FALSE(fs::exists(deleted)) << "no save brings the deleted profile back";
}

TEST_F(ProfileTest, ResetAndDefaultsBringTheTemplateToTheProfileAndTheKeyboard) {
    EmulatedDevice kb = Live();
    // The expected value comes from the template file itself, so the test follows a change of the
    // template.
    const int templateSleep =
        json::ParseJsonFile(Keyboard()->DefaultTemplatePath())["Device"][0]["SystemStages"]["Sleep"]
            .asInt();
    const fs::path colours = paths::UserDataRoot() / "color_option_info.config";
    OpenMenu();
    for (const char* button : {"device_reset_btn", "default_btn"}) {
        // Written anew for each button, since the profile reset removes it and the check at the
        // end of the pass needs it there first.
        ASSERT_TRUE(json::WriteJsonFile(colours, Json::Value(Json::objectValue)));
        Click("system_Op_tab");
        Click("dormancy_set_option_3");
        // Shows that the keyboard really left the template's sleep before the button is pressed;
        // 1800 is 0x0708, so the low byte is 8.
        ASSERT_EQ(Record(kb)[34], 1800 & 0xFF) << button;
        m_asked.clear();
        Click(button);
        EXPECT_EQ(m_asked, std::vector<QString>{"message_text_22"}) << button;
        EXPECT_EQ(ProfileFile(0)["Device"][0]["SystemStages"]["Sleep"].asInt(), templateSleep)
            << button;
        const std::vector<std::uint8_t> rec = Record(kb);
        // Puts the two bytes together again, low byte first: 0x08 and 0x07 give 1800.
        EXPECT_EQ(rec[34] | rec[35] << 8, model::kSleepSeconds[templateSleep]) << button;
        EXPECT_EQ(json::ToString(ProfileFile(0)["profilename"]), "profile1") << button;
        // True is expected for default_btn only.
        EXPECT_EQ(fs::exists(colours), std::string(button) == "default_btn")
            << "a profile reset also resets the colour picker; the defaults button does not";
    }
}

// A reset profile's key colours reach the keyboard as its keys show them
// (each scaled by its alpha), whatever light mode the profile has.
TEST_F(ProfileTest, ResetSendsTheTemplatesKeyColoursScaledInAnyMode) {
    EmulatedDevice kb = Live();
    // The colour of the first key in the template's first group, with its alpha.
    const Json::Value first = json::ParseJsonFile(
        Keyboard()->DefaultTemplatePath())["Device"][0]["CustomLightMode"]["LightColorInfo"][0][0];
    ASSERT_NE(Keyboard()->GetLightSettingRecord().mode, 19);
    OpenMenu();
    Click("device_reset_btn");
    ASSERT_TRUE(WaitUntil([&] { return !Keyboard()->CommandsPending(); }));
    Settle();
    const int alpha = first["Alpha"].asInt();
    // Key 0 need not be LED 0, so the map gives its place. The area holds three bytes an LED: LED
    // 5 would have its red at 15 and its green at 16.
    const std::size_t led = Keyboard()->Maps().ledOf[0];
    const std::vector<std::uint8_t> group = kb.core->Area(emu::MemoryArea::Colors, 0);
    EXPECT_EQ(group[3 * led], model::Scaled(static_cast<std::uint8_t>(first["Red"].asInt()),
                                            static_cast<std::uint8_t>(alpha)));
    EXPECT_EQ(group[3 * led + 1], model::Scaled(static_cast<std::uint8_t>(first["Green"].asInt()),
                                                static_cast<std::uint8_t>(alpha)));
}

TEST_F(ProfileTest, ButtonsActOnTheProfileJustPicked) {
    EmulatedDevice kb = Live();
    ASSERT_EQ(Panel()->AddProfile(), ProfileResult::Ok);
    // Both UUIDs are read up front, as the indexes shift once a profile is deleted.
    const std::string first = json::ToString(ProfileFile(0)["profileUUID"]);
    const std::string picked = json::ToString(ProfileFile(1)["profileUUID"]);
    Combo()->SelectItem(1, true);
    OpenMenu(); // before the switch's timer has fired
    // Has to act on the profile shown in the list, although the keyboard is still on the first one
    // at this moment.
    Click("device_sub_btn");
    EXPECT_FALSE(fs::exists(Folder() / (picked + ".Json"))) << "the profile shown was deleted";
    EXPECT_TRUE(fs::exists(Folder() / (first + ".Json")));
    // The switch that was waiting must not take the keyboard to the deleted profile.
    EXPECT_EQ(Keyboard()->ProfileName(), first);
}

TEST_F(ProfileTest, MacrosTheKeyboardDidNotTakeStopTheSwitchBeforeTheKeys) {
    EmulatedDevice kb = Live();
    ASSERT_EQ(Panel()->AddProfile(), ProfileResult::Ok);
    model::test::WriteMacroLibrary(Folder(), {{{{4, 0x04, "down", "20"}, {4, 0x04, "up", "0"}}}});
    EditProfile(1, [](Json::Value& device) {
        device["KeyList"][kA]["Assignment"] = PackKeyCode({0x70, 0, 0});
    });
    // Set only after Live, so the connection goes through undisturbed and just the macro write of
    // the coming switch fails.
    kb.firmware->SetStatusFault(proto::kCmdWriteMacroData, proto::kStatusFailed, 0);
    kb.log->Clear();
    Combo()->SelectItem(1, true);
    // The switch runs some time after the choice, so the message has to be waited for.
    ASSERT_TRUE(WaitUntil([&] { return !m_asked.empty(); }));
    EXPECT_EQ(m_asked, std::vector<QString>{"macro_download_failed_text"});
    // The keys must stay as they were, because one of them would otherwise point to a macro that
    // the keyboard did not take.
    EXPECT_EQ(Count(kb.log->Requests(), proto::kCmdWriteKeyMap), 0);
}

// The settings tab: each choice lands in the keyboard's record and the profile.
TEST_F(ProfileTest, SystemSettingsReachTheRecordAndTheProfile) {
    EmulatedDevice kb = Live();
    Click("system_Op_tab");
    EXPECT_EQ(Keyboard()->GetFunctionTab(), 4);
    Click("dormancy_set_option_4");
    Click("winlockflag_option");
    Click("polling_rate_option_3");
    std::vector<std::uint8_t> rec = Record(kb);
    // Option 4 means no sleep at all, and the record shows that as 0xFF in both bytes.
    EXPECT_EQ(rec[34], 0xFF);
    EXPECT_EQ(rec[35], 0xFF);
    EXPECT_EQ(rec[22], 1);
    EXPECT_EQ(rec[56], 3);
    // The profile keeps the option numbers, whereas the record above holds a time for the sleep
    // setting.
    const Json::Value stages = ProfileFile(0)["Device"][0]["SystemStages"];
    EXPECT_EQ(stages["Sleep"].asInt(), 4);
    EXPECT_EQ(stages["WinFlag"].asInt(), 1);
    EXPECT_EQ(stages["PollingRate"].asInt(), 3);

    // Saved only: the record is not written again.
    kb.log->Clear();
    Click("closeProgram_check");
    Click("repeat_delay_check_2");
    // Click settles before it returns, so a write caused by either choice would be in the log by
    // now.
    EXPECT_TRUE(kb.log->Requests().empty());
    EXPECT_EQ(ProfileFile(0)["Device"][0]["SystemStages"]["CloseApp"].asInt(), 1);
    EXPECT_EQ(PageControl("repeat_delay_time_label1")->GetText(),
              m_wnd->GetPaintManager().GetText("Repeat_Delay_Time") + "750ms");
}

TEST_F(ProfileTest, KeyRepeatReachesAnX11SessionAndThePanelSaysWhere) {
    EmulatedDevice kb = Live();
    Click("system_Op_tab");
    unsetenv("DISPLAY");
    Keyboard()->ShowSystemSettings();
    EXPECT_EQ(PageControl("repeat_scope_label")->GetText(),
              m_wnd->GetPaintManager().GetText("repeat_stored_only_text"))
        << "no display: the values stay in the profile";

    XvfbServer x;
    if (x.Display().empty())
        GTEST_SKIP() << "Xvfb did not start";
    setenv("DISPLAY", x.Display().c_str(), 1);
    unsetenv("WAYLAND_DISPLAY");
    unsetenv("XDG_SESSION_TYPE");
    // The session repeats as the user set it elsewhere: 660 ms, 25 a second.
    const desktop::SessionKeyRepeat session(x.Display());
    ASSERT_TRUE(session.Apply({660, 40}));
    Keyboard()->ShowSystemSettings();
    EXPECT_EQ(PageControl("repeat_scope_label")->GetText(),
              m_wnd->GetPaintManager().GetText("repeat_session_text"));
    auto* slider = dynamic_cast<ui::CSliderUI*>(PageControl("repeat_rate_slider"));
    ASSERT_NE(slider, nullptr);
    EXPECT_EQ(slider->GetValue(), desktop::PanelRepeatOf({660, 40}).rate)
        << "the slider shows the rate the keys repeat at";

    // Touching the delay keeps the rate the slider shows.
    Click("repeat_delay_check_0");
    EXPECT_EQ(session.Read(), (desktop::KeyRepeat{250, 40}));
    slider->SetValue(100);
    m_wnd->GetPaintManager().SendNotify(slider, "valuechanged");
    Click("repeat_delay_check_3");
    EXPECT_EQ(session.Read(), desktop::KeyRepeatOf(100, 3));
    EXPECT_EQ(ProfileFile(0)["Device"][0]["SystemStages"]["RepeatDelay"].asInt(), 3);
    EXPECT_EQ(ProfileFile(0)["Device"][0]["SystemStages"]["Repeat"].asInt(), 100);

    // A profile's values never reach the session; only the user's change does.
    ASSERT_TRUE(session.Apply({500, 50}));
    Keyboard()->LoadProfile();
    Keyboard()->RefreshPage();
    Keyboard()->ShowSystemSettings();
    EXPECT_EQ(session.Read(), (desktop::KeyRepeat{500, 50}));
    unsetenv("DISPLAY");
}

TEST_F(ProfileTest, ReportRateOnTheReceiverLeavesTheWiredRate) {
    EmulatedDevice kb = Live();
    Click("system_Op_tab");
    Click("polling_rate_option_2");
    EmulatedDevice receiver = Emulate(DeviceModel::KeyboardReceiver, kb.core);
    ASSERT_TRUE(WaitUntil([this] { return m_wnd->KnownDevices().ClaimedIndexes().size() == 4; }));
    model::CCorvantaKeyboardDevice* page = Keyboard();
    kb.device->Unplug();
    ASSERT_TRUE(WaitUntil([page] { return page->CommandTransport().IsWireless(); }));
    ASSERT_TRUE(WaitUntil([this] { return EntryShown(); }));
    if (!PageControl("polling_rate_option_5")->isVisible())
        Click("system_Op_tab");
    Click("polling_rate_option_5");
    const std::vector<std::uint8_t> rec = Record(kb);
    EXPECT_EQ(rec[57], 5);
    EXPECT_EQ(rec[56], 2);
    EXPECT_EQ(page->SystemSettings().pollingRate, 2);
    EXPECT_EQ(page->SystemSettings().pollingRate24G, 5);
}

TEST_F(ProfileTest, TheOnlyProfileIsRefusedBeforeAnyQuestion) {
    EmulatedDevice kb = Live();
    OpenMenu();
    const std::string only = Panel()->GetCurrentProfileUUID();
    Click("device_sub_btn");
    // Comparing the whole list shows that no question came before or after the refusal.
    EXPECT_EQ(m_asked, std::vector<QString>{"profile_last_text"});
    EXPECT_EQ(Combo()->GetCount(), 1);
    EXPECT_TRUE(fs::exists(Folder() / (only + ".Json")));
}

// The program's own message box, driven while it runs its modal loop.
class MessageBoxFlowTest : public ProfileTest {
protected:
    // Takes back the callbacks set by ProfileTest, so the program opens its own message box.
    MessageBoxFlowTest() { m_wnd->SetDialogs(nullptr, nullptr); }
    // Finds the box by its object name among the visible top-level windows and gives null when
    // none is open, so it also serves to check that the box has gone.
    static QWidget* OpenMessageBox() {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w->objectName() == QLatin1String("MsgWnd") && w->isVisible())
                return w;
        return nullptr;
    }
    // Runs `act` on the message box once it is open; a box still open 3 s
    // later is confirmed, as a user would.
    static void WhenMessageBoxOpens(std::function<void(ui::WindowImplBase&)> act) {
        auto* poll = new QTimer;
        // The 3 s are counted from this call, not from the moment the box opens.
        auto started = std::make_shared<QElapsedTimer>();
        started->start();
        // Everything is captured by value because this function has returned long before the timer
        // fires; `mutable` lets the lambda keep its own `acted` flag.
        QObject::connect(poll, &QTimer::timeout, [poll, act, started, acted = false]() mutable {
            auto* host = dynamic_cast<ui::CWindowHost*>(OpenMessageBox());
            // The box is not ready yet; the next tick tries again.
            if (!host || !host->Owner())
                return;
            if (!acted) {
                // Set before the call, so that a tick arriving while `act` runs cannot start it a
                // second time.
                acted = true;
                act(*host->Owner());
            } else if (started->elapsed() > 3000) {
                // Ends the modal loop of a box that `act` left open, so the test fails on its
                // checks and does not hang.
                ui::CPaintManagerUI& pm = host->Owner()->GetPaintManager();
                pm.SendNotify(pm.FindControl("confirm_btn"), "click");
                poll->stop();
                // Deleted later, since this code runs inside the timer's own signal.
                poll->deleteLater();
            }
        });
        poll->start(10);
    }
};

TEST_F(MessageBoxFlowTest, AMessageBoxKeepsItsOwnersScaleAndTakesIt) {
    EmulatedDevice kb = Live();
    QWidget* window = m_wnd->GetHWND();
    // 144 is one and a half times the usual 96, so a box that ignored its owner's scale would show
    // a different number.
    ui::CPaintManagerUI::SetAllDPI(m_wnd->GetPaintManager().GetResourceContext(), 144);
    // Taken after the scaling, so that it shows any change made by the box alone.
    const QSize size = window->size();
    int boxDpi = 0;
    WhenMessageBoxOpens([&boxDpi](ui::WindowImplBase& box) {
        boxDpi = box.GetPaintManager().GetDPI();
        ui::CPaintManagerUI& pm = box.GetPaintManager();
        pm.SendNotify(pm.FindControl("cancel_btn"), "click");
    });
    OpenMenu();
    // Returns only once the box has closed, so boxDpi is filled in by the next line; it would
    // still be 0 if no box had opened.
    Click("device_add_btn");
    EXPECT_EQ(boxDpi, 144);
    EXPECT_EQ(m_wnd->GetPaintManager().GetDPI(), 144);
    EXPECT_EQ(window->size(), size);
    EXPECT_EQ(Combo()->GetCount(), 1);
}

TEST_F(MessageBoxFlowTest, AQuestionAboutADeviceUnpluggedMeanwhileClosesAndDoesNothing) {
    EmulatedDevice kb = Live();
    OpenMenu();
    QElapsedTimer shown;
    WhenMessageBoxOpens([&kb, &shown](ui::WindowImplBase&) {
        shown.start();
        // Pulls the keyboard while the click below is still waiting inside the box.
        kb.device->Unplug();
    });
    Click("device_add_btn");
    // The clock runs only if the box really opened; without this check the test could pass with no
    // question asked.
    ASSERT_TRUE(shown.isValid());
    // Kept below the 3000 ms after which WhenMessageBoxOpens confirms a box itself, so a box
    // closed by that fallback does not pass for one that closed with its device.
    EXPECT_LT(shown.elapsed(), 2500) << "the question stayed open after its device went";
    EXPECT_EQ(OpenMessageBox(), nullptr);
    EXPECT_EQ(Combo()->GetCount(), 1) << "no profile made for a device that is gone";
}

} // namespace
} // namespace kx::test
