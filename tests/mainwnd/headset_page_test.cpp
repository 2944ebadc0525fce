// The headset page in the main window with the emulated headset and the
// simulated audio chip: the page arrives with its panels, the equaliser,
// user presets, microphone, monitoring and voice changer reach the chip and
// the profile, the lamps reach the headset as output reports, and a lighting
// change is written to the headset's record.
#include "main_wnd_fixture.h"

#include "app/msg_wnd.h"
#include "device/model/headset/corvanta_di6533_device.h"
#include "device/protocol/headset_defs.h"
#include "firmware/headset/headset_model.h"
#include "panels/voice6533_control_ui.h"
#include "platform/audioconf/simulated_chip.h"
#include "support/user_input.h"

namespace kx::test {
namespace {

using emu::DeviceModel;
using namespace proto::hs;
using audioconf::Direction;
using audioconf::SimulatedChip;

// Base of the headset tests. The action helpers bring the control's tab to the front, press the
// control through simulated user input and then wait for the device's command queue, so a test can
// check chip, profile and panel as soon as a helper returns. Helpers that reach through Hs() need
// a connected headset, which is why each test first asserts that Hs() is not null.
class HeadsetPageTest : public MainWndTest {
protected:
    // The dialog callback goes in before the headset is plugged, so a message raised while
    // connecting is recorded too. The checks here are EXPECT, since a constructor cannot use the
    // fatal ASSERT forms; a failed connection therefore does not stop the test body from running.
    HeadsetPageTest() {
        m_wnd->SetDialogs(
            [this](const QString& id, MsgButtons) {
                // Each message box is answered at once with 1, and its id is kept so that tests
                // can tell whether and what the user was asked.
                m_asked.push_back(id);
                return 1;
            },
            {});
        m_headset = Emulate(DeviceModel::Headset);
        // The null checks come first in the chain because the entry and its device may not exist
        // yet while the wait polls. An empty command queue means the reads made on connecting are
        // over and will not mix with a test's own writes.
        EXPECT_TRUE(WaitUntil([this] {
            return HsEntry() && HsEntry()->IsShown() && Hs() && Hs()->PreviewRunning() &&
                   !Hs()->CommandsPending();
        }));
        if (Hs())
            m_wnd->ShowEntry(m_wnd->EntryOfPage(kPageHeadset), true, true);
        m_wnd->ShowWindow(true);
        m_wnd->GetHWND()->resize(1000, 640);
        EXPECT_TRUE(WaitUntil([this] { return m_wnd->GetHWND()->isVisible(); }));
        QCoreApplication::processEvents();
    }
    panels::CDeviceOptionUI* HsEntry() const {
        return m_wnd->Entry(m_wnd->EntryOfPage(kPageHeadset));
    }
    model::CCorvantaDI6533Device* Hs() const {
        panels::CDeviceOptionUI* e = HsEntry();
        return e ? dynamic_cast<model::CCorvantaDI6533Device*>(e->GetDevice()) : nullptr;
    }
    // Dereferences both Hs() and the cast, so it may be called only once the headset is connected
    // and its audio backend is the simulated chip.
    SimulatedChip& Chip() const { return *dynamic_cast<SimulatedChip*>(Hs()->AudioConf()); }
    // Null means either that the headset's page has no control of that name or that the control is
    // not a T.
    template <class T = ui::CControlUI> T* Control(const QString& name) const {
        return dynamic_cast<T*>(m_wnd->GetPaintManager().FindSubControlByName(Hs(), name));
    }
    void Notify(const QString& name, const char* type) {
        ui::CControlUI* c = Control(name);
        ASSERT_NE(c, nullptr) << name.toStdString();
        m_wnd->GetPaintManager().SendNotify(c, QString::fromLatin1(type));
        EXPECT_TRUE(Hs()->WaitForCommands());
    }
    // The tab a control is on, clicked when it is not the one shown.
    void ShowTabOf(const QString& name) {
        // The name's prefix picks the tab: magic_option_3 leads to magic_Op_tab and
        // light_combo_modeSelect to deng_Op_tab. Names with neither prefix, such as
        // 6533_MicIn_slider or hs_EQ_btn_save, fall through to the voice tab.
        const QString tab = name.startsWith("magic_")   ? QStringLiteral("magic_Op_tab")
                            : name.startsWith("light_") ? QStringLiteral("deng_Op_tab")
                                                        : QStringLiteral("6533_voice_Op_tab");
        auto* option = Control<ui::COptionUI>(tab);
        ASSERT_NE(option, nullptr) << tab.toStdString();
        if (!option->IsSelected()) {
            ASSERT_TRUE(ClickLikeAUser(option)) << tab.toStdString();
        }
        EXPECT_TRUE(Hs()->WaitForCommands());
    }
    // What a user does on the control's tab: a click, a drag of a slider.
    void Click(const QString& name) {
        ShowTabOf(name);
        ASSERT_TRUE(ClickLikeAUser(Control(name))) << name.toStdString();
        EXPECT_TRUE(Hs()->WaitForCommands());
    }
    void Select(const QString& option) { Click(option); }
    void Toggle(const QString& check) { Click(check); }
    void Slide(const QString& slider, int value) {
        ShowTabOf(slider);
        auto* s = Control<ui::CSliderUI>(slider);
        ASSERT_NE(s, nullptr) << slider.toStdString();
        // For example, a slider at 55 asked for 55 goes to 54 first and then back to 55. At its
        // minimum it steps up by one instead, so the detour stays in range.
        if (s->GetValue() == value) { // a move to where it is changes nothing: from beside it
            ASSERT_TRUE(SlideLikeAUser(s, value > s->GetMinValue() ? value - 1 : value + 1));
        }
        const ::testing::AssertionResult moved = SlideLikeAUser(s, value);
        if (!m_refusing) { // a refused level springs back under the pointer
            ASSERT_TRUE(moved) << slider.toStdString();
        }
        EXPECT_TRUE(Hs()->WaitForCommands());
    }
    // Returns 0 when the click raised a message and 1 when it did not. A 1 does not prove that a
    // preset was stored: a save refused silently also gives 1, so callers check the preset names
    // as well.
    int SaveAs(const QString& name) {
        Panel()->SetPresetName(name);
        const std::size_t asked = m_asked.size();
        Click("hs_EQ_btn_save");
        return m_asked.size() > asked ? 0 : 1;
    }
    panels::CVoice6533ControlUI* Panel() const {
        return Control<panels::CVoice6533ControlUI>("Voice6533ControlItem");
    }
    // The profile as saved on disk.
    Json::Value Saved() const {
        // Parses the file again on each call, so a comparison sees what is on disk and not the
        // settings held in memory.
        return json::ParseJsonFile(Hs()->HeadsetProfile().GetProfilePath())["Device"][0];
    }
    emu::HeadsetFirmware* Firmware() const {
        return dynamic_cast<emu::HeadsetFirmware*>(m_headset.firmware);
    }

    EmulatedDevice m_headset;
    bool m_refusing = false; // the chip refuses the write the step makes
    std::vector<QString> m_asked;
};

TEST_F(HeadsetPageTest, ArrivesWithItsPanelsAndTheChipsState) {
    ASSERT_NE(Hs(), nullptr);
    EXPECT_EQ(Hs()->GetClass(), QStringLiteral("CorvantaDI6533Device"));
    EXPECT_EQ(m_wnd->SelectedDevice(), Hs());
    for (int i = 0; i < kLamps; ++i)
        EXPECT_NE(Hs()->LightButton(i), nullptr) << i;
    // Lamp indexes run from 0 to kLamps - 1; one past the end gives null.
    EXPECT_EQ(Hs()->LightButton(kLamps), nullptr);
    EXPECT_NE(Panel(), nullptr);
    EXPECT_NE(Control("MagicControlItem"), nullptr);
    EXPECT_NE(Control("6533_eq_curve"), nullptr);
    // The chip's earphone is the playback endpoint: the speakers are unplugged.
    EXPECT_EQ(Hs()->PlaybackEndpoint().name, "Headset Earphone");
    EXPECT_EQ(Hs()->RecordingEndpoint().name, "Headset Microphone");
    // The chip's own microphone state wins over the profile's.
    EXPECT_EQ(Hs()->Settings().micInValue, 80);
    EXPECT_EQ(Hs()->Settings().micMonitorSelect, 0);
    EXPECT_EQ(Panel()->GetMicLevel(), 80);
    EXPECT_EQ(Panel()->GetEqType(), 5) << "the template's flat preset";
    EXPECT_TRUE(m_asked.empty());
    // Its tabs: lighting, voice and the voice changer; no tab without a control in it.
    m_wnd->ShowWindow(true);
    QCoreApplication::processEvents();
    for (const char* tab : {"deng_Op_tab", "6533_voice_Op_tab", "magic_Op_tab"})
        EXPECT_TRUE(Control(QString::fromLatin1(tab))->IsVisible()) << tab;
    EXPECT_FALSE(Control("Virtual7.1_Op_tab")->IsVisible()) << "a tab holding only a sentence";
}

TEST_F(HeadsetPageTest, PresetSixWritesItsBandsAndStoresThem) {
    ASSERT_NE(Hs(), nullptr);
    // Forgets the writes made while connecting, so the values found below must come from choosing
    // the preset.
    Chip().ClearWrites();
    Select("6533_eq_option_6");
    const std::vector<std::int32_t> six = {7, 14, -13, -6, -1, 8, 13, 7, 2, 6};
    EXPECT_EQ(Chip().LastWrite("Enable_EQ_GFX"), "1");
    for (int i = 0; i < 10; ++i) {
        // The chip counts its sliders from 1, the panel and the profile from 0: band 0 is
        // EQ_Slider1 and holds 7, band 9 is EQ_Slider10 and holds 6.
        EXPECT_EQ(Chip().LastWrite("EQ_Slider" + std::to_string(i + 1)), std::to_string(six[i]));
        EXPECT_EQ(Panel()->GetBand(i), six[i]);
        EXPECT_EQ(Saved()["EQHzValueInfo"][6][i]["value"].asInt(), six[i]);
    }
    EXPECT_EQ(Saved()["SystemSetStages"]["EqType"].asInt(), 6);
}

TEST_F(HeadsetPageTest, MovedBandSwitchesToUserTypeWithoutTouchingTheProfile) {
    ASSERT_NE(Hs(), nullptr);
    Select("6533_eq_option_3");
    const Json::Value before = Saved();
    Slide("6533_eq_hz_slider_2", 9);
    EXPECT_EQ(Chip().LastWrite("EQ_Slider3"), "9");
    // Type 13 with user preset -1 is the state of a curve changed by hand that belongs to no saved
    // preset.
    EXPECT_EQ(Panel()->GetEqType(), 13);
    EXPECT_EQ(Panel()->SelectedUserPreset(), -1);
    EXPECT_TRUE(Control("custom_eq_option_layout")->IsEnabled());
    EXPECT_EQ(Saved(), before) << "nothing is kept until a preset is saved";
    // The device's stored bands still hold the preset's 0 while the chip already plays 9.
    EXPECT_EQ(Hs()->Bands()[2], 0) << "preset 3's band";
}

TEST_F(HeadsetPageTest, UserPresetsAreUniqueAtMostTwentyAndDeletingTheLastReturnsToPresetOne) {
    ASSERT_NE(Hs(), nullptr);
    Slide("6533_eq_hz_slider_0", 4);
    EXPECT_EQ(SaveAs("Night"), 1);
    EXPECT_EQ(Hs()->UserPresetNames(), std::vector<std::string>{"Night"});
    EXPECT_EQ(Saved()["CustomEQHzValueInfo"][0][0]["value"].asInt(), 4);
    EXPECT_EQ(Panel()->SelectedUserPreset(), 0);
    EXPECT_EQ(Panel()->GetPresetName(), QString());
    // A name that differs only in case is taken.
    EXPECT_EQ(SaveAs("NIGHT"), 0);
    ASSERT_FALSE(m_asked.empty());
    EXPECT_EQ(m_asked.back(), QStringLiteral("message_text_5"));
    // Nineteen more names on top of "Night" fill the list to its limit of 20.
    for (int i = 1; i < 20; ++i)
        EXPECT_EQ(SaveAs(QStringLiteral("P%1").arg(i)), 1) << i;
    EXPECT_EQ(Hs()->UserPresetNames().size(), 20u);
    EXPECT_EQ(SaveAs("Twenty-first"), 1) << "refused without a message";
    EXPECT_EQ(Hs()->UserPresetNames().size(), 20u);
    EXPECT_EQ(Panel()->UserPresetCount(), 20);

    // Delete all: the last one leaves preset 1 on the panel, the profile and the chip.
    for (int left = 20; left > 0; --left) {
        // Index 0 exists as long as one preset is left, so the loop need not follow how the others
        // move up after a deletion.
        Panel()->SelectUserPreset(0);
        Click("hs_EQ_btn_delete");
        EXPECT_EQ(Panel()->UserPresetCount(), left - 1);
    }
    EXPECT_EQ(Panel()->GetEqType(), 1);
    EXPECT_EQ(Hs()->Settings().eqType, 1);
    EXPECT_EQ(Saved()["CustomEQNameInfo"].size(), 0u);
    EXPECT_EQ(Panel()->GetBand(0), 7);
    EXPECT_EQ(Chip().LastWrite("EQ_Slider1"), "7") << "the chip plays preset 1 again";
    EXPECT_FALSE(Control("custom_eq_option_layout")->IsEnabled());
}

TEST_F(HeadsetPageTest, AudioControlsReachTheChipAndFailuresChangeNothing) {
    ASSERT_NE(Hs(), nullptr);
    struct Case {
        const char* what;
        std::function<void()> act;
        const char* property;
        std::string written;
        std::function<std::int32_t()> kept;
        std::int32_t expected;
    };
    // The rows run in order on one headset, so each starts from the state the previous one left.
    // The chip's values differ from the kept ones: level 55 is written as 0.55, the mute
    // properties are inverted (microphone off writes 1, monitoring on writes 0), and voice 3 is
    // written as 2 because the chip counts from 0.
    const std::vector<Case> cases = {
        {"microphone level", [this] { Slide("6533_MicIn_slider", 55); }, "VolumeScalarControl",
         "0.55", [this] { return Hs()->Settings().micInValue; }, 55},
        {"monitoring level", [this] { Slide("6533_MicMoniter_slider", 29); },
         "AAVolumeScalarControl", "0.29", [this] { return Hs()->Settings().micMonitorValue; }, 29},
        {"microphone off", [this] { Toggle("6533_MicIn_option"); }, "MuteControl", "1",
         [this] { return Hs()->Settings().micInSelect; }, 0},
        {"monitoring on", [this] { Toggle("6533_MicMoniter_option"); }, "AAMuteControl", "0",
         [this] { return Hs()->Settings().micMonitorSelect; }, 1},
        {"voice changer on", [this] { Toggle("magic_enable_option"); }, "Enable_MAGICVOICE", "1",
         [this] { return Hs()->Settings().magicEnable; }, 1},
        {"voice 3", [this] { Select("magic_option_3"); }, "MagicVoice_Selection", "2",
         [this] { return Hs()->Settings().magicType; }, 3},
    };
    // Each action is done twice, first with the chip refusing that property and then with the
    // failure cleared. For the check boxes this also proves that the refused click left the box as
    // it was: had it flipped, the second click would ask for the opposite value.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::int32_t before = c.kept();
        const Json::Value saved = Saved();
        Chip().FailProperty(c.property, Direction::Write);
        m_refusing = true;
        c.act();
        m_refusing = false;
        EXPECT_EQ(c.kept(), before) << "a refused write is not kept";
        EXPECT_EQ(Saved(), saved) << "nor saved";
        Chip().ClearFailures();
        c.act();
        EXPECT_EQ(Chip().LastWrite(c.property), c.written);
        EXPECT_EQ(c.kept(), c.expected);
    }
    EXPECT_EQ(Chip().LastWrite("Enable_MICECHO"), "0") << "echo off with the voice changer";
    EXPECT_EQ(Saved()["SystemSetStages"]["MicInValue"].asInt(), 55);
    EXPECT_EQ(Saved()["SystemSetStages"]["MagicType"].asInt(), 3);
    // Levels read back are rounded: 0.29 is 29.
    Hs()->OnConnected();
    EXPECT_TRUE(Hs()->WaitForCommands());
    // In double arithmetic 0.29 * 100 comes out just below 29, so cutting off the fraction would
    // give 28.
    EXPECT_EQ(Hs()->Settings().micMonitorValue, 29);
}

TEST_F(HeadsetPageTest, LampsReachTheHeadsetAndLightingWritesTheRecord) {
    ASSERT_NE(Hs(), nullptr);
    ASSERT_NE(Firmware(), nullptr);
    // Static red at full brightness: every lamp at the 247 cap.
    ShowTabOf("light_combo_modeSelect");
    ASSERT_TRUE(ChooseLikeAUser(Control<ui::CComboUI>("light_combo_modeSelect"), 3));
    EXPECT_TRUE(Hs()->WaitForCommands());
    // The record is copied here, after the queue has drained; taken earlier, it could still hold
    // the old mode.
    const auto area = m_headset.core->Area(emu::MemoryArea::Profile);
    EXPECT_EQ(area[rec::kMode], 3) << "the record of profile 0 takes the mode";
    // This byte of the emulated record starts as 0xC0 plus its own offset, so a write that covered
    // it with anything else would show.
    EXPECT_EQ(area[rec::kKeptFirst], 0xC0 + rec::kKeptFirst) << "the headset's own bytes stay";
    // The preview thread sends the lamps itself, page seen or not.
    EXPECT_TRUE(WaitUntil([this] {
        // A push consists of several reports, and the thread may be in the middle of one. The wait
        // ends on a whole number of pushes whose first level matches the current picture; asking
        // for a level above 0 keeps lamps that are still dark on both sides from passing as a
        // match.
        const auto levels = Firmware()->LampLevels();
        return Firmware()->LampReports().size() % kLampReportsPerPush == 0 &&
               levels[0][0] == Hs()->LampReportsNow()[0][kLampOffLevels] && levels[0][0] > 0;
    }));
    const auto sent = Firmware()->LampReports();
    // Fatal on purpose: the iterator arithmetic below needs at least one whole push in the list.
    ASSERT_GE(sent.size(), kLampReportsPerPush);
    EXPECT_EQ(sent.size() % kLampReportsPerPush, 0u) << "whole pushes of twelve";
    const std::vector<LampReport> last(sent.end() - kLampReportsPerPush, sent.end());
    EXPECT_EQ(last, Hs()->LampReportsNow());
}

} // namespace
} // namespace kx::test
