// The mouse page's recoil pattern panel in the main window with the emulated
// mouse: editing a bullet, the picture of the path, reset, import and export
// through the file dialogs, and the patterns reaching the mouse's shoot memory
// on either link.
#include "main_wnd_fixture.h"

#include "device/model/mouse/corvanta_mouse_device.h"
#include "device/model/mouse/shoot_image.h"
#include "panels/shoot_control_ui.h"
#include "panels/shoot_path_ui.h"
#include "profile/json_helpers.h"
#include "profile/shoot_data.h"
#include "support/hostile_files.h"
#include "support/user_input.h"

#include <fstream>
#include <functional>
#include <sstream>

namespace kx::test {
namespace {

using emu::DeviceModel;

// Binary mode keeps every byte, as the tests compare whole files. A file that cannot be opened
// reads as empty.
std::string ReadText(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// The temporary stream closes at the end of the statement, so the file is complete on return.
void WriteText(const std::filesystem::path& path, const std::string& text) {
    std::ofstream(path, std::ios::binary | std::ios::trunc) << text;
}

class ShootPanelTest : public MainWndTest {
protected:
    // Real dialogs would block the test. Questions are logged, by text id, and answered with 1;
    // the file dialogs return the path a test has prepared, and an empty path stands for a
    // cancelled one.
    ShootPanelTest() {
        m_wnd->SetDialogs(
            [this](const QString& text, MsgButtons) {
                m_asked << text;
                return 1;
            },
            [this](bool save) { return save ? m_savePath : m_openPath; });
    }
    panels::CDeviceOptionUI* MouseEntry() const {
        return m_wnd->Entry(m_wnd->EntryOfPage(kPageMouse));
    }
    // Null until the mouse's entry exists and holds a device of this type, which Live waits for.
    model::CCorvantaMouseDevice* Mouse() const {
        panels::CDeviceOptionUI* e = MouseEntry();
        return e ? dynamic_cast<model::CCorvantaMouseDevice*>(e->GetDevice()) : nullptr;
    }
    // Waits until the page is shown and selected, the key slots are read and no command is
    // pending; an edit sent earlier would mix with the start-up traffic. The check is an EXPECT,
    // as ASSERT cannot be used in a function that returns a value.
    EmulatedDevice Live(DeviceModel model) {
        EmulatedDevice d = Emulate(model);
        EXPECT_TRUE(WaitUntil([&] {
            return MouseEntry() && MouseEntry()->IsShown() && MouseEntry()->IsEntrySelected() &&
                   Mouse() && Mouse()->KeySlotCount() > 0 && !Mouse()->CommandsPending();
        }));
        return d;
    }
    // The search starts at the mouse's page, so a control of the same name elsewhere in the window
    // is not taken for it.
    ui::CControlUI* PageControl(const QString& name) const {
        return m_wnd->GetPaintManager().FindSubControlByName(Mouse(), name);
    }
    panels::CShootControlUI* Panel() const {
        return dynamic_cast<panels::CShootControlUI*>(PageControl("ShootControlItem"));
    }

    // Waits for the device commands the notification caused, so the log and the emulated memory
    // can be read straight afterwards.
    void Send(const char* name, const char* type) {
        ui::CControlUI* c = PageControl(QString::fromLatin1(name));
        ASSERT_NE(c, nullptr) << name;
        m_wnd->GetPaintManager().SendNotify(c, QString::fromLatin1(type));
        EXPECT_TRUE(Mouse()->WaitForCommands());
    }
    // The user picks an option (or a check): it changes, then tells the window.
    void Choose(const char* name, const char* type) {
        // An option in a group ends up selected whatever it was before; one without a group is
        // toggled. A ticked lone check gives !true || false, that is off, while a ticked group
        // option gives !true || true and stays on.
        if (auto* option = dynamic_cast<ui::COptionUI*>(PageControl(QString::fromLatin1(name))))
            option->Selected(!option->IsSelected() || !option->GetGroup().isEmpty(), false);
        Send(name, type);
    }

    // The window shown as a user has it.
    void ShowAtUserSize() {
        // Clicks by position need a shown and laid out window, hence the fixed size and the round
        // of events before returning.
        m_wnd->ShowWindow(true);
        m_wnd->GetHWND()->resize(1000, 640);
        ASSERT_TRUE(WaitUntil([this] { return m_wnd->GetHWND()->isVisible(); }));
        QCoreApplication::processEvents();
    }
    // What a user does: a click.
    void Click(const char* name) {
        ASSERT_TRUE(ClickLikeAUser(PageControl(QString::fromLatin1(name)))) << name;
        EXPECT_TRUE(Mouse()->WaitForCommands());
    }

    QString Text(const char* id) { return m_ctx.Resources().GetText(QString::fromLatin1(id)); }

    TempDir m_files;
    QString m_openPath;
    QString m_savePath;
    QStringList m_asked;
};

TEST_F(ShootPanelTest, EditingABulletWritesTheFileAndRedrawsThePath) {
    EmulatedDevice d = Live(DeviceModel::Mouse);
    panels::CShootControlUI* panel = Panel();
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(panel->CurrentGun(), 0);
    EXPECT_EQ(panel->CurrentBullet(), 0) << "the page build shows gun 0, bullet 0";
    // The recoil page opened before the window is shown: opened at 1000 x 640 its
    // bullet checks have no size until the recoil panel's layout is fixed.
    Choose("mouse_perf_option_4", "click");
    EXPECT_TRUE(Panel()->IsVisible());
    EXPECT_FALSE(PageControl("mouse_side_column")->IsVisible()) << "the panel takes its width";

    // The bullet controls and the save button are covered or have no size at
    // 1000 x 640 until the recoil panel's layout is fixed: notified.
    Choose("bullet_op_3", "selectchanged");
    // Bullets count from 0 in the code and from 1 on the page.
    EXPECT_EQ(panel->CurrentBullet(), 3);
    EXPECT_EQ(PageControl("bullet_select_index")->GetText(), "4");
    // 300 is beyond the range on purpose and must come back as 255; 7 and 120 are within range and
    // stay.
    PageControl("bullet_x_eidt")->SetText("300");
    PageControl("bullet_y_eidt")->SetText("7");
    PageControl("bullet_delay_eidt")->SetText("120");
    Choose("bullet_x_check", "selectchanged");
    EXPECT_EQ(PageControl("bullet_x_check")->GetText(), Text("mouse_move_to_left_text"));
    // Leaving one edit takes in the others too: the notice comes from the delay box, yet x is
    // clamped.
    Send("bullet_delay_eidt", "killfocus");
    EXPECT_EQ(PageControl("bullet_x_eidt")->GetText(), "255") << "clamped where it was typed";
    // Read back from disk, so the file itself is checked and not the panel's memory. The expected
    // bullet moves left, not up, by 255 and 7, with a delay of 120.
    const Json::Value root = json::ParseJsonFile(panel->GunFile(0));
    EXPECT_EQ(shoot::ReadBullet(root, 3), (shoot::Bullet{true, false, 255, 7, 120}));
    auto* path = dynamic_cast<panels::CShootPathUI*>(PageControl("shoot_path_view_0"));
    ASSERT_NE(path, nullptr);
    // The picture must be the one computed from the file's bullets; thirty of them, 0 to 29, give
    // 31 points.
    EXPECT_EQ(path->Path(), shoot::BulletPath(shoot::ReadBullets(root)));
    EXPECT_EQ(path->SelectedBullet(), 3);
    EXPECT_EQ(path->Path().size(), 31u);

    // A direction ticked by the user, with no edit touched, is the bullet's at
    // once: in the file, in the picture, and still ticked on coming back.
    ShowAtUserSize();
    const std::vector<shoot::PathPoint> pathBefore = path->Path();
    ASSERT_TRUE(ClickLikeAUser(PageControl("bullet_y_check")));
    EXPECT_TRUE(Mouse()->WaitForCommands());
    EXPECT_EQ(PageControl("bullet_y_check")->GetText(), Text("mouse_move_to_up_text"));
    EXPECT_TRUE(shoot::ReadBullet(json::ParseJsonFile(panel->GunFile(0)), 3).up);
    EXPECT_NE(path->Path(), pathBefore) << "the picture follows";
    ASSERT_TRUE(ClickLikeAUser(PageControl("bullet_selected_next")));
    EXPECT_EQ(panel->CurrentBullet(), 4);
    ASSERT_TRUE(ClickLikeAUser(PageControl("bullet_selected_prev")));
    EXPECT_EQ(panel->CurrentBullet(), 3);
    EXPECT_TRUE(dynamic_cast<ui::COptionUI*>(PageControl("bullet_y_check"))->IsSelected());

    Click("shoot_gun_op_2");
    EXPECT_EQ(panel->CurrentGun(), 2);
    EXPECT_EQ(
        dynamic_cast<ui::CTabLayoutUI*>(PageControl("shoot_image_display_switch"))->GetCurSel(), 2);
    Click("mouse_perf_option_1");
    EXPECT_FALSE(PageControl("mouse_side_column")->IsVisible()) << "the DPI stages take it too";
    EXPECT_TRUE(PageControl("DPI_slider_0")->IsVisible());
}

// A pattern file the program cannot read (no permission, over 64 MB, a FIFO):
// neither the panel's start nor the first edit replaces it, and the window
// does not wait for it.
TEST_F(ShootPanelTest, APatternFileThatCannotBeReadIsNeverReplacedByAnEdit) {
    EmulatedDevice d = Live(DeviceModel::Mouse);
    panels::CShootControlUI* panel = Panel();
    ASSERT_NE(panel, nullptr);
    const std::filesystem::path file = panel->GunFile(0);
    const std::string mine = ReadText(file);
    ASSERT_FALSE(mine.empty());
    // In each form, make puts the file into the state under test; byPermissionOnly marks the one
    // that root can read anyway.
    const struct {
        const char* what;
        std::function<void()> make;
        bool byPermissionOnly = false;
    } forms[] = {
        {"mode 000",
         [&] {
             // Written before the permissions are taken away, as it could not be opened
             // afterwards.
             WriteText(file, mine);
             std::filesystem::permissions(file, std::filesystem::perms::none);
         },
         true},
        {"over 64 MB", [&] { MakeSparseFile(file, json::kMaxJsonFileSize + 1, mine); }},
        {"a FIFO", [&] { ASSERT_TRUE(MakeFifo(file)); }},
    };
    Choose("mouse_perf_option_4", "click");
    for (const auto& form : forms) {
        SCOPED_TRACE(form.what);
        if (form.byPermissionOnly && RootReadsEverything()) {
            std::cout << "[ skipped  ] " << form.what << ": root reads any file\n";
            continue;
        }
        // Each form starts from no file at all; opening what the form before it left behind could
        // fail.
        std::filesystem::remove_all(file);
        form.make();
        const FileIdentity before = IdentityOf(file);
        // Opening a FIFO for reading blocks while it has no writer, so the watchdog is set before
        // the panel touches the file and can report a wait.
        FifoWatchdog watchdog({file});
        panel->InitShootPanel(); // what the page's build does
        // Together these make an edit that would be written to a readable file, as the first test
        // shows.
        Choose("bullet_op_3", "selectchanged");
        PageControl("bullet_x_eidt")->SetText("9");
        Send("bullet_delay_eidt", "killfocus");
        EXPECT_TRUE(watchdog.Finish()) << "the window waited for the pattern file";
        EXPECT_EQ(IdentityOf(file), before) << "the user's file is left as it was";
        // Gives the owner back the access that mode 000 took, so the leftovers can be handled
        // normally.
        std::filesystem::permissions(file, std::filesystem::perms::owner_all,
                                     std::filesystem::perm_options::add);
    }
}

TEST_F(ShootPanelTest, GunAndBulletStayInRange) {
    EmulatedDevice d = Live(DeviceModel::Mouse);
    panels::CShootControlUI* panel = Panel();
    ASSERT_NE(panel, nullptr);
    const struct {
        std::function<void()> act;
        int gun;
        int bullet;
    } cases[] = {
        {[&] { panel->SelectGun(5); }, 3, 0},      {[&] { panel->SelectGun(-2); }, 0, 0},
        {[&] { panel->SelectBullet(-1); }, 0, 0},  {[&] { panel->PreviousBullet(); }, 0, 0},
        {[&] { panel->SelectBullet(29); }, 0, 29}, {[&] { panel->NextBullet(); }, 0, 29},
        {[&] { panel->SelectBullet(40); }, 0, 29},
    };
    // The cases build on each other: NextBullet is tried at 29 and stays there because the case
    // before it selected 29. Values out of range go to the nearest end, gun 5 to 3, gun -2 to 0,
    // bullet 40 to 29.
    for (const auto& c : cases) {
        c.act();
        EXPECT_EQ(panel->CurrentGun(), c.gun);
        EXPECT_EQ(panel->CurrentBullet(), c.bullet);
        EXPECT_TRUE(
            dynamic_cast<ui::COptionUI*>(PageControl(QStringLiteral("bullet_op_%1").arg(c.bullet)))
                ->IsSelected());
        EXPECT_TRUE(
            dynamic_cast<ui::COptionUI*>(PageControl(QStringLiteral("shoot_gun_op_%1").arg(c.gun)))
                ->IsSelected());
    }
}

TEST_F(ShootPanelTest, PatternsReachTheShootMemoryOnEitherLink) {
    for (DeviceModel model : {DeviceModel::Mouse, DeviceModel::MouseReceiver}) {
        EmulatedDevice d = Live(model);
        panels::CShootControlUI* panel = Panel();
        ASSERT_NE(panel, nullptr);
        panel->SelectBullet(7);
        // Covered at 1000 x 640 until the recoil panel's layout is fixed: notified.
        PageControl("bullet_x_eidt")->SetText("9");
        // Stores the edit in the pattern file first; the save button then sends what the files
        // hold, and MakeShootImage builds the expected bytes from the same folder.
        Send("bullet_x_eidt", "killfocus");
        Send("shootdate_save_btn", "click");
        const model::ShootImage image = model::MakeShootImage(Mouse()->DataFolder());
        ASSERT_EQ(image.bytes.size(), 2920u);
        const std::vector<std::uint8_t> memory = d.core->Area(emu::MemoryArea::Shoot);
        ASSERT_GE(memory.size(), 2920u);
        // The area may be larger than the pattern data, so just its first 2920 bytes are compared.
        EXPECT_EQ(std::vector<std::uint8_t>(memory.begin(), memory.begin() + 2920), image.bytes);
        std::vector<std::pair<int, int>> chunks; // offset, length
        for (const proto::Frame& f : d.log->Requests())
            if (f[proto::kOffCommand] == proto::kCmdWriteShootData)
                chunks.push_back({proto::FrameOffset(f.data()), f[proto::kOffLength]});
        ASSERT_EQ(chunks.size(), 53u) << "56-byte chunks on either link";
        // 2920 bytes are 52 full chunks of 56, or 2912, and a last one of 8: chunk 52 starts at
        // offset 2912 with length 8.
        for (std::size_t i = 0; i < chunks.size(); ++i)
            EXPECT_EQ(chunks[i], std::make_pair(int(i * 56), i + 1 < chunks.size() ? 56 : 8));
        // The next round must not find this device's entry, which could satisfy Live before the
        // new device is ready.
        d.device->Unplug();
        ASSERT_TRUE(WaitUntil([this] { return !MouseEntry()->IsShown(); }));
    }
}

TEST_F(ShootPanelTest, ImportExportAndResetThroughTheDialogs) {
    EmulatedDevice d = Live(DeviceModel::Mouse);
    panels::CShootControlUI* panel = Panel();
    ASSERT_NE(panel, nullptr);
    const std::string mine = ReadText(panel->GunFile(0));
    const std::string hostile = m_files / "hostile.shoot";
    // Valid JSON, so the refusal has to come from checking the pattern's content and not from
    // parsing.
    WriteText(hostile, R"({"Events":[{"Action":"up","Button":"lots","Delay":0,"Type":4}]})");
    m_openPath = QString::fromStdString(hostile);
    Send("shootdate_import_btn", "click");
    EXPECT_EQ(m_asked, QStringList{"shoot_import_invalid_text"});
    EXPECT_EQ(ReadText(panel->GunFile(0)), mine);

    // Cleared so that the next check on m_asked concerns the second import alone.
    m_asked.clear();
    const std::string theirs = m_files / "theirs.shoot";
    Json::Value pattern;
    shoot::WriteBullet(pattern, 0, {true, false, 40, 2, 60});
    ASSERT_TRUE(json::WriteJsonFile(theirs, pattern));
    m_openPath = QString::fromStdString(theirs);
    Send("shootdate_import_btn", "click");
    EXPECT_TRUE(m_asked.isEmpty());
    EXPECT_EQ(ReadText(panel->GunFile(0)), ReadText(theirs));
    EXPECT_EQ(PageControl("bullet_x_eidt")->GetText(), "40") << "the import is shown";

    m_savePath = QString::fromStdString(m_files / "out.shoot");
    Send("shootdate_export_btn", "click");
    EXPECT_EQ(ReadText(m_files / "out.shoot"), ReadText(theirs));

    m_openPath.clear(); // a cancelled dialog does nothing
    Send("shootdate_import_btn", "click");
    EXPECT_EQ(ReadText(panel->GunFile(0)), ReadText(theirs));

    Send("shootdate_reset_btn", "click");
    // Reset brings back the default file of gun 0, the gun selected here.
    EXPECT_EQ(ReadText(panel->GunFile(0)),
              ReadText(paths::DefaultDataFolder() / shoot::ShootFileName(0)));

    // A pattern damaged behind the program's back is not sent.
    WriteText(panel->GunFile(1), R"({"Events":"gone"})");
    // Gun 1 is damaged while gun 0 is shown: saving covers the other gun too, and one bad pattern
    // keeps the whole set from being sent.
    Send("shootdate_save_btn", "click");
    EXPECT_EQ(m_asked, QStringList{"shoot_data_invalid_text"});
    // No save succeeded earlier in this test, so the whole log must be free of shoot writes.
    for (const proto::Frame& f : d.log->Requests())
        EXPECT_NE(f[proto::kOffCommand], proto::kCmdWriteShootData);
}

} // namespace
} // namespace kx::test
