// The mouse page in the main window with the emulated mouse, wired and
// through its receiver: the page, its DPI stages with the colour picker, the
// report rate and a profile switch, each checked in the mouse's own memory.
#include "main_wnd_fixture.h"

#include "device/model/mouse/corvanta_mouse_device.h"
#include "device/protocol/mouse_defs.h"
#include "panels/color_select_wnd.h"
#include "panels/device_profile_ui.h"
#include "panels/key_set_control_ui.h"
#include "profile/json_helpers.h"
#include "support/user_input.h"

#include <QTimer>

namespace kx::test {
namespace {

using emu::DeviceModel;
using namespace proto::mouse;

class MousePageWndTest : public MainWndTest {
protected:
    MousePageWndTest() {
        m_wnd->SetDialogs([](const QString&, MsgButtons) { return 1; },
                          [](bool) { return QString(); });
    }
    panels::CDeviceOptionUI* MouseEntry() const {
        return m_wnd->Entry(m_wnd->EntryOfPage(kPageMouse));
    }
    model::CCorvantaMouseDevice* Mouse() const {
        panels::CDeviceOptionUI* e = MouseEntry();
        return e ? dynamic_cast<model::CCorvantaMouseDevice*>(e->GetDevice()) : nullptr;
    }
    // The mouse plugged in, shown, selected and read.
    EmulatedDevice Live(DeviceModel model) {
        EmulatedDevice d = Emulate(model);
        // Read: this mouse was asked for its onboard record, and nothing is left to do.
        auto readRecord = [log = d.log] {
            for (const proto::Frame& f : log->Requests())
                if (f[proto::kOffCommand] == proto::kCmdReadProfileData)
                    return true;
            return false;
        };
        EXPECT_TRUE(WaitUntil([&] {
            return MouseEntry() && MouseEntry()->IsShown() && MouseEntry()->IsEntrySelected() &&
                   Mouse() && readRecord() && !Mouse()->CommandsPending();
        }));
        return d;
    }
    void Finish() const { EXPECT_TRUE(Mouse()->WaitForCommands()); }
    ui::CControlUI* PageControl(const QString& name) const {
        return m_wnd->GetPaintManager().FindSubControlByName(Mouse(), name);
    }
    // A change the user makes on a control the window routes to the mouse.
    void Send(const QString& name, const QString& type) {
        ui::CControlUI* c = PageControl(name);
        ASSERT_NE(c, nullptr) << name.toStdString();
        m_wnd->GetPaintManager().SendNotify(c, type);
        Finish();
    }
    void Choose(const QString& name) {
        auto* option = dynamic_cast<ui::COptionUI*>(PageControl(name));
        ASSERT_NE(option, nullptr) << name.toStdString();
        option->Selected(true, false);
        Send(name, QStringLiteral("selectchanged"));
    }
    // The window shown as a user has it.
    void ShowAtUserSize() {
        m_wnd->ShowWindow(true);
        m_wnd->GetHWND()->resize(1000, 640);
        ASSERT_TRUE(WaitUntil([this] { return m_wnd->GetHWND()->isVisible(); }));
        QCoreApplication::processEvents();
    }
    // What a user does: a click on a control (an option: when not chosen yet).
    void Click(const QString& name) {
        ASSERT_TRUE(ClickLikeAUser(PageControl(name))) << name.toStdString();
        Finish();
    }
    void Pick(const QString& name) {
        auto* option = dynamic_cast<ui::COptionUI*>(PageControl(name));
        ASSERT_NE(option, nullptr) << name.toStdString();
        if (!option->IsSelected())
            Click(name);
        ASSERT_TRUE(option->IsSelected()) << name.toStdString();
    }
    Record Stored(const EmulatedDevice& d) const {
        const auto area = d.core->Area(emu::MemoryArea::Profile);
        Record r{};
        std::copy_n(area.begin(), r.size(), r.begin());
        return r;
    }
    static int StageX(const Record& r, int stage) {
        const std::size_t at = rec::kStages + static_cast<std::size_t>(stage) * rec::kStageSize;
        return r[at + rec::kStageXLow] | r[at + rec::kStageXLow + 1] << 8;
    }
    static std::vector<int> StageColor(const Record& r, int stage) {
        const std::size_t at = rec::kStages + static_cast<std::size_t>(stage) * rec::kStageSize;
        return {r[at + rec::kStageRed], r[at + rec::kStageGreen], r[at + rec::kStageBlue]};
    }
};

TEST_F(MousePageWndTest, PageEditsReachTheMouseOnEitherLink) {
    ShowAtUserSize();
    for (DeviceModel model : {DeviceModel::Mouse, DeviceModel::MouseReceiver}) {
        EmulatedDevice d = Live(model);
        ASSERT_NE(Mouse(), nullptr);
        EXPECT_EQ(m_wnd->SelectedDevice(), Mouse());
        EXPECT_TRUE(Mouse()->IsVisible());
        EXPECT_EQ(PageControl("DPI_edit_0")->GetText(), "700") << "the factory's first stage";

        Pick("cursor_Op_tab"); // the profile panel's performance tab: the DPI stages
        auto* tabs = dynamic_cast<ui::CTabLayoutUI*>(PageControl("mouse_device_seting_layout"));
        ASSERT_NE(tabs, nullptr);
        EXPECT_EQ(tabs->GetCurSel(), 1) << "the DPI tab";
        EXPECT_TRUE(PageControl("DPI_slider_2")->IsVisible());

        // No size at 1000 x 640 until the mouse page's layout is fixed: notified.
        dynamic_cast<ui::CProgressUI*>(PageControl("DPI_slider_2"))->SetValue(55);
        Send("DPI_slider_2", QStringLiteral("valuechanged"));
        EXPECT_EQ(StageX(Stored(d), 2), 55);
        EXPECT_EQ(PageControl("DPI_edit_2")->GetText(), "6300");

        // The stage colour through the colour picker, on OK.
        quint32 preset = 0;
        QTimer::singleShot(0, [this, &preset] {
            ASSERT_TRUE(WaitUntil(
                [this] { return m_wnd->ColorPicker() && m_wnd->ColorPicker()->Opened(); }));
            ui::CPaintManagerUI& pm = m_wnd->ColorPicker()->GetPaintManager();
            preset = pm.FindControl("color_option_6")->GetBkColor();
            QCoreApplication::processEvents();
            ASSERT_TRUE(ClickLikeAUser(pm.FindControl("color_option_6")));
            ASSERT_TRUE(ClickLikeAUser(pm.FindControl("okbtn")));
        });
        Click("DPI_color_option_0");
        ASSERT_NE(preset, 0u);
        EXPECT_EQ(StageColor(Stored(d), 0),
                  (std::vector<int>{int(preset >> 16 & 0xFF), int(preset >> 8 & 0xFF),
                                    int(preset & 0xFF)}));
        EXPECT_EQ(PageControl("DPI_color_option_0")->GetBkColor(), preset);

        Pick("DPI_select_check_3");
        EXPECT_EQ(Stored(d)[rec::kActiveStage], 3);
        Pick("system_Op_tab");
        EXPECT_EQ(tabs->GetCurSel(), 2) << "report rate and pointer";
        Pick("polling_rate_option_1");
        EXPECT_EQ(Stored(d)[rec::kReportRate], 1);

        // All of it is the profile's too.
        const Json::Value saved =
            json::ParseJsonFile(Mouse()->DataFolder() / (Mouse()->GetProfileName() + ".Json"));
        const Json::Value& device = saved["Device"][0];
        EXPECT_EQ(device["DPIStages"]["StageDPIs"][2]["StageDPIX"].asInt(), 55);
        EXPECT_EQ(device["DPIStages"]["StageActive"].asInt(), 3);
        EXPECT_EQ(device["ReportStages"]["StageActive"].asInt(), 1);

        d.device->Unplug();
        ASSERT_TRUE(WaitUntil([this] { return !MouseEntry()->IsShown(); }));
    }
}

// A DPI typed into a stage's box reaches the mouse on Enter, while the box
// still has the focus; leaving the box afterwards sends nothing more.
TEST_F(MousePageWndTest, ATypedDpiIsTakenOnEnter) {
    m_wnd->ShowWindow(true);
    EmulatedDevice d = Live(DeviceModel::Mouse);
    ASSERT_TRUE(ClickLikeAUser(PageControl("cursor_Op_tab")));
    Finish();
    ui::CControlUI* edit = PageControl("DPI_edit_1");
    ASSERT_TRUE(TypeLikeAUser(edit, QStringLiteral("2100")));
    Finish();
    EXPECT_TRUE(edit->hasFocus() || edit->isAncestorOf(QApplication::focusWidget()))
        << "the box keeps the focus";
    const int x = StageX(Stored(d), 1);
    EXPECT_EQ(model::DpiOfPosition(Mouse()->Scale(), x), 2100);
    d.log->Clear();
    ASSERT_TRUE(ClickLikeAUser(PageControl("DPI_edit_2"))); // the focus moves on
    Finish();
    for (const proto::Frame& f : d.log->Requests())
        EXPECT_NE(f[proto::kOffCommand], proto::kCmdWriteProfileData) << "written again";
}

// The music effects offered are those the mouse's ring draws, named for what
// they show; the keyboard keeps its seven pictures.
TEST_F(MousePageWndTest, MusicEffectsAreTheOnesTheMouseDraws) {
    EmulatedDevice d = Live(DeviceModel::Mouse);
    EmulatedDevice kb = Emulate(DeviceModel::Keyboard);
    auto offered = [this](model::CCorvantaUSBDevice* page) {
        QStringList names;
        auto* combo = dynamic_cast<ui::CComboUI*>(m_wnd->GetPaintManager().FindSubControlByName(
            page, QStringLiteral("light_combo_audiomodeSelect")));
        for (int i = 0; combo && i < combo->GetCount(); ++i)
            names << (combo->GetItemAt(i)->IsVisible() ? combo->GetItemAt(i)->GetText()
                                                       : QStringLiteral("-"));
        return names;
    };
    auto texts = [this](const QStringList& ids) {
        QStringList out;
        for (const QString& id : ids)
            out << (id == "-" ? id : m_wnd->GetPaintManager().GetText(id));
        return out;
    };
    EXPECT_EQ(offered(Mouse()), texts({"audio_mouse_mode_0", "audio_mouse_mode_1", "-",
                                       "audio_mouse_mode_3", "-", "audio_mouse_mode_5", "-"}));
    ASSERT_TRUE(WaitUntil([this] { return m_wnd->KeyboardPage() != nullptr; }));
    EXPECT_EQ(offered(m_wnd->KeyboardPage()),
              texts({"audio_mode_0", "audio_mode_1", "audio_mode_2", "audio_mode_3", "audio_mode_4",
                     "audio_mode_5", "audio_mode_6"}));
}

TEST_F(MousePageWndTest, ChosenProfileReachesTheMouse) {
    EmulatedDevice d = Live(DeviceModel::Mouse);
    panels::CDeviceProfileUI* panel = m_wnd->ProfilePanelOf(Mouse());
    ASSERT_NE(panel, nullptr);
    ASSERT_EQ(panel->AddProfile(), ProfileResult::Ok);
    // The new profile is edited on disk before it is chosen, so the switch has to take these
    // values from the file.
    Json::Value doc = json::ParseJsonFile(panel->GetProfileFilePath(1));
    doc["Device"][0]["LightInfo"]["Light"] = 1;
    doc["Device"][0]["LightInfo"]["SelectItem"] = 3;
    doc["Device"][0]["DPIStages"]["StageActive"] = 4;
    doc["Device"][0]["DPIStages"]["StageDPIs"][0]["StageDPIX"] = 20;
    doc["Device"][0]["ReportStages"]["StageActive"] = 2;
    ASSERT_TRUE(json::WriteJsonFile(panel->GetProfileFilePath(1), doc));

    auto* combo = dynamic_cast<ui::CComboUI*>(PageControl("device_profile_combo"));
    ASSERT_NE(combo, nullptr);
    combo->SelectItem(1, true);
    // Profiles are matched by UUID, not by their displayed name. The queue alone would not do, as
    // it can be empty before the switch has started.
    ASSERT_TRUE(WaitUntil([&] {
        return Mouse()->GetProfileName() == json::ToString(doc["profileUUID"]) &&
               !Mouse()->CommandsPending();
    }));
    Finish();
    const Record r = Stored(d);
    EXPECT_EQ(r[rec::kBrightness], 1);
    EXPECT_EQ(r[rec::kMode], 3) << "static light";
    EXPECT_EQ(r[rec::kActiveStage], 4);
    EXPECT_EQ(r[rec::kReportRate], 2);
    EXPECT_EQ(StageX(r, 0), 20);
    EXPECT_EQ(PageControl("DPI_edit_0")->GetText(), "2100") << "the page shows the new profile";
    EXPECT_TRUE(dynamic_cast<ui::COptionUI*>(PageControl("polling_rate_option_2"))->IsSelected());
    EXPECT_EQ(Mouse()->PreviewMode(), 3);
}

// The key tab carries the key assignment panel, offering what a mouse key can
// do (the DPI functions the keyboard's panel hides), and a clicked button opens it.
TEST_F(MousePageWndTest, KeyTabHostsTheKeyAssignmentPanel) {
    EmulatedDevice d = Live(DeviceModel::Mouse);
    ASSERT_NE(Mouse(), nullptr);
    panels::CKeySetControlUI* panel = m_wnd->KeySetPanelOf(Mouse());
    ASSERT_NE(panel, nullptr) << "the mouse page has no key assignment panel";
    Choose("key_Op_tab");
    EXPECT_TRUE(panel->IsVisible());
    auto* functions = dynamic_cast<ui::CComboUI*>(PageControl("keyset_function_combo"));
    ASSERT_NE(functions, nullptr);
    bool dpiOffered = false;
    for (int i = 0; i < functions->GetCount(); ++i)
        dpiOffered = dpiOffered || (functions->GetItemAt(i)->GetUserData() == "4" &&
                                    functions->GetItemAt(i)->IsVisible());
    EXPECT_TRUE(dpiOffered);
    EXPECT_FALSE(panel->IsEditorShown());
    Send("key_0", QStringLiteral("click"));
    EXPECT_FALSE(panel->IsEditorShown()) << "the only left button keeps its function";
    Send("key_3", QStringLiteral("click"));
    EXPECT_TRUE(panel->IsEditorShown());
    // A profile reset takes away the key being edited, as on the keyboard.
    Send("profile_fun_spread_btn", QStringLiteral("click"));
    Send("device_reset_btn", QStringLiteral("click"));
    EXPECT_FALSE(panel->IsEditorShown()) << "the editor still shows the key before the reset";
    Send("key_3", QStringLiteral("click"));
    EXPECT_TRUE(panel->IsEditorShown());
    Choose("deng_Op_tab");
    EXPECT_FALSE(panel->IsVisible()) << "the lighting tab shows the lighting panel";
}

// Beside the picture the side column holds what the tab is about; every
// other page has the page's whole width, so nothing of it is squeezed.
TEST_F(MousePageWndTest, TheSideColumnStandsBesideThePictureOnly) {
    EmulatedDevice d = Live(DeviceModel::Mouse);
    ASSERT_NE(Mouse(), nullptr);
    QWidget* w = m_wnd->GetHWND();
    w->show();
    w->resize(1000, 640);
    auto settle = [] {
        for (int i = 0; i < 6; ++i)
            QCoreApplication::processEvents();
    };
    settle();
    auto shown = [this, w](const char* name) { return PageControl(name)->isVisibleTo(w); };
    const struct {
        const char* tab;
        bool light, keys;    // the lighting panel, the key assignment and key list
        const char* reached; // a control of the tab's page a user must reach
    } cases[] = {
        {"deng_Op_tab", true, false, "deng_edit_R"},
        {"key_Op_tab", false, true, "device_setkeyinfo_list"},
        {"macro_Op_tab", false, false, "macro_btn_deleteall"},
        {"system_Op_tab", false, false, "polling_rate_option_4"},
        {"cursor_Op_tab", false, false, "DPI_color_option_4"},
    };
    for (const auto& c : cases) {
        ASSERT_TRUE(ClickLikeAUser(PageControl(c.tab))) << c.tab;
        Finish();
        settle();
        EXPECT_EQ(shown("mouse_side_column"), c.light || c.keys) << c.tab;
        EXPECT_EQ(shown("LightControlItem"), c.light) << c.tab;
        EXPECT_EQ(shown("KeySetControlItem"), c.keys) << c.tab;
        EXPECT_EQ(shown("device_setkeyinfo_list"), c.keys) << c.tab;
        EXPECT_EQ(WhyUnreachable(PageControl(c.reached)), "") << c.tab;
    }
    // The macro actions have room beside the library and the tools.
    ASSERT_TRUE(ClickLikeAUser(PageControl("macro_Op_tab")));
    settle();
    EXPECT_GT(PageControl("macro_action_list")->width(), 300);
    // The recoil page, reached from the DPI page, has the width too.
    ASSERT_TRUE(ClickLikeAUser(PageControl("cursor_Op_tab")));
    settle();
    ASSERT_TRUE(ClickLikeAUser(PageControl("mouse_perf_option_4")));
    settle();
    EXPECT_FALSE(shown("mouse_side_column"));
    EXPECT_EQ(WhyUnreachable(PageControl("shootdate_save_btn")), "");
}

} // namespace
} // namespace kx::test
