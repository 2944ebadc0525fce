// The settings window from the real skin against a loopback update server,
// alone and opened from the main window.
#include "main_wnd_fixture.h"
#include "support/http_test_server.h"
#include "support/user_input.h"

#include "app/set_wnd.h"
#include "app/window_messages.h"
#include "panels/update_info_list_item_ui.h"
#include "update/update_time_file.h"

#include <QTimer>
#include <gtest/gtest.h>

#include <fstream>
#include <sys/stat.h>

namespace kx {
namespace {

using test::HttpAnswer;
using test::HttpRequest;
using test::HttpTestServer;
using test::WaitUntil;
using update::PageStatus;
using update::RowState;

// The version is pasted in unescaped and fills both version_name and version, so pass plain digits
// or letters. The name "fw" matters too: the updater tests expect the download to be kept as
// fw.exe.
std::string Reply(const std::string& version) {
    return R"({"path":"https://dl.example.com/f.bin","name":"fw","version_name":")" + version +
           R"(","version":")" + version + R"(","device_id":3})";
}

// Answers by model: the mouse is offered 0103, everything else its own version.
HttpAnswer ByModel(const HttpRequest& r) {
    // The model is found by plain search in the request body. The program's target in Open has
    // version 10, so the answer "10" offers it nothing newer, while the mouse goes from 0102 to
    // 0103.
    if (r.body.find("Lorien") != std::string::npos)
        return {200, Reply("0103")};
    return {200, Reply("10")};
}

// An updater as a real program: a script that keeps its arguments, one a
// line, in `argsFile`.
std::string WriteUpdater(const std::filesystem::path& dir, const std::filesystem::path& argsFile) {
    // The script writes to a .part file and then renames it, so a poll of argsFile finds either no
    // file or the whole list. Both paths stand inside single quotes in the script and must not
    // contain one themselves.
    const std::filesystem::path script = dir / "updater.sh";
    std::ofstream(script) << "#!/bin/sh\nprintf '%s\\n' \"$@\" > '" << argsFile.string()
                          << ".part' && mv '" << argsFile.string() << ".part' '"
                          << argsFile.string() << "'\n";
    chmod(script.c_str(), 0755);
    return script.string();
}

// What the updater was started with; empty until it has run.
std::vector<std::string> UpdaterArgs(const std::filesystem::path& argsFile) {
    // A missing file leaves the stream failed, so the loop body does not run and the empty list
    // doubles as "not run yet" for the WaitUntil calls.
    std::vector<std::string> args;
    std::ifstream in(argsFile);
    for (std::string line; std::getline(in, line);)
        args.push_back(line);
    return args;
}

// Drives one CSetWnd with no main window behind it: Open supplies the targets, the server address
// and the limits, and messages meant for the owner end up in m_told for the tests to count.
class SetWndTest : public ::testing::Test {
protected:
    SetWndTest() {
        // Loopback requests must not go through a proxy set on the machine, and the cache
        // directory moves into the test's own folder, which is where the downloaded file's path is
        // later expected.
        setenv("no_proxy", "127.0.0.1,localhost", 1);
        setenv("XDG_CACHE_HOME", m_dir.Path().c_str(), 1);
        m_ctx.SetResourcePath(QString::fromStdString((paths::ProgramFolder() / "skin").string()));
        m_ctx.Resources().LoadResource("res.xml");
        m_ctx.Resources().LoadLanguage("lan_en.xml");
        RegisterControlClasses(m_ctx.Factory());
    }
    // Opens the window (not modal) on `url` with the mouse and the program.
    void Open(const std::string& url,
              std::chrono::milliseconds requestLimit = update::kRequestLimit,
              std::chrono::milliseconds checkLimit = update::kCheckLimit) {
        CSetWnd::Setup s;
        s.languageIndex = 1;
        s.languageConfig =
            QString::fromStdString((paths::DefaultDataFolder() / "Language.config").string());
        // The mouse's number 0x0102 is shown as "V0102", four hex digits, while the program shows
        // its own text "V0.1.0" and its number 10 serves for the comparison with the server's
        // answer.
        s.targets = {{1, 1, 0x0102, "ZENTH", "Lorien", "MS", "MS", ""},
                     {0, 1, 10, "ZENTH", "ALL", "Gaming device", "AP", "V0.1.0"}};
        s.check = {url, m_dateFile, requestLimit, checkLimit};
        s.updater = m_updater;
        s.toOwner = [this](unsigned msg, uintptr_t w) { m_told.emplace_back(msg, w); };
        m_wnd.SetUp(std::move(s));
        ASSERT_TRUE(m_wnd.Create(nullptr, "settings", ui::wndstyle::kTool));
        m_wnd.ShowWindow(true);
    }
    ui::CControlUI* Find(const char* name) { return m_wnd.GetPaintManager().FindControl(name); }
    // The notification goes straight to the manager, with no mouse and no check that the control
    // can be reached, so a test may press update_OK_btn without opening the confirmation first.
    void Click(const char* name) { m_wnd.GetPaintManager().SendNotify(Find(name), "click"); }
    QString Text(int row, const char* child) {
        auto* c = m_wnd.Row(row)->findChild<ui::CControlUI*>(QString::fromLatin1(child));
        return c ? c->GetText() : QString();
    }
    int Told(unsigned msg) const {
        return static_cast<int>(std::count_if(m_told.begin(), m_told.end(),
                                              [msg](const auto& t) { return t.first == msg; }));
    }

    // Keep m_dir first: members are built in order of declaration, and the paths below and the
    // script written by WriteUpdater need the folder to exist.
    test::TempDir m_dir;
    std::filesystem::path m_dateFile = std::filesystem::path(m_dir.Path()) / "updatetime.config";
    std::filesystem::path m_updaterArgs = std::filesystem::path(m_dir.Path()) / "updater-args";
    std::string m_updater = WriteUpdater(m_dir.Path(), m_updaterArgs);
    // Declared before m_wnd, which is given its address, and therefore destroyed after it.
    ui::CResourceContext m_ctx;
    CSetWnd m_wnd{&m_ctx};
    std::vector<std::pair<unsigned, uintptr_t>> m_told;
};

TEST_F(SetWndTest, RowsStatusConfirmAndTheUpdatersReports) {
    HttpTestServer server(ByModel);
    Open(server.Url());
    // The check runs while the window is already open, so its result has to be waited for before
    // any row is read.
    ASSERT_TRUE(WaitUntil([this] { return m_wnd.CheckDone(); }));
    ASSERT_EQ(m_wnd.RowCount(), 2);
    panels::CUpdateInfoListItemUI* mouse = m_wnd.Row(0);
    EXPECT_EQ(Text(0, "check_name_select"), "MS");
    EXPECT_EQ(Text(0, "OldRev"), "V0102");
    EXPECT_EQ(Text(0, "updateRev"), "V0103");
    EXPECT_EQ(Text(0, "update_status_text"), "Update available");
    EXPECT_TRUE(mouse->IsTicked() && mouse->IsCheckEnabled());
    EXPECT_EQ(Text(1, "check_name_select"), "AP");
    EXPECT_EQ(Text(1, "OldRev"), "V0.1.0");
    // Version 10 against the server's "10": nothing to offer, so the new version is hidden and the
    // row cannot be ticked.
    EXPECT_FALSE(m_wnd.Row(1)->findChild<ui::CControlUI*>("updateRev")->IsVisible());
    EXPECT_EQ(Text(1, "update_status_text"), "Up to date");
    EXPECT_FALSE(m_wnd.Row(1)->IsCheckEnabled());
    EXPECT_EQ(m_wnd.Status(), PageStatus::HaveUpdate);
    EXPECT_EQ(Find("Update_Status_text")->GetText(), "New versions are available.");
    EXPECT_FALSE(Find("update_status_ring")->IsVisible());
    EXPECT_TRUE(Find("update_fw_and_ap")->IsVisible() && Find("update_fw_and_ap")->IsEnabled());
    // A check that got an answer leaves today's date in the file; compare the test without a
    // server, where the file must not appear.
    EXPECT_EQ(update::ReadLastCheckDate(m_dateFile), update::TodayText());

    // Unticking the only ticked row hides the update button; ticking shows it.
    auto* check =
        dynamic_cast<ui::COptionUI*>(mouse->findChild<ui::CControlUI*>("check_name_select"));
    // Selected alone is enough: the window hears of the change without a separate notification and
    // updates the button at once.
    check->Selected(false);
    EXPECT_FALSE(Find("update_fw_and_ap")->IsVisible());
    check->Selected(true);
    EXPECT_TRUE(Find("update_fw_and_ap")->IsVisible());

    // A report before anything was handed over concerns no row here.
    m_wnd.SendMessage(mainmsg::kUpdaterProgress, 4, 10);
    EXPECT_TRUE(m_wnd.IsWindow());
    EXPECT_EQ(mouse->GetState(), RowState::NeedUpdate);

    // Tab 0 holds the list and tab 1 the confirmation; OK returns to the list with the row already
    // handed over.
    auto* tab = m_wnd.GetPaintManager().Find<ui::CTabLayoutUI>("get_update_tab_layout");
    Click("update_fw_and_ap");
    EXPECT_EQ(tab->GetCurSel(), 1);
    Click("update_OK_btn");
    EXPECT_EQ(tab->GetCurSel(), 0);
    EXPECT_EQ(mouse->GetState(), RowState::DownloadWait);
    EXPECT_EQ(Text(0, "update_status_text"), "Waiting to download");
    // While a row is with the updater it can be neither unticked nor started a second time.
    EXPECT_FALSE(mouse->IsCheckEnabled());
    EXPECT_FALSE(Find("update_fw_and_ap")->IsEnabled());
    // The updater has the row: where to fetch it and where to keep it.
    ASSERT_TRUE(WaitUntil([this] { return !UpdaterArgs(m_updaterArgs).empty(); }));
    // Address first, then target: the cache folder from XDG_CACHE_HOME, the fixed subfolders and
    // the server's name "fw" with .exe added.
    EXPECT_EQ(UpdaterArgs(m_updaterArgs),
              (std::vector<std::string>{
                  "https://dl.example.com/f.bin",
                  (std::filesystem::path(m_dir.Path()) / "Kestrelix" / "UpdateData" / "fw.exe")
                      .string()}));

    // A report's own close request leaves the window open while the row is busy.
    m_wnd.SendMessage(mainmsg::kUpdaterProgress, 4, 40);
    EXPECT_TRUE(m_wnd.IsWindow());
    // The first value of a report tells its kind and the second the percentage: 4 with 40 gives
    // "40%". Further down 1 completes the row, and 3 fails it in the next test.
    EXPECT_EQ(mouse->GetState(), RowState::Updating);
    EXPECT_EQ(Text(0, "update_progress_value"), "40%");
    EXPECT_TRUE(mouse->findChild<ui::CControlUI*>("update_progress_value")->IsVisible());
    EXPECT_EQ(m_wnd.Status(), PageStatus::Updating);

    // Counted before and after the last report, to show that the owner is told once, on
    // completion, and not when the update starts.
    EXPECT_EQ(Told(mainmsg::kClearUpdateMark), 0);
    m_wnd.SendMessage(mainmsg::kUpdaterProgress, 1, 0);
    EXPECT_EQ(mouse->GetState(), RowState::UpToDate);
    EXPECT_EQ(Text(0, "OldRev"), "V0103");
    EXPECT_TRUE(Text(0, "updateRev").isEmpty());
    EXPECT_FALSE(mouse->IsTicked());
    EXPECT_EQ(m_wnd.Status(), PageStatus::AllCurrent);
    EXPECT_EQ(Told(mainmsg::kClearUpdateMark), 1);
    EXPECT_EQ(Find("Update_Status_text")->GetText(),
              "Everything is up to date. Last checked: " +
                  QString::fromStdString(update::TodayText()));
    EXPECT_FALSE(m_wnd.IsWindow())
        << "nothing waits any more: the report's close request closes it";
}

TEST_F(SetWndTest, FailedReportsMarkTheRowUnlessItHadFinished) {
    HttpTestServer server(ByModel);
    Open(server.Url());
    ASSERT_TRUE(WaitUntil([this] { return m_wnd.CheckDone(); }));
    // Presses OK directly; the mouse is still ticked from the check, so it is the row handed over.
    Click("update_OK_btn");
    m_wnd.SendMessage(mainmsg::kUpdaterProgress, 3, 0);
    EXPECT_EQ(m_wnd.Row(0)->GetState(), RowState::Failed);
    EXPECT_EQ(Text(0, "update_status_text"), "Update failed");
    EXPECT_FALSE(m_wnd.IsWindow()) << "a failed row does not wait";
}

// Nothing listening, a server that never answers and one sending a byte now
// and then: once the limits are up every row keeps its placeholder and says
// its server was not reached, and the page says so too.
enum class Unreached { Refused, Silent, Trickling };
// The names become part of the test names, where gtest accepts letters, digits and underscores and
// wants each value's name to be unique.
const char* NameOf(Unreached u) {
    return u == Unreached::Refused ? "Refused" : u == Unreached::Silent ? "Silent" : "Trickling";
}
void PrintTo(Unreached u, std::ostream* os) {
    *os << NameOf(u);
}

class SetWndNoServerTest : public SetWndTest, public ::testing::WithParamInterface<Unreached> {};

TEST_P(SetWndNoServerTest, KeepsThePlaceholdersAndSaysSoOnEveryRow) {
    HttpTestServer server([](const HttpRequest& r) {
        HttpAnswer a = ByModel(r);
        // Silent waits 20 s, far beyond both limits. Trickling keeps data coming, about 100 bytes
        // at 40 ms each or some 4 s, so a limit on silence alone would not end it; the limit has
        // to cover the whole request.
        if (GetParam() == Unreached::Silent)
            a.delayMs = 20000;
        else
            a.trickleMs = 40;
        return a;
    });
    const std::string url =
        GetParam() == Unreached::Refused
            ? "http://127.0.0.1:" + std::to_string(test::RefusingPort()) + "/api/"
            : server.Url();
    const auto start = std::chrono::steady_clock::now();
    // A request may take 300 ms and the whole check 700 ms. The 1500 ms allowed below leaves slack
    // for a slow machine yet stays far under the server's 20 s.
    Open(url, std::chrono::milliseconds(300), std::chrono::milliseconds(700));
    ASSERT_TRUE(WaitUntil([this] { return m_wnd.CheckDone(); }, 3000));
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(1500));
    ASSERT_EQ(m_wnd.RowCount(), 2);
    EXPECT_EQ(Text(0, "OldRev"), "V0102");
    EXPECT_EQ(Text(1, "OldRev"), "V0.1.0");
    // The row state is UpToDate here as well, so the state alone does not tell a current row from
    // one whose server was not reached; the status text and the page's status do.
    for (int k = 0; k < 2; ++k) {
        EXPECT_EQ(m_wnd.Row(k)->GetState(), RowState::UpToDate);
        EXPECT_EQ(Text(k, "update_status_text"), "Server not reached");
        EXPECT_TRUE(Text(k, "updateRev").isEmpty());
        EXPECT_FALSE(m_wnd.Row(k)->IsCheckEnabled());
    }
    EXPECT_EQ(m_wnd.Status(), PageStatus::NoServer);
    EXPECT_EQ(Find("Update_Status_text")->GetText(), "The update server could not be reached.");
    EXPECT_FALSE(Find("update_fw_and_ap")->IsVisible());
    EXPECT_FALSE(std::filesystem::exists(m_dateFile)) << "no server answered: no date";
    // Nothing was learnt about updates, so the owner must not be told to clear its update mark.
    EXPECT_EQ(Told(mainmsg::kClearUpdateMark), 0);
    Click("closebtn");
    EXPECT_FALSE(m_wnd.IsWindow());
}

INSTANTIATE_TEST_SUITE_P(Servers, SetWndNoServerTest,
                         ::testing::Values(Unreached::Refused, Unreached::Silent,
                                           Unreached::Trickling),
                         [](const ::testing::TestParamInfo<Unreached>& p) {
                             return std::string(NameOf(p.param));
                         });

TEST_F(SetWndTest, ClosingCancelsAWaitingCheckAtOnce) {
    HttpTestServer server([](const HttpRequest& r) {
        HttpAnswer a = ByModel(r);
        // Long enough that a close waiting for the answer would fail the 100 ms bound below.
        a.delayMs = 10000;
        return a;
    });
    Open(server.Url());
    // Waiting for a request to reach the server makes sure that the close meets a check really
    // under way, not one about to start.
    ASSERT_TRUE(WaitUntil([&] { return m_wnd.RowCount() == 2 && !server.Requests().empty(); }));
    EXPECT_EQ(m_wnd.Status(), PageStatus::Checking);
    EXPECT_TRUE(Find("update_status_ring")->IsVisible());
    for (int k = 0; k < 2; ++k)
        EXPECT_EQ(Text(k, "update_status_text"), "Not checked") << "not known yet";
    const auto start = std::chrono::steady_clock::now();
    // The click returns with the window closed and the check over: both are read straight after
    // it, with no waiting.
    Click("closebtn");
    const auto took = std::chrono::steady_clock::now() - start;
    EXPECT_FALSE(m_wnd.IsWindow());
    EXPECT_FALSE(m_wnd.CheckRunning());
    EXPECT_LT(took, std::chrono::milliseconds(100));
}

TEST_F(SetWndTest, LanguageChoiceIsSentEvenWhenUnchanged) {
    Open("");
    ASSERT_TRUE(WaitUntil([this] { return m_wnd.CheckDone(); }));
    auto* combo = m_wnd.GetPaintManager().Find<ui::CComboUI>("Language_combox_info");
    ASSERT_EQ(combo->GetCount(), 10) << "every language of the table";
    EXPECT_EQ(combo->GetItemText(0), "English");
    EXPECT_EQ(combo->GetItemText(2), "繁體中文");
    EXPECT_EQ(combo->GetCurSel(), 1);
    // SelectItem changes the choice from 1 to 0, and the notification then repeats 0 with nothing
    // changed. Both must reach the owner, hence at least two messages.
    combo->SelectItem(0);
    m_wnd.GetPaintManager().SendNotify(combo, ui::notify::kItemSelect);
    ASSERT_GE(m_told.size(), 2u);
    EXPECT_EQ(m_told[0], (std::pair<unsigned, uintptr_t>{mainmsg::kLanguageChanged, 0}));
    EXPECT_EQ(m_told[1], (std::pair<unsigned, uintptr_t>{mainmsg::kLanguageChanged, 0}));
}

// The main window with the keyboard connected: the gear button opens the
// settings window listing the keyboard and the program.
class MainSetWndTest : public test::MainWndTest {
protected:
    MainSetWndTest() : MainWndTest(0, {emu::DeviceModel::Keyboard}) {}
};

TEST_F(MainSetWndTest, GearButtonListsTheConnectedKeyboardAndTheProgram) {
    setenv("no_proxy", "127.0.0.1,localhost", 1);
    HttpTestServer server([](const HttpRequest& r) {
        // The keyboard's request is known by "Marsen" in its body. It is offered ffff, the highest
        // value four hex digits can show, so that whatever ordinary version the emulated keyboard
        // reports is older.
        return r.body.find("Marsen") != std::string::npos ? HttpAnswer{200, Reply("ffff")}
                                                          : HttpAnswer{200, Reply("1")};
    });
    // Set before the gear is clicked, so that the settings window it opens asks this server.
    setenv("KESTRELIX_UPDATE_URL", server.Url().c_str(), 1);
    ASSERT_TRUE(WaitUntil([this] { return KeyboardLive(); }));
    const int keyboardVersion = m_wnd->PageVersions()[kPageKeyboard].hidVersion;
    ASSERT_NE(keyboardVersion, 0);
    ui::CPaintManagerUI& pm = m_wnd->GetPaintManager();
    auto* gear = dynamic_cast<ui::CButtonUI*>(pm.FindControl("setbtn"));
    // Put there by hand to show what removes it: closing the settings window must not, the
    // kClearUpdateMark message must.
    gear->SetForeImage(QStringLiteral("image/title/set_hot.svg")); // an update mark
    std::vector<QString> rows;
    bool checked = false;
    // The gear's click runs the settings window modally and returns when it is closed, so
    // everything done inside it has to come from a timer running in that event loop.
    auto* poll = new QTimer;
    QObject::connect(poll, &QTimer::timeout, [&] {
        CSetWnd* set = m_wnd->SettingsWindow();
        if (!set || !set->CheckDone())
            return;
        poll->stop();
        checked = true;
        for (int k = 0; k < set->RowCount(); ++k)
            rows.push_back(set->Row(k)->findChild<ui::CControlUI*>("check_name_select")->GetText() +
                           " " + set->Row(k)->findChild<ui::CControlUI*>("OldRev")->GetText() +
                           " " + set->Row(k)->findChild<ui::CControlUI*>("updateRev")->GetText());
        set->GetPaintManager().SendNotify(set->GetPaintManager().FindControl("closebtn"), "click");
    });
    poll->start(10);
    pm.SendNotify(gear, "click");
    // The lambda refers to locals of this test, so the timer goes before an ASSERT can leave the
    // function.
    delete poll;
    unsetenv("KESTRELIX_UPDATE_URL");
    ASSERT_TRUE(checked);
    char installed[16];
    // Four digits padded with zeros, as the row shows it: 0x0102 would become "V0102". A 32-bit
    // int takes at most eight hex digits, so sixteen characters suffice.
    std::snprintf(installed, sizeof installed, "V%04x", keyboardVersion);
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0], QStringLiteral("Gaming device %1 Vffff").arg(installed));
    EXPECT_TRUE(rows[1].startsWith("AP V")) << rows[1].toStdString();
    EXPECT_EQ(m_wnd->SettingsWindow(), nullptr) << "forgotten once closed";
    EXPECT_FALSE(gear->GetForeImage().isEmpty()) << "an update is offered: the mark stays";
    m_wnd->SendMessage(mainmsg::kClearUpdateMark);
    EXPECT_TRUE(gear->GetForeImage().isEmpty());
}

// "Start Update" is offered only when an updater can take the rows, and the
// user can always leave the window (it is modal over the main window). Opened
// with the gear button over a server offering a newer program, driven with
// the mouse; the updater is a real program named by KESTRELIX_UPDATER.
enum class Updater { None, Present, GoneBeforeTheStart };
const char* NameOf(Updater u) {
    return u == Updater::None ? "None" : u == Updater::Present ? "Present" : "GoneBeforeTheStart";
}
void PrintTo(Updater u, std::ostream* os) {
    *os << NameOf(u);
}

class SetWndStartTest : public test::MainWndTest, public ::testing::WithParamInterface<Updater> {
protected:
    // Runs after an ASSERT has ended the test early as well, so the settings do not leak into
    // later tests of the same process.
    ~SetWndStartTest() override {
        unsetenv("KESTRELIX_UPDATE_URL");
        unsetenv("KESTRELIX_UPDATER");
    }
};

TEST_P(SetWndStartTest, TheStartNeedsAnUpdaterAndTheUserCanAlwaysLeave) {
    setenv("no_proxy", "127.0.0.1,localhost", 1);
    setenv("XDG_CACHE_HOME", m_data.Path().c_str(), 1);
    HttpTestServer server([](const HttpRequest&) { return HttpAnswer{200, Reply("99999")}; });
    setenv("KESTRELIX_UPDATE_URL", server.Url().c_str(), 1);
    const std::filesystem::path argsFile = std::filesystem::path(m_data.Path()) / "updater-args";
    const std::string updater = WriteUpdater(m_data.Path(), argsFile);
    // Unset explicitly, as the variable could come from the environment the tests run in.
    if (GetParam() == Updater::None)
        unsetenv("KESTRELIX_UPDATER");
    else
        setenv("KESTRELIX_UPDATER", updater.c_str(), 1);
    m_wnd->ComeToFront();

    using test::ClickLikeAUser;
    using test::WhyUnreachable;
    // The steps: 0 waits for "Update Now", 1 looks at the confirmation and presses Later or Start,
    // 2 closes the window after a start, and 3 means that the leaving click has been made.
    int step = 0;
    int turns = 0;
    std::string rowStatus, tip, startUnreachable;
    bool refused = false;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        CSetWnd* set = m_wnd->SettingsWindow();
        if (!set || !set->IsWindow() || !set->CheckDone())
            return;
        ui::CPaintManagerUI& pm = set->GetPaintManager();
        // At 10 ms a turn this gives up after roughly five seconds and closes the window;
        // otherwise a missing button would leave the modal loop, and the test with it, hanging.
        if (++turns > 500) {
            ADD_FAILURE() << "stuck at step " << step;
            set->Close(0);
            return;
        }
        // One step a turn, so that what the last click showed is laid out.
        if (step == 0) {
            // "Update Now" appears with the check's result.
            if (WhyUnreachable(pm.FindControl("update_fw_and_ap")).empty()) {
                EXPECT_TRUE(ClickLikeAUser(pm.FindControl("update_fw_and_ap")));
                step = 1;
            }
            return;
        }
        if (step == 1) {
            ui::CControlUI* start = pm.FindControl("update_OK_btn");
            startUnreachable = WhyUnreachable(start);
            tip = pm.FindControl("update_confirm_tip")->GetText().toStdString();
            if (GetParam() == Updater::None) {
                EXPECT_TRUE(ClickLikeAUser(pm.FindControl("laterbtn")));
                step = 3;
            } else {
                // Removed after the window has offered the start, so the failure shows up in the
                // start itself.
                if (GetParam() == Updater::GoneBeforeTheStart)
                    std::filesystem::remove(updater);
                EXPECT_TRUE(ClickLikeAUser(start));
                // Read at once after the click: the row must already say whether it was taken.
                rowStatus = set->Row(0)
                                ->findChild<ui::CControlUI*>("update_status_text")
                                ->GetText()
                                .toStdString();
                step = 2;
            }
        } else if (step == 2) {
            // With Present the row is still waiting to download at this point, and the user must
            // be able to leave all the same.
            EXPECT_TRUE(ClickLikeAUser(pm.FindControl("closebtn")));
            step = 3;
        }
        // Checked in the same turn as the leaving click, which has to close the window
        // immediately.
        if (step == 3 && set->IsWindow()) {
            refused = true;
            set->Close(0); // the window system's close gets the test out
        }
    });
    poll.start(10);
    // Blocks until the settings window is gone; the steps above happen during this call.
    ASSERT_TRUE(ClickLikeAUser(m_wnd->GetPaintManager().FindControl("setbtn")));
    poll.stop();
    EXPECT_EQ(step, 3);
    EXPECT_FALSE(refused) << "the user could not leave the window";
    EXPECT_EQ(m_wnd->SettingsWindow(), nullptr);
    switch (GetParam()) {
    case Updater::None:
        EXPECT_NE(startUnreachable, "") << "\"Start Update\" offered without an updater";
        EXPECT_EQ(tip, "No updater is installed on this computer, so the update cannot be "
                       "started from here.");
        break;
    case Updater::Present: {
        EXPECT_EQ(startUnreachable, "");
        EXPECT_EQ(tip, "Keep your devices connected and the program open while updating.");
        EXPECT_EQ(rowStatus, "Waiting to download");
        // The updater is a separate process and may write its list after the window has closed.
        ASSERT_TRUE(WaitUntil([&] { return !UpdaterArgs(argsFile).empty(); }));
        const std::string kept =
            (std::filesystem::path(m_data.Path()) / "Kestrelix" / "UpdateData" / "fw.exe").string();
        EXPECT_EQ(UpdaterArgs(argsFile),
                  (std::vector<std::string>{"https://dl.example.com/f.bin", kept}));
        break;
    }
    case Updater::GoneBeforeTheStart:
        EXPECT_EQ(startUnreachable, "");
        EXPECT_EQ(rowStatus, "Update failed") << "nothing could take the row";
        break;
    }
}

INSTANTIATE_TEST_SUITE_P(Updaters, SetWndStartTest,
                         ::testing::Values(Updater::None, Updater::Present,
                                           Updater::GoneBeforeTheStart),
                         [](const ::testing::TestParamInfo<Updater>& p) {
                             return std::string(NameOf(p.param));
                         });

// A language chosen in the settings window reaches its own status line,
// whatever the check found: the window is opened with the gear button, the
// language picked from its list with the mouse and the keys.
struct LanguageCase {
    const char* name;
    const char* offered; // the server's version for the program; null: no server
    // The expected line without its date, in both languages; the test adds today's date for the
    // case that has one.
    const char* english;
    const char* chinese;
};
void PrintTo(const LanguageCase& c, std::ostream* os) {
    *os << c.name;
}

class SetWndLanguageTest : public test::MainWndTest,
                           public ::testing::WithParamInterface<LanguageCase> {};

TEST_P(SetWndLanguageTest, TheStatusLineFollowsTheLanguageChosen) {
    setenv("no_proxy", "127.0.0.1,localhost", 1);
    const char* offered = GetParam().offered;
    HttpTestServer server([offered](const HttpRequest&) {
        // A null version would make std::string read a null pointer, so "1" takes its place; in
        // that case the window does not ask this server, as its address leads to the refusing
        // port.
        return HttpAnswer{200, Reply(offered ? offered : "1")};
    });
    const std::string url =
        offered ? server.Url()
                : "http://127.0.0.1:" + std::to_string(test::RefusingPort()) + "/api/";
    setenv("KESTRELIX_UPDATE_URL", url.c_str(), 1);
    m_wnd->ComeToFront();
    QString before, after;
    std::string titleBefore, titleAfter;
    bool done = false;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        CSetWnd* set = m_wnd->SettingsWindow();
        if (!set || !set->CheckDone() || done)
            return;
        // Set before the clicks, which may let the timer fire again while they run.
        done = true;
        ui::CPaintManagerUI& pm = set->GetPaintManager();
        before = pm.FindControl("Update_Status_text")->GetText();
        titleBefore = set->GetHWND()->windowTitle().toStdString();
        auto* combo = pm.Find<ui::CComboUI>("Language_combox_info");
        EXPECT_TRUE(test::ClickLikeAUser(combo));
        // The list starts on English, index 0, so one step down lands on index 1 and Return takes
        // it.
        if (ui::CComboDropBox* list = combo->GetDropBox(); list && combo->IsDropped()) {
            QTest::keyClick(list, Qt::Key_Down);
            QTest::keyClick(list, Qt::Key_Return);
        }
        EXPECT_EQ(m_language.CurrentIndex(), 1) << "the language was not chosen";
        // Read directly after the choice: the open window must have changed its texts already,
        // without being reopened.
        after = pm.FindControl("Update_Status_text")->GetText();
        titleAfter = set->GetHWND()->windowTitle().toStdString();
        EXPECT_TRUE(test::ClickLikeAUser(pm.FindControl("closebtn")));
    });
    poll.start(10);
    ASSERT_TRUE(test::ClickLikeAUser(m_wnd->GetPaintManager().FindControl("setbtn")));
    unsetenv("KESTRELIX_UPDATE_URL");
    ASSERT_TRUE(done);
    // Of the three outcomes just "1" ends in a date, so for it the expected line is the case's
    // text followed by TodayText().
    const QString date = offered && std::string(offered) == "1"
                             ? QString::fromStdString(update::TodayText())
                             : QString();
    EXPECT_EQ(before.toStdString(), GetParam().english + date.toStdString());
    EXPECT_EQ(after.toStdString(), GetParam().chinese + date.toStdString());
    EXPECT_EQ(titleBefore, "Settings");
    EXPECT_EQ(titleAfter, "设置");
}

// 99999 is newer than the program, 1 is not, and a null offer means that no server answers.
INSTANTIATE_TEST_SUITE_P(
    Outcomes, SetWndLanguageTest,
    ::testing::Values(LanguageCase{"NewerVersion", "99999", "New versions are available.",
                                   "发现新版本。"},
                      LanguageCase{"AllCurrent", "1", "Everything is up to date. Last checked: ",
                                   "已是最新版本。上次检查："},
                      LanguageCase{"NoServer", nullptr, "The update server could not be reached.",
                                   "无法连接更新服务器。"}),
    [](const ::testing::TestParamInfo<LanguageCase>& p) { return std::string(p.param.name); });

} // namespace
} // namespace kx
