// The main window at its smallest and at its usual size, at both scales:
// nothing on the keyboard page is cut off, and every connected device keeps
// its place in the bar. And the whole audit: every device page on each of
// its links, every tab, every light mode the lighting panel offers and every
// function page of the key assignment, the settings, music, colour-picker,
// about and message windows, in each language, at both window sizes and
// both scales: nothing sticks out, nothing is without a size, no text is
// cut, no two controls a user works lie on one another.
#include "main_wnd_fixture.h"

#include "app/rules_wnd.h"

#include "app/about_wnd.h"
#include "app/msg_wnd.h"
#include "app/music_wnd.h"
#include "app/set_wnd.h"
#include "panels/color_select_wnd.h"
#include "panels/device_option_ui.h"
#include "panels/key_set_control_ui.h"
#include "panels/light_control_ui.h"
#include "support/http_test_server.h"
#include "support/layout_check.h"

#include <QDir>
#include <QRegularExpression>
#include <QScreen>
#include <QTimer>
#include <QWidget>

#include <cstdlib>
#include <map>

namespace kx::test {
namespace {

using emu::DeviceModel;

// Four devices are handed to the fixture at construction, so the bar has several entries to hold
// when the window is at its narrowest. The tests measure through Settle(), which must run after
// each change of size or tab.
class WindowSizesTest : public MainWndTest {
protected:
    WindowSizesTest()
        : MainWndTest(0, {DeviceModel::Keyboard, DeviceModel::Mouse, DeviceModel::MousePad,
                          DeviceModel::Headset}) {}
    // Handling one event can post another, such as a layout request after a resize, so a single
    // pass may leave the page half placed. The four rounds are a fixed number of turns and wait
    // for no condition.
    void Settle() {
        for (int i = 0; i < 4; ++i)
            QCoreApplication::processEvents();
    }
    // Searches below the keyboard's page only, because tabs of the same name exist on other
    // devices' pages. Callers use the result at once, so the name must exist on that page.
    ui::CControlUI* PageControl(const char* name) const {
        return m_wnd->GetPaintManager().FindSubControlByName(Keyboard(), QString::fromLatin1(name));
    }
};

TEST_F(WindowSizesTest, TheKeyboardPageAndTheBarFitAtTheSmallestAndTheUsualSize) {
    // The page is measured only once its key slots exist; before that it would be checked without
    // its keys.
    ASSERT_TRUE(WaitUntil([this] { return Keyboard()->KeySlotCount() > 0; }));
    QWidget* w = m_wnd->GetHWND();
    w->show();
    m_wnd->ShowEntry(KeyboardEntry(), true, true);
    PageControl("profile_fun_spread_btn")->Activate(); // the profile actions shown too
    ASSERT_TRUE(PageControl("profile_menu_layout")->IsVisible());
    for (int dpi : {96, 144}) {
        // The sizes below are given at scale 1 and multiplied by hand: at 144 the scale is 1.5, so
        // 1000x640 becomes 1500x960. The DPI is set before the resize so that both belong to the
        // same scale.
        ui::CPaintManagerUI::SetAllDPI(m_wnd->GetPaintManager().GetResourceContext(), dpi);
        const double scale = dpi / 96.0;
        for (QSize size :
             {m_wnd->GetPaintManager().GetMinInfo() * scale, QSize(1000, 640) * scale}) {
            w->resize(size);
            Settle();
            // The label is built from the size the window really has after settling, which may
            // differ from the one asked for.
            const std::string at = std::to_string(w->width()) + "x" + std::to_string(w->height()) +
                                   " at " + std::to_string(dpi);
            for (const char* tab : {"deng_Op_tab", "key_Op_tab", "system_Op_tab"}) {
                PageControl(tab)->Activate();
                Settle();
                // The check takes the whole window rather than the page, so the surroundings of
                // the page are measured again with each tab. Each finding is a non-fatal failure,
                // and the remaining tabs and sizes still run.
                const std::vector<std::string> clipped = ClippedControls(w);
                for (const std::string& c : clipped)
                    ADD_FAILURE() << at << " " << tab << ": " << c;
            }
            // Every connected entry lies wholly inside the bar.
            ui::CControlUI* bar = m_wnd->GetPaintManager().FindControl("device_select_layout");
            for (int i = 0; i < m_wnd->EntryCount(); ++i) {
                panels::CDeviceOptionUI* e = m_wnd->Entry(i);
                // Hidden entries take no place and are skipped. The bar's rect() is in its own
                // coordinates and geometry() in those of the entry's parent, so the comparison
                // relies on entries being direct children of the bar.
                if (e->IsShown()) {
                    EXPECT_TRUE(bar->rect().contains(e->geometry()))
                        << at << ": entry " << i << " sticks out of the bar";
                }
            }
        }
    }
}

TEST_F(WindowSizesTest, TheSmallestWindowFitsTheScreen) {
    QWidget* w = m_wnd->GetHWND();
    // The larger of the two scales gives the larger minimum size, so fitting at 144 covers 96 as
    // well.
    ui::CPaintManagerUI::SetAllDPI(m_wnd->GetPaintManager().GetResourceContext(), 144);
    // The available geometry leaves out what the desktop reserves for itself, such as panels, so
    // it can be smaller than the screen.
    const QSize screen = w->screen()->availableGeometry().size();
    EXPECT_LE(w->minimumWidth(), screen.width());
    EXPECT_LE(w->minimumHeight(), screen.height());
    // The checks above are non-fatal, so the scale is put back even when the window turns out too
    // large.
    ui::CPaintManagerUI::SetAllDPI(m_wnd->GetPaintManager().GetResourceContext(), 96);
}

// The window is fitted to its screen while start-up still hides it: once
// shown, its layout has the size the window has, not the one it was built at.
class FirstShowTest : public MainWndTest {};

TEST_F(FirstShowTest, TheWindowOpensLaidOutAtItsSize) {
    QWidget* w = m_wnd->GetHWND();
    // The test does not call show(): start-up has to bring the window up by itself.
    ASSERT_TRUE(WaitUntil([&] { return w->isVisible(); }));
    // 800x572 stands for the size before fitting. Any other size ends the wait; which one it is
    // depends on the screen, so the checks below compare against the window itself.
    ASSERT_TRUE(WaitUntil([&] { return w->size() != QSize(800, 572); }, 2000))
        << "the window was not fitted";
    // One more turn lets the layout follow the last resize before it is compared.
    QCoreApplication::processEvents();
    EXPECT_EQ(m_wnd->GetPaintManager().GetRoot()->size(), w->size());
    ui::CControlUI* status = m_wnd->GetPaintManager().FindControl("statusbar");
    // The point (0, height) is the lower edge of the status bar, mapped into the window. A bar 30
    // high placed at y 610 gives 640, which must equal the window's height.
    EXPECT_EQ(status->mapTo(w, QPoint(0, status->height())).y(), w->height())
        << "the status bar ends where the window does";
}

// --- The audit ------------------------------------------------------------------------------

// Every language of the language table, by its stored id.
struct AuditLanguage {
    int id;
    // Becomes part of the test's name, so it has to be unique and made of letters, digits and
    // underscores only; hence no spaces in the longer ones.
    const char* name;
};
constexpr AuditLanguage kLanguages[] = {
    {520, "English"},
    {2052, "SimplifiedChinese"},
    {1028, "TraditionalChinese"},
    {1031, "German"},
    {1036, "French"},
    {3082, "Spanish"},
    {1046, "BrazilianPortuguese"},
    {1049, "Russian"},
    {1041, "Japanese"},
    {1042, "Korean"},
};
// GoogleTest finds this through the argument's namespace, so it must stay beside the type. Without
// it a failing parameter would be printed as raw bytes.
void PrintTo(const AuditLanguage& l, std::ostream* os) {
    *os << l.name;
}

// Window sizes at scale 1; the scale multiplies them.
struct Look {
    int dpi;
    QSize size;
};
// Two sizes at two scales make four looks. The last one, 1500x960 at 144, asks for a window of
// 2250x1440.
constexpr Look kLooks[] = {
    {96, {1000, 640}}, {96, {1500, 960}}, {144, {1000, 640}}, {144, {1500, 960}}};

struct Family {
    int page;
    const char* name;
};
constexpr Family kFamilies[] = {{kPageKeyboard, "keyboard"},
                                {kPageMouse, "mouse"},
                                {kPageMousePad, "mouse pad"},
                                {kPageHeadset, "headset"}};

// The profile panel's function tabs.
constexpr const char* kTabs[] = {"deng_Op_tab",   "key_Op_tab",       "macro_Op_tab",
                                 "system_Op_tab", "cursor_Op_tab",    "6533_voice_Op_tab",
                                 "magic_Op_tab",  "Virtual7.1_Op_tab"};

// Screens a page reaches from one of its tabs through a control of its own.
struct Beyond {
    // Visited only when both the page and the tab match, right after the tab itself was audited.
    int page;
    const char* tab;
    const char* control;
    const char* name;
};
constexpr Beyond kBeyond[] = {{kPageMouse, "cursor_Op_tab", "mouse_perf_option_4", "recoil"}};

// The key shown in the key assignment panel.
constexpr const char* kAssignedKey = "key_1";

// The texts the message window shows.
constexpr const char* kMessages[] = {"message_text_2",
                                     "message_text_4",
                                     "message_text_5",
                                     "message_text_5_1",
                                     "message_text_6",
                                     "message_text_7",
                                     "message_text_16",
                                     "message_text_17",
                                     "message_text_22",
                                     "message_text_26",
                                     "message_text_27",
                                     "message_text_28",
                                     "message_text_29",
                                     "message_text_30",
                                     "message_text_31",
                                     "profile_write_failed_text",
                                     "profile_last_text",
                                     "macro_download_failed_text",
                                     "device_write_failed_text",
                                     "macro_write_failed_text",
                                     "page_load_failed_text",
                                     "macro_record_unavailable_text",
                                     "macro_record_window_only_text",
                                     "macro_delete_all_text",
                                     "macro_import_invalid_text",
                                     "shoot_import_invalid_text",
                                     "shoot_data_invalid_text"};

// The version is pasted unescaped into two fields of the JSON, so it must not contain quotes or
// backslashes.
std::string UpdateReply(const std::string& version) {
    return R"({"path":"https://dl.example.com/f.bin","name":"fw","version_name":")" + version +
           R"(","version":")" + version + R"(","device_id":3})";
}

// Runs once per language. The constructor brings up the devices, the Audit… methods walk through
// the screens and Audit() collects problems by kind without failing. Report() turns the collection
// into failures, so it has to come last.
class LayoutAuditTest : public MainWndTest, public ::testing::WithParamInterface<AuditLanguage> {
protected:
    LayoutAuditTest() : MainWndTest(GetParam().id) {
        // Both kinds of dialog are answered at once, questions with 1 and file choices with an
        // empty name, so none waits for a person during the long walk.
        m_wnd->SetDialogs([](const QString&, MsgButtons) { return 1; },
                          [](bool) { return QString(); });
        m_kb = Emulate(DeviceModel::Keyboard);
        // The receiver is given the keyboard's own core, so cable and receiver stand for one
        // keyboard. That is what lets the test pull the cable later and go on with the same device
        // on the other link; the mouse is built the same way.
        m_kbReceiver = Emulate(DeviceModel::KeyboardReceiver, m_kb.core);
        m_mouse = Emulate(DeviceModel::Mouse);
        m_mouseReceiver = Emulate(DeviceModel::MouseReceiver, m_mouse.core);
        m_pad = Emulate(DeviceModel::MousePad);
        m_headset = Emulate(DeviceModel::Headset);
        // A fatal assertion cannot be used in a constructor, so this one only records the failure.
        // The test body asks AllConnected() again and stops there.
        EXPECT_TRUE(WaitUntil([this] { return AllConnected(); }, 15000));
        m_wnd->GetHWND()->show();
    }

    panels::CDeviceOptionUI* EntryOf(int page) const {
        return m_wnd->Entry(m_wnd->EntryOfPage(page));
    }
    // A missing entry is passed on as a null device, which lets AllConnected() poll while entries
    // are still appearing.
    model::CCorvantaUSBDevice* Device(int page) const {
        panels::CDeviceOptionUI* e = EntryOf(page);
        return e ? e->GetDevice() : nullptr;
    }
    // True only when each family has a shown entry, an open transport, no command under way and a
    // running preview. Until then a page could still change while it is being measured. A non-null
    // device implies a non-null entry, so the device is tested first. The same condition serves
    // for cable and wireless link.
    bool AllConnected() const {
        for (const Family& f : kFamilies) {
            model::CCorvantaUSBDevice* d = Device(f.page);
            if (!d || !EntryOf(f.page)->IsShown() || !d->CommandTransport().IsOpen() ||
                d->CommandsPending() || !d->PreviewRunning())
                return false;
        }
        return true;
    }
    // Names repeat from page to page, so the search starts at the given device. Null means the
    // page has no such control, which AuditPage() uses to skip tabs.
    ui::CControlUI* Control(model::CCorvantaUSBDevice* d, const char* name) const {
        return m_wnd->GetPaintManager().FindSubControlByName(d, QString::fromLatin1(name));
    }
    // Layouts are placed on the event loop's next turns, the devices answer meanwhile.
    static void Settle() {
        for (int i = 0; i < 6; ++i) {
            QCoreApplication::sendPostedEvents();
            QCoreApplication::processEvents();
        }
    }

    // Remembers what is wrong with `window` now, by kind, with where it was seen.
    // With KX_LAYOUT_SHOTS naming a folder, the first state showing a kind of
    // problem is saved there as a picture, for a person to look at.
    void Audit(QWidget* window, const std::string& where) {
        Settle();
        ++m_states;
        bool first = false;
        for (const std::string& p : LayoutProblems(window)) {
            // The kind is the text up to the first " (" or " needs ", whichever comes earlier.
            // "title needs 80" gives "title": the first marker is not found, its npos is the
            // largest value, and min() takes the other. With neither marker the whole text is the
            // kind. This way one problem met in many states stays one entry.
            std::string kind = p.substr(0, std::min(p.find(" ("), p.find(" needs ")));
            Seen& seen = m_seen[kind];
            // Only the first sighting stores an example; later ones just raise the count. One new
            // kind among the window's problems is enough for a picture of this state.
            if (seen.count++ == 0) {
                seen.example = where + ": " + p;
                first = true;
            }
        }
        if (const char* shots = std::getenv("KX_LAYOUT_SHOTS"); first && shots && *shots) {
            QString file = QString::fromStdString(where);
            // Each run of other characters, underscores and spaces included, becomes one dash:
            // "German 1000x640 at 96" is saved as "German-1000x640-at-96.png". The folder itself
            // must already exist, since saving does not create it.
            file.replace(QRegularExpression(QStringLiteral("[^A-Za-z0-9.]+")), QStringLiteral("-"));
            window->grab().save(QDir(QString::fromLocal8Bit(shots)).filePath(file + ".png"));
        }
    }
    // One failure for each kind, in alphabetical order because the map is sorted, however many
    // states showed it.
    void Report() {
        for (const auto& [kind, seen] : m_seen)
            ADD_FAILURE() << kind << " — in " << seen.count << " states, first " << seen.example;
        std::cout << m_states << " states audited\n";
    }

    // A fatal assertion here leaves only this method, so the caller goes on with the next page and
    // Report() still runs.
    void AuditPage(const Family& f, const std::string& at) {
        const int entry = m_wnd->EntryOfPage(f.page);
        ASSERT_GE(entry, 0) << f.name;
        m_wnd->ShowEntry(entry, true, true);
        model::CCorvantaUSBDevice* d = Device(f.page);
        ASSERT_NE(d, nullptr) << f.name;
        ASSERT_EQ(m_wnd->SelectedDevice(), d);
        QWidget* w = m_wnd->GetHWND();
        // The profile actions are opened once and stay.
        if (ui::CControlUI* menu = Control(d, "profile_menu_layout"); menu && !menu->IsVisible())
            Control(d, "profile_fun_spread_btn")->Activate();
        for (const char* tabName : kTabs) {
            ui::CControlUI* tab = Control(d, tabName);
            // One list of tabs serves all the families; those a page lacks or hides are passed
            // over.
            if (!tab || !tab->IsVisible())
                continue;
            tab->Activate();
            Settle();
            const std::string here = at + " " + f.name + " " + tabName;
            // The name is a plain character pointer, so one side is made a string to compare the
            // text and not the addresses.
            if (tabName == std::string("deng_Op_tab")) {
                AuditLightModes(d, here);
            } else if (tabName == std::string("key_Op_tab")) {
                // The state without a chosen key has to be audited first, because
                // AuditKeyFunctions() chooses one.
                Audit(w, here + " no key");
                AuditKeyFunctions(d, here);
            } else {
                Audit(w, here);
            }
            for (const Beyond& b : kBeyond) {
                if (b.page != f.page || tabName != std::string(b.tab))
                    continue;
                Control(d, b.control)->Activate();
                Audit(w, at + " " + f.name + " " + b.name);
            }
        }
        // Leaves the page on its first tab, so each visit starts from the same place. Every
        // audited page must therefore have that tab.
        Control(d, kTabs[0])->Activate();
    }

    // Every mode the panel offers: each shows its own groups, texts and name.
    void AuditLightModes(model::CCorvantaUSBDevice* d, const std::string& at) {
        panels::CLightControlUI* panel = m_wnd->LightPanelOf(d);
        ASSERT_NE(panel, nullptr);
        // The cast gives null both for a missing control and for one of another type, so the
        // assertion catches either.
        auto* modes = dynamic_cast<ui::CComboUI*>(Control(d, "light_combo_modeSelect"));
        ASSERT_NE(modes, nullptr);
        for (int m = 0; m < modes->GetCount(); ++m) {
            // Hidden rows are modes not offered here. They still count in the index, so the number
            // in the label is the row in the list.
            if (!modes->GetItemAt(m)->IsVisible())
                continue;
            panel->SelectMode(m);
            Audit(m_wnd->GetHWND(), at + " mode " + std::to_string(m));
        }
        // Fills the panel from the device's own record again after the modes were tried on it.
        panel->SetLightInfo(d->GetLightSettingRecord());
    }

    // A key chosen, then every function page the panel offers for it.
    void AuditKeyFunctions(model::CCorvantaUSBDevice* d, const std::string& at) {
        ui::CControlUI* key = Control(d, kAssignedKey);
        ASSERT_NE(key, nullptr);
        key->Activate();
        Settle();
        auto* functions = dynamic_cast<ui::CComboUI*>(Control(d, "keyset_function_combo"));
        ASSERT_NE(functions, nullptr);
        // Asks whether the list and its parents up to the window are shown, which catches a panel
        // that did not open for the key.
        ASSERT_TRUE(functions->isVisibleTo(m_wnd->GetHWND())) << at << ": no key assignment";
        for (int i = 0; i < functions->GetCount(); ++i) {
            if (!functions->GetItemAt(i)->IsVisible())
                continue;
            functions->SelectItem(i, true);
            Audit(m_wnd->GetHWND(), at + " function " + std::to_string(i));
        }
        // Without this the next look would find a key still chosen, and its "no key" state would
        // be a false one.
        m_wnd->HideKeyAssignment(d);
    }

    // A window that runs modal: `open` returns once it is closed again.
    void AuditModal(const std::string& where, const std::function<QWidget*()>& shown,
                    const std::function<bool()>& ready, const std::function<void()>& close,
                    const std::function<void()>& open) {
        // While `open` runs, this method is stuck inside it, so the audit happens in a timer
        // served by the modal window's event loop. The timer must be started first. The lambda may
        // hold locals by reference because `open` returns before they go.
        bool done = false;
        QTimer poll;
        QObject::connect(&poll, &QTimer::timeout, [&] {
            QWidget* w = shown();
            // `ready` is asked last, when the window is known to exist, so it may use the window
            // without a check of its own.
            if (done || !w || !w->isVisible() || !ready())
                return;
            // Set before the audit, because Settle() handles events and the timer can fire again
            // inside this very call. The second call then returns at once.
            done = true;
            Audit(w, where);
            close();
        });
        poll.start(10);
        open();
        EXPECT_TRUE(done) << where << " was not shown";
    }

    // The scale must already be set by the caller; here the number serves for the labels and for
    // preparing the message windows.
    void AuditWindows(int dpi) {
        const std::string at = Language() + " at " + std::to_string(dpi);
        // The settings window is audited only after its check is done, so that the texts it shows
        // afterwards are the ones measured.
        AuditModal(
            at + " settings",
            [this]() -> QWidget* {
                return m_wnd->SettingsWindow() ? m_wnd->SettingsWindow()->GetHWND() : nullptr;
            },
            [this] { return m_wnd->SettingsWindow()->CheckDone(); },
            [this] { m_wnd->SettingsWindow()->Close(0); }, [this] { m_wnd->OpenSettings(false); });
        AuditModal(
            at + " music",
            [this]() -> QWidget* {
                return m_wnd->MusicWindow() ? m_wnd->MusicWindow()->GetHWND() : nullptr;
            },
            [] { return true; }, [this] { m_wnd->MusicWindow()->Close(0); },
            [this] { m_wnd->GetPaintManager().FindControl("music_setting_btn")->Activate(); });
        for (bool seven : {false, true})
            AuditModal(
                at + (seven ? " colour picker with seven colours" : " colour picker"),
                [this]() -> QWidget* {
                    return m_wnd->ColorPicker() ? m_wnd->ColorPicker()->GetHWND() : nullptr;
                },
                [] { return true; }, [this] { m_wnd->ColorPicker()->Close(0); },
                [this, seven] {
                    quint32 colour = 0xFF3D8BFF;
                    m_wnd->PickColor(colour, seven);
                });
        // This window does not hold the caller, so it is waited for and closed here in plain
        // sequence instead of through AuditModal().
        m_wnd->OpenRulesWindow("keyboard", "");
        ASSERT_TRUE(WaitUntil([this] {
            return m_wnd->RulesWindow() && m_wnd->RulesWindow()->GetHWND()->isVisible();
        }));
        QCoreApplication::processEvents();
        Audit(m_wnd->RulesWindow()->GetHWND(), at + " automatic profiles");
        m_wnd->CloseRulesWindow();
        Settle();
        AuditModal(
            at + " about",
            [this]() -> QWidget* {
                return m_wnd->AboutWindow() ? m_wnd->AboutWindow()->GetHWND() : nullptr;
            },
            [] { return true; }, [this] { m_wnd->AboutWindow()->Close(0); },
            [this] { m_wnd->MenuCommand(QStringLiteral("about_menu")); });
        for (const char* text : kMessages) {
            // Each text is tried with both sets of buttons, since they change the room it gets: 27
            // texts make 54 windows per scale. They are opened with show(), so the audit can
            // follow directly.
            for (MsgButtons buttons : {MsgButtons::Notice, MsgButtons::Question}) {
                CMsgWnd box(&m_ctx);
                ASSERT_TRUE(box.Create(m_wnd->GetHWND(), "msgwnd", ui::wndstyle::kTool));
                box.Prepare(QString(), QString::fromLatin1(text), dpi, buttons);
                box.CenterWindow();
                box.GetHWND()->show();
                Audit(box.GetHWND(), at + " message " + text);
                box.Close(0);
                // Lets events left by closing run while the box still exists; it is destroyed at
                // the end of this round.
                Settle();
            }
        }
    }

    std::string Language() const { return GetParam().name; }

    struct Seen {
        int count = 0;
        std::string example;
    };
    std::map<std::string, Seen> m_seen;
    int m_states = 0;
    EmulatedDevice m_kb, m_kbReceiver, m_mouse, m_mouseReceiver, m_pad, m_headset;
};

TEST_P(LayoutAuditTest, EveryControlIsWholeAndReachableOnEveryScreen) {
    ASSERT_TRUE(AllConnected());
    // Keeps requests to the local server from being sent through a proxy set in the environment.
    setenv("no_proxy", "127.0.0.1,localhost", 1);
    // Gives the same answer to every request and lives until the end of the test, so each opening
    // of the settings window finds it.
    HttpTestServer server([](const HttpRequest&) { return HttpAnswer{200, UpdateReply("ffff")}; });
    setenv("KESTRELIX_UPDATE_URL", server.Url().c_str(), 1);
    ui::CResourceContext* ctx = m_wnd->GetPaintManager().GetResourceContext();
    QWidget* w = m_wnd->GetHWND();
    // Runs the given audit once per look. The label carries the size at scale 1, so "German
    // 1000x640 at 144" means a window of 1500x960. The window's size is checked, since otherwise
    // the audit would report on a look it never had.
    auto eachLook = [&](const std::function<void(const std::string&)>& audit) {
        for (const Look& look : kLooks) {
            ui::CPaintManagerUI::SetAllDPI(ctx, look.dpi);
            const QSize size = look.size * (look.dpi / 96.0);
            w->resize(size);
            Settle();
            EXPECT_EQ(w->size(), size) << "the window did not take its size";
            audit(Language() + " " + std::to_string(look.size.width()) + "x" +
                  std::to_string(look.size.height()) + " at " + std::to_string(look.dpi));
        }
    };
    // Wired, with the receivers of the keyboard and the mouse plugged in beside them.
    eachLook([&](const std::string& at) {
        for (const Family& f : kFamilies)
            AuditPage(f, at + " wired");
    });
    // These windows have sizes of their own, so they are visited once per scale and not once per
    // look.
    for (int dpi : {96, 144}) {
        ui::CPaintManagerUI::SetAllDPI(ctx, dpi);
        AuditWindows(dpi);
    }
    // The cables go: the same pages on the 2.4 GHz link, with their batteries.
    model::CCorvantaUSBDevice* keyboard = Device(kPageKeyboard);
    // Fetched before the cables go and asked again afterwards: the same device object is expected
    // to change its link and not be replaced.
    model::CCorvantaUSBDevice* mouse = Device(kPageMouse);
    m_kb.device->Unplug();
    m_mouse.device->Unplug();
    // AllConnected() may still hold for a moment after the cable is pulled, so the wireless link
    // is asked for as well. The mouse pad and the headset stay plugged in and have to remain
    // connected.
    ASSERT_TRUE(WaitUntil(
        [&] {
            return keyboard->CommandTransport().IsWireless() &&
                   mouse->CommandTransport().IsWireless() && AllConnected();
        },
        15000));
    eachLook([&](const std::string& at) {
        // Only these two were given receivers, so the other pages would merely repeat the wired
        // round.
        for (const Family& f : kFamilies)
            if (f.page == kPageKeyboard || f.page == kPageMouse)
                AuditPage(f, at + " 2.4 GHz");
    });
    unsetenv("KESTRELIX_UPDATE_URL");
    Report();
}

// One test for each row of the language table; a new row is audited without further changes here.
INSTANTIATE_TEST_SUITE_P(Languages, LayoutAuditTest, ::testing::ValuesIn(kLanguages),
                         [](const ::testing::TestParamInfo<AuditLanguage>& info) {
                             return std::string(info.param.name);
                         });

} // namespace
} // namespace kx::test
