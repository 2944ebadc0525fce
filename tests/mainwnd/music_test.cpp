// Music light in the main window: the sound played on the machine and the
// screen's colours reach the emulated keyboard's live frames in the music modes.
#include "main_wnd_fixture.h"
#include "support/pulse_server.h"

#include "app/music_wnd.h"
#include "audio/audio_blocks.h"
#include "panels/audio_record_ui.h"
#include "panels/light_control_ui.h"
#include "profile/json_helpers.h"
#include "support/user_input.h"

#include <QTimer>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>

#include <pulse/simple.h>

#include <random>

namespace kx::test {
namespace {

using emu::DeviceModel;

// A private sound server for the program, set up before the window starts its capture.
struct SoundEnvironment {
    // Built before the constructor body, which needs its address, and destroyed after the
    // destructor body, so the server outlives the variable that names it.
    PulseServer pulse;
    SoundEnvironment() {
        // An empty address means that no private server is running. The variable then names a
        // socket that does not exist, so the program finds no server there instead of falling back
        // to the sound server of the machine the test runs on.
        if (!pulse.Server().empty())
            setenv("PULSE_SERVER", pulse.Server().c_str(), 1);
        else
            setenv("PULSE_SERVER", "unix:/nonexistent/kestrelix-test", 1);
    }
    ~SoundEnvironment() { unsetenv("PULSE_SERVER"); }
};

// Plays bursts of noise (100 ms on, 100 ms off) into the default sink until destroyed:
// the music analysis follows changes, so a steady sound would fade away.
class BurstPlayer {
public:
    // The address is copied into the thread, so the caller's string may go away while the bursts
    // still play.
    explicit BurstPlayer(const std::string& server) {
        m_thread = std::jthread([server](std::stop_token stop) {
            const pa_sample_spec sampleFormat{PA_SAMPLE_S16LE, 48000, 2};
            pa_simple* out = pa_simple_new(server.c_str(), "kx bursts", PA_STREAM_PLAYBACK, nullptr,
                                           "bursts", &sampleFormat, nullptr, nullptr, nullptr);
            // Without a connection the thread just ends. The test then fails by its own timeout,
            // because no music reaches the keyboard.
            if (!out)
                return;
            // A fixed seed gives the same noise on each run.
            std::minstd_rand random(5);
            std::uniform_int_distribution<int> sample(-6000, 6000);
            // One tenth of a second: 4800 frames at 48000 Hz, times two channels, makes 9600
            // samples.
            std::vector<int16_t> chunk(4800 * 2);
            for (int burst = 0; !stop.stop_requested(); ++burst) {
                // Even bursts are noise and odd ones zeros, so playing starts with sound at once.
                for (int16_t& s : chunk)
                    s = burst % 2 ? 0 : static_cast<int16_t>(sample(random));
                // The size is in bytes: 9600 samples of two bytes are 19200. The write blocks when
                // the server's buffer is full, which paces the loop without a sleep; a stop
                // request is seen after the current chunk.
                if (pa_simple_write(out, chunk.data(), chunk.size() * 2, nullptr) < 0)
                    break;
            }
            pa_simple_free(out);
        });
    }

private:
    // Its destructor requests the stop and joins, so the end of the player's scope ends the sound
    // too.
    std::jthread m_thread;
};

// The order of the bases matters. SoundEnvironment comes first, so PULSE_SERVER is set before
// MainWndTest is constructed, and it is unset only after MainWndTest has been destroyed.
class MusicLightTest : public SoundEnvironment, public MainWndTest {
protected:
    // Waits for the live keyboard before setting its music record, then shows the window at a
    // usable size, because PickMode works with real clicks that need visible controls.
    void SetUp() override {
        m_kb = Emulate(DeviceModel::Keyboard);
        ASSERT_TRUE(WaitUntil([this] { return KeyboardLive(); }));
        AudioLightSetting audio;
        audio.audioMode = 0; // rising columns
        audio.fgRed = 255;   // on black
        Keyboard()->SetAudioLightRecord(audio);
        m_wnd->ShowWindow(true);
        m_wnd->GetHWND()->resize(1000, 640);
        ASSERT_TRUE(WaitUntil([this] { return m_wnd->GetHWND()->isVisible(); }));
        QCoreApplication::processEvents();
    }
    // Chosen from the lighting panel's drop list with the mouse.
    void PickMode(int mode) {
        auto* combo = dynamic_cast<ui::CComboUI*>(m_wnd->GetPaintManager().FindSubControlByName(
            Keyboard(), QStringLiteral("light_combo_modeSelect")));
        ASSERT_NE(combo, nullptr);
        ASSERT_TRUE(ChooseLikeAUser(combo, mode)) << "mode " << mode; // an item per mode
        Settle();
        // Checked here so that a choice that did not take effect stops at this point and not as a
        // missing colour later.
        ASSERT_EQ(Keyboard()->PreviewMode(), mode);
    }
    // Whether the program records from the sound server, as the server sees it.
    bool Capturing() const { return !pulse.Pactl({"list", "short", "source-outputs"}).out.empty(); }
    // True once a live frame at the keyboard holds the colour (r, g, b) for some LED.
    bool FrameShows(std::uint8_t r, std::uint8_t g, std::uint8_t b, int ms) const {
        // The frame area is read again on each attempt, since the program keeps sending new
        // frames. The bound i + 2 < size skips an incomplete last triple.
        return WaitUntil(
            [&] {
                const std::vector<std::uint8_t> f = m_kb.core->Area(emu::MemoryArea::Frame);
                for (std::size_t i = 0; i + 2 < f.size(); i += 3)
                    if (f[i] == r && f[i + 1] == g && f[i + 2] == b)
                        return true;
                return false;
            },
            ms);
    }
    // Looks for the foreground set in SetUp: red above 100 with green and blue exactly 0. So (180,
    // 0, 0) counts, while a dim (90, 0, 0) or a mixed (180, 20, 0) does not.
    bool FrameHasRed(int ms) const {
        return WaitUntil(
            [&] {
                const std::vector<std::uint8_t> f = m_kb.core->Area(emu::MemoryArea::Frame);
                for (std::size_t i = 0; i + 2 < f.size(); i += 3)
                    if (f[i] > 100 && f[i + 1] == 0 && f[i + 2] == 0)
                        return true;
                return false;
            },
            ms);
    }

    EmulatedDevice m_kb;
};

TEST_F(MusicLightTest, PlayedSoundLightsTheRhythmModeOnTheKeyboard) {
    if (pulse.Server().empty())
        GTEST_SKIP() << "no sound server for the music test: " << pulse.Why();
    // The silent check comes before the player exists and waits its full 600 ms. It proves that
    // red seen afterwards comes from the sound and not from the mode itself.
    PickMode(29);
    // Silence draws the black background only.
    EXPECT_FALSE(FrameHasRed(600));
    BurstPlayer music(pulse.Server());
    EXPECT_TRUE(FrameHasRed(8000)) << "no live frame carried the music";
}

// Recording the sound costs a wake-up every 10 ms: it runs only while a
// device's music mode or the music window takes it, and starts at once.
TEST_F(MusicLightTest, TheSoundIsRecordedOnlyWhileSomethingTakesIt) {
    if (pulse.Server().empty())
        GTEST_SKIP() << "no sound server: " << pulse.Why();
    PickMode(18);
    // Mode 18 takes no sound. The wish to record is read directly, while the server is watched for
    // 300 ms, since a stream opened by mistake could show up a little later.
    EXPECT_FALSE(m_wnd->SoundCaptureWanted());
    EXPECT_FALSE(WaitUntil([this] { return Capturing(); }, 300)) << "recording for nobody";
    PickMode(29);
    // Read without waiting, as the choice alone must set it. The server gets up to three seconds,
    // because opening the stream takes time.
    EXPECT_TRUE(m_wnd->SoundCaptureWanted()) << "the choice itself starts the recording";
    EXPECT_TRUE(WaitUntil([this] { return Capturing(); }, 3000));
    PickMode(30); // the screen's colours, not the sound
    EXPECT_FALSE(m_wnd->SoundCaptureWanted());
    EXPECT_TRUE(WaitUntil([this] { return !Capturing(); }, 3000));

    PickMode(18);
    // Set only once the server has reported a recording stream with the music window open, so it
    // stays false if the window closes for any other reason.
    bool seenOpen = false;
    QTimer poll;
    // The click further down does not return while the music window is open, so the checks and the
    // closing have to run from this timer inside the window's own loop.
    QObject::connect(&poll, &QTimer::timeout, [&] {
        MusicWnd* w = m_wnd->MusicWindow();
        if (!w || !w->Built() || !w->GetHWND()->isVisible())
            return;
        // Closing on a timeout lets the blocked click return. seenOpen stays false, and the test
        // fails instead of hanging.
        if (!seenOpen && !WaitUntil([this] { return Capturing(); }, 3000))
            return w->Close(0);
        seenOpen = true;
        // Stopped before the click, so events handled during it cannot run this handler again.
        poll.stop();
        auto* close = w->GetHWND()->findChild<QWidget*>(QStringLiteral("closebtn"));
        if (!close || !ClickLikeAUser(close))
            w->Close(0);
    });
    poll.start(10);
    ASSERT_TRUE(ClickLikeAUser(m_wnd->GetPaintManager().FindControl("music_setting_btn")));
    EXPECT_TRUE(seenOpen) << "the music window shows levels it did not get";
    EXPECT_TRUE(WaitUntil([this] { return !Capturing(); }, 3000)) << "left recording";
}

TEST_F(MusicLightTest, ScreenColoursFillTheScreenColourMode) {
    PickMode(30);
    // Two colours of three values each; the frame is searched for the first one.
    const int colours[] = {0x40, 0x80, 0xC0, 3, 3, 3};
    m_wnd->OnCopyData(audio::CopyDataKind::ScreenColours, colours);
    // The keyboard gets colours dimmed by the brightness setting, so the expected values go
    // through the same scaling. The window's own copy stays undimmed, which is why 0xC0 is
    // compared as it is below.
    const std::uint8_t b = model::BrightnessAlpha(Keyboard()->GetLightSettingRecord().brightness);
    EXPECT_TRUE(
        FrameShows(model::Scaled(0x40, b), model::Scaled(0x80, b), model::Scaled(0xC0, b), 3000));
    EXPECT_EQ(m_wnd->LastScreenColours()[2], 0xC0);
}

// Mode 29 follows 30 to show that a music mode, which takes sound, does not keep the screen
// sampler going.
TEST_F(MusicLightTest, TheScreenIsSampledOnlyForTheScreenColourMode) {
    PickMode(18);
    EXPECT_TRUE(WaitUntil([this] { return !m_wnd->ScreenSamplerWanted(); }, 3000));
    PickMode(30);
    EXPECT_TRUE(WaitUntil([this] { return m_wnd->ScreenSamplerWanted(); }, 3000));
    PickMode(29);
    EXPECT_TRUE(WaitUntil([this] { return !m_wnd->ScreenSamplerWanted(); }, 3000));
}

TEST_F(MusicLightTest, CopiedBlocksNeverOverrunTheirBuffers) {
    // Far more values than either buffer takes: 500 for the spectrum and six for the colours.
    // Indexes 499 and 5 show that the part that fits is still copied up to its end.
    std::vector<int32_t> longer(4000, 7);
    m_wnd->OnCopyData(audio::CopyDataKind::Spectrum, longer);
    m_wnd->OnCopyData(audio::CopyDataKind::ScreenColours, longer);
    EXPECT_EQ(m_wnd->LastSpectrum()[499], 7);
    EXPECT_EQ(m_wnd->LastScreenColours()[5], 7);
    const int32_t unknown[] = {1, 2, 3};
    // Neither an unknown kind nor an empty block may touch the spectrum. Had the unknown block
    // been taken for one, element 0 would now be 1 instead of 7.
    m_wnd->OnCopyData(static_cast<audio::CopyDataKind>(9), unknown);
    m_wnd->OnCopyData(audio::CopyDataKind::Spectrum, {});
    EXPECT_EQ(m_wnd->LastSpectrum()[0], 7);
}

class MusicWindowTest : public MainWndTest {
protected:
    // Clicks "music_setting_btn" and runs `act` inside the window's modal loop.
    void OpenMusic(const std::function<void(MusicWnd&)>& act) {
        // Queued before the click is sent, because SendNotify returns only when the music window
        // has closed. For the same reason `act` must end by closing the window.
        QTimer::singleShot(0, [this, act] {
            ASSERT_TRUE(WaitUntil(
                [this] { return m_wnd->MusicWindow() && m_wnd->MusicWindow()->Built(); }));
            act(*m_wnd->MusicWindow());
        });
        ui::CControlUI* button = m_wnd->GetPaintManager().FindControl("music_setting_btn");
        ASSERT_NE(button, nullptr);
        m_wnd->GetPaintManager().SendNotify(button, QStringLiteral("click"));
        EXPECT_EQ(m_wnd->MusicWindow(), nullptr) << "the window is forgotten when it closes";
    }
    static ui::CControlUI* In(MusicWnd& w, const char* name) {
        return w.GetPaintManager().FindControl(QString::fromLatin1(name));
    }
    static void Send(MusicWnd& w, const char* name, const QString& type) {
        w.GetPaintManager().SendNotify(In(w, name), type);
    }
    // The option is switched first and the notification sent by hand after it, so the window's
    // handler finds the new tab already selected.
    static void SelectTab(MusicWnd& w, const char* name) {
        dynamic_cast<ui::COptionUI*>(In(w, name))->Selected(true, false);
        Send(w, name, QStringLiteral("selectchanged"));
    }
    static int Slider(MusicWnd& w, const char* name) {
        return dynamic_cast<ui::CSliderUI*>(In(w, name))->GetValue();
    }
    // Parsed from disk on each call, so it shows what has really been written and not what the
    // open window holds.
    Json::Value Saved() const {
        return json::ParseJsonFile(std::filesystem::path(m_data.Path()) / "Kestrelix" /
                                   "AudioFile.json");
    }
};

TEST_F(MusicWindowTest, EditsPresetsAndOkWritesThemKeepingTheRest) {
    OpenMusic([](MusicWnd& w) {
        // The factory presets: the first selected, red 9.
        EXPECT_TRUE(dynamic_cast<ui::COptionUI*>(In(w, "audio_select_tab1"))->IsSelected());
        EXPECT_EQ(Slider(w, "audio_r_slider"), 9);
        EXPECT_EQ(In(w, "audio_edit_name2")->GetText(), QStringLiteral("第二组"));
        SelectTab(w, "audio_select_tab2");
        EXPECT_EQ(Slider(w, "audio_b_slider"), 9); // preset 2's colour on the sliders
        dynamic_cast<ui::CSliderUI*>(In(w, "audio_g_slider"))->SetValue(9);
        Send(w, "audio_g_slider", QStringLiteral("valuechanged"));
        In(w, "audio_edit_name1")->SetText(QStringLiteral("Bass"));
        Send(w, "audio_edit_name1", QStringLiteral("killfocus"));
        // An empty name is not accepted: when the box loses the focus, the preset's former name
        // comes back.
        In(w, "audio_edit_name3")->SetText(QString());
        Send(w, "audio_edit_name3", QStringLiteral("killfocus"));
        EXPECT_EQ(In(w, "audio_edit_name3")->GetText(), QStringLiteral("第三组"));
        Send(w, "okbtn", QStringLiteral("click"));
    });
    const Json::Value info = Saved()["Device"]["AudioLightInfo"];
    // Colours count from 0 and names from 1. The second tab's green is therefore nStyleG1 and its
    // selection is nAudioStyle 1, while the text of audio_edit_name1 is saved as nStyleName1.
    EXPECT_EQ(info["nStyleG1"].asInt(), 9);
    EXPECT_EQ(info["nStyleB1"].asInt(), 9);
    EXPECT_EQ(info["nAudioStyle"].asInt(), 1);
    EXPECT_EQ(info["nStyleName1"].asString(), "Bass");
    EXPECT_EQ(info["nStyleName3"].asString(), "第三组");
}

TEST_F(MusicWindowTest, CloseChangesNothingAndTheSpectrumShowsWhileOpen) {
    Json::Value before;
    OpenMusic([this, &before](MusicWnd& w) {
        // Taken before the edit, so the comparison after closing shows that the moved red slider
        // never reached the file.
        before = Saved(); // the user's copy made from the factory file at start-up
        EXPECT_FALSE(before.isNull());
        SelectTab(w, "audio_select_tab4");
        dynamic_cast<ui::CSliderUI*>(In(w, "audio_r_slider"))->SetValue(1);
        Send(w, "audio_r_slider", QStringLiteral("valuechanged"));
        std::vector<int32_t> spectrum(500, 0);
        spectrum[7] = 4096;
        m_wnd->OnCopyData(audio::CopyDataKind::Spectrum, spectrum);
        auto* view = dynamic_cast<panels::CAudioRecordUI*>(In(w, "audio_record_view"));
        ASSERT_NE(view, nullptr);
        EXPECT_EQ(view->Levels()[7], 4096);
        Send(w, "closebtn", QStringLiteral("click"));
    });
    EXPECT_EQ(Saved(), before);
}

// A file that cannot be opened gives nullopt and an empty one an empty string, so the comparisons
// below can tell "no file" from "nothing in it". Binary mode keeps the bytes exact.
std::optional<std::string> FileText(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    if (!in)
        return std::nullopt;
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// "AudioFile.json" is in place once the program has started, before the music
// window is ever opened: made from the factory copy when missing or damaged
// (the damaged one kept beside it), the user's own left as it is.
TEST_F(MusicWindowTest, ThePresetsFileIsRestoredAtStartUp) {
    const std::filesystem::path user =
        std::filesystem::path(m_data.Path()) / "Kestrelix" / kAudioFileName;
    std::filesystem::path backup = user;
    // Appends to the name itself, giving "AudioFile.json.bak"; the / operator would make a path
    // below the file.
    backup += ".bak";
    const std::optional<std::string> factory =
        FileText(paths::DefaultDataFolder() / kAudioFileName);
    ASSERT_TRUE(factory.has_value());
    EXPECT_EQ(FileText(user), factory) << "the first start";

    // Valid JSON that lacks most presets and has a key of its own: it must survive byte for byte,
    // neither completed nor replaced.
    const std::string own = R"({"Device":{"AudioLightInfo":{"nAudioStyle":2}},"Other":1})";
    struct Case {
        const char* name;
        std::optional<std::string> before; // null: no file
        std::optional<std::string> after;
        std::optional<std::string> kept; // what "AudioFile.json.bak" holds
    };
    const Case cases[] = {
        {"deleted", std::nullopt, factory, std::nullopt},
        {"damaged", "{\"Device\": [", factory, "{\"Device\": ["},
        {"the user's own", own, own, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The running window is stopped and destroyed before the files change, so the next one
        // meets the prepared state at its own start.
        m_wnd->StopThreads();
        m_wnd.reset();
        std::filesystem::remove(user);
        std::filesystem::remove(backup);
        // The temporary stream closes at the end of the statement, so the content is on disk
        // before the new window starts.
        if (c.before)
            std::ofstream(user, std::ios::binary) << *c.before;
        // Started again, as the user starts the program.
        m_wnd = std::make_unique<CMainWnd>(&m_ctx, m_system);
        m_wnd->SetShellServices(&m_language, &m_skins);
        m_wnd->SetNoticeBus(QStringLiteral("kx-test-no-bus"));
        ASSERT_TRUE(m_wnd->Create(nullptr, "Kestrelix", 0, 0, 0, 800, 572));
        // The files are compared only after the first pass, when the start-up work on them is
        // done.
        ASSERT_TRUE(WaitUntil([this] { return m_wnd->FirstPassDone(); }));
        EXPECT_EQ(m_wnd->MusicWindow(), nullptr);
        EXPECT_EQ(FileText(user), c.after);
        EXPECT_EQ(FileText(backup), c.kept);
    }
}

TEST(AudioRecordView, BarsScaleToTheControlHeight) {
    struct Case {
        int32_t level;
        int height;
        // A level of 8192 fills the control: 4096 of 8192 at height 52 gives 26. Higher levels
        // stop at the full height and negative ones at 0.
        int bar;
    } cases[] = {{0, 52, 0}, {8192, 52, 52}, {4096, 52, 26}, {20000, 52, 52}, {-5, 52, 0}};
    for (const Case& c : cases)
        EXPECT_EQ(panels::CAudioRecordUI::BarHeight(c.level, c.height), c.bar) << c.level;
}

} // namespace
} // namespace kx::test
