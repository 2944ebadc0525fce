// The keyboard's lighting panel in the main window: each control's change
// reaches the profile, the preview and the emulated keyboard's record. The
// window is shown at a user's size and the controls are pressed, dragged and
// typed into through real mouse and key events.
#include "main_wnd_fixture.h"

#include "device/model/keyboard/keyboard_record.h"
#include "panels/light_control_ui.h"
#include "support/user_input.h"

#include <QImage>
#include <QLineEdit>

#include <functional>
#include <optional>
#include <string>

namespace kx::test {
namespace {

using emu::DeviceModel;
namespace record = model::record;

class LightPanelTest : public MainWndTest {
protected:
    void SetUp() override {
        m_kb = Emulate(DeviceModel::Keyboard);
        ASSERT_TRUE(WaitUntil([this] { return KeyboardLive(); }));
        m_panel = m_wnd->LightPanelOf(Keyboard());
        ASSERT_NE(m_panel, nullptr) << "the keyboard page has no lighting panel";
        m_wnd->ShowWindow(true);
        m_wnd->GetHWND()->resize(1000, 640);
        ASSERT_TRUE(WaitUntil([this] { return m_wnd->GetHWND()->isVisible(); }));
        QCoreApplication::processEvents();
    }
    template <class T = ui::CControlUI> T* Control(const std::string& name) const {
        return dynamic_cast<T*>(m_wnd->GetPaintManager().FindSubControlByName(
            Keyboard(), QString::fromStdString(name)));
    }
    // A control's notification alone, for what no user reaches directly.
    void Notify(const std::string& name, const char* type) {
        ui::CControlUI* c = Control(name);
        ASSERT_NE(c, nullptr) << name;
        m_wnd->GetPaintManager().SendNotify(c, QString::fromLatin1(type));
        Settle();
    }
    // What a user does: a click, a choice from a drop list, a drag of a
    // slider, a colour picked, text typed (and Enter).
    void Press(const std::string& name) {
        ASSERT_TRUE(ClickLikeAUser(Control(name))) << name;
        Settle();
    }
    // A check or option clicked when it does not show the wanted state.
    void Tick(const std::string& name, bool on = true) {
        auto* option = Control<ui::COptionUI>(name);
        ASSERT_NE(option, nullptr) << name;
        if (option->IsSelected() != on)
            Press(name);
        ASSERT_EQ(option->IsSelected(), on) << name;
    }
    void Choose(const std::string& combo, int item) {
        ASSERT_TRUE(ChooseLikeAUser(Control<ui::CComboUI>(combo), item)) << combo;
        Settle();
    }
    void PickMode(int mode) { Choose("light_combo_modeSelect", mode); }
    void Slide(const std::string& slider, int value) {
        ASSERT_TRUE(SlideLikeAUser(Control<ui::CSliderUI>(slider), value)) << slider;
        Settle();
    }
    void Type(const std::string& edit, const QString& text) {
        ASSERT_TRUE(TypeLikeAUser(Control(edit), text)) << edit;
        Settle();
    }
    // Full brightness (the strip's right end), then the square's top row (full
    // saturation) just short of two thirds across: blue, with some green.
    void PickBlue(const std::string& palette) {
        auto* p = Control<ui::CColorPaletteUI>(palette);
        ASSERT_NE(p, nullptr) << palette;
        ASSERT_TRUE(ClickLikeAUserAt(p, QPoint(p->width() - 1, p->height() - 2))) << palette;
        ASSERT_TRUE(ClickLikeAUserAt(p, QPoint(p->width() * 2 / 3 - 1, 0))) << palette;
        Settle();
    }
    std::vector<std::uint8_t> DeviceRecord() const {
        return m_kb.core->Area(emu::MemoryArea::Profile);
    }
    LightSetting Light() const { return Keyboard()->GetLightSettingRecord(); }

    EmulatedDevice m_kb;
    panels::CLightControlUI* m_panel = nullptr;
};

TEST_F(LightPanelTest, ModeBrightnessSpeedAndDirectionReachRecordProfileAndPreview) {
    // Speed and direction are set in the first mode (the static mode 18 has
    // them disabled) and stay with the light setting.
    Slide("deng_speed_slider", 1);
    Tick("deng_FXR_check"); // so that the left one is a change
    Tick("deng_FXL_check");
    PickMode(18);
    EXPECT_EQ(Keyboard()->PreviewMode(), 18);
    EXPECT_EQ(Keyboard()->Profile().ReadLightInfo().mode, 18);
    EXPECT_EQ(DeviceRecord()[record::kMode], 18);

    Slide("deng_light_slider", 2);
    const std::vector<std::uint8_t> rec = DeviceRecord();
    EXPECT_EQ(rec[record::kBrightness], 2);
    EXPECT_EQ(rec[record::kSpeed], 4 - 1) << "speed goes out as 4 - speed";
    EXPECT_EQ(rec[record::kDirection], 1);
    EXPECT_EQ(Keyboard()->Profile().ReadLightInfo().brightness, 2);
    EXPECT_FALSE(Control<ui::COptionUI>("deng_FXR_check")->IsSelected());

    // The preview follows: static white at brightness 2 shows alpha 135.
    Type("deng_edit_R", "255");
    Type("deng_edit_G", "255");
    Type("deng_edit_B", "255");
    ASSERT_TRUE(WaitUntil([this] { return Keyboard()->GetPreviewColor(43).alpha == 135; }));
    EXPECT_EQ(Keyboard()->GetPreviewColor(43).red, 255);
}

TEST_F(LightPanelTest, EditsClampAndShowWhatTheyTook) {
    Tick("deng_7color_check");
    ASSERT_EQ(Light().multicolor, 1);

    const struct {
        const char* edit;
        QString typed;
        QString shown;
        int component; // 0 red, 1 green, 2 blue
        int value;
    } cases[] = {
        {"deng_edit_G", "300", "255", 1, 255},
        {"deng_edit_B", "", "0", 2, 0},
        {"deng_edit_R", "99999999999", "255", 0, 255},
        {"deng_edit_R", "17", "17", 0, 17},
    };
    for (const auto& c : cases) {
        Type(c.edit, c.typed);
        EXPECT_EQ(Control(c.edit)->GetText(), c.shown) << c.edit << " " << c.typed.toStdString();
        const LightSetting l = Light();
        const int got[] = {l.red, l.green, l.blue};
        EXPECT_EQ(got[c.component], c.value) << c.edit;
        EXPECT_EQ(DeviceRecord()[record::kRed + static_cast<std::size_t>(c.component)], c.value);
        EXPECT_EQ(l.multicolor, 0);
        EXPECT_FALSE(m_panel->GetMulticolor());
        EXPECT_EQ(m_panel->GetPaletteColor() & 0xFFFFFFu,
                  panels::ArgbOf(l.red, l.green, l.blue) & 0xFFFFFFu);
    }
}

TEST_F(LightPanelTest, PresetAndPaletteSetTheColourEverywhere) {
    const quint32 preset = m_panel->GetPresetColor(2);
    ASSERT_NE(preset, 0u);
    Press("color_option_2");
    EXPECT_EQ(Light().red, panels::RedOf(preset));
    EXPECT_EQ(Light().green, panels::GreenOf(preset));
    EXPECT_EQ(DeviceRecord()[record::kGreen], panels::GreenOf(preset));
    EXPECT_EQ(m_panel->GetColorText(1), QString::number(panels::GreenOf(preset)));
    EXPECT_EQ(Control("deng_colordp_btn")->GetBkColor(), preset);

    PickBlue("deng_Color_Pallet");
    EXPECT_EQ(Light().blue, 255);
    EXPECT_EQ(Light().red, 0);
    EXPECT_EQ(DeviceRecord()[record::kBlue], 255);
    EXPECT_EQ(m_panel->GetColorText(2), "255");
}

// Any change of the keyboard's own light setting from the panel takes it out
// of the light synchronisation.
TEST_F(LightPanelTest, EveryLightingChangeLeavesSynchronisation) {
    // Each control is changed in a mode that offers it: the colour and effect
    // controls in the first mode, the ZZCC combo in mode 16, the custom group
    // in mode 19.
    const struct {
        const char* control;
        std::function<void()> change;
    } changes[] = {
        {"deng_light_slider",
         [this] {
             Slide("deng_light_slider",
                   Control<ui::CSliderUI>("deng_light_slider")->GetValue() == 1 ? 2 : 1);
         }},
        {"deng_speed_slider",
         [this] {
             Slide("deng_speed_slider",
                   Control<ui::CSliderUI>("deng_speed_slider")->GetValue() == 1 ? 2 : 1);
         }},
        {"deng_7color_check", [this] { Press("deng_7color_check"); }},
        {"deng_FXR_check", [this] { Press("deng_FXR_check"); }},
        {"deng_edit_R", [this] { Type("deng_edit_R", "123"); }},
        {"deng_Color_Pallet", [this] { PickBlue("deng_Color_Pallet"); }},
        {"color_option_3", [this] { Press("color_option_3"); }},
        {"light_combo_modeSelect", [this] { PickMode(16); }},
        {"light_combo_ZZCCmodeSelect", [this] { Choose("light_combo_ZZCCmodeSelect", 1); }},
        {"light_combo_modeSelect", [this] { PickMode(19); }},
        {"light_combo_custommodeSelect", [this] { Choose("light_combo_custommodeSelect", 2); }},
    };
    for (const auto& c : changes) {
        Keyboard()->CommandTransport().SetSynchronised(true);
        c.change();
        EXPECT_FALSE(Keyboard()->CommandTransport().IsSynchronised()) << c.control;
    }
    EXPECT_EQ(DeviceRecord()[record::kSecondMode], 1);
    EXPECT_EQ(DeviceRecord()[record::kCustomGroup], 2);
}

TEST_F(LightPanelTest, KeyPaintedInCustomModeLandsInTheKeyboardsColourGroup) {
    constexpr int kQ = 43;
    PickMode(19);
    Choose("light_combo_custommodeSelect", 3);
    Type("deng_edit_R", "10");
    Type("deng_edit_G", "200");
    Type("deng_edit_B", "30");
    ASSERT_EQ(Keyboard()->GetFunctionTab(), 1);
    Press("key_" + std::to_string(kQ));

    const std::size_t led = Keyboard()->Maps().ledOf[kQ];
    const std::vector<std::uint8_t> group = m_kb.core->Area(emu::MemoryArea::Colors, 3);
    EXPECT_EQ((std::vector<int>{group[3 * led], group[3 * led + 1], group[3 * led + 2]}),
              (std::vector<int>{10, 200, 30}));
    EXPECT_EQ(Keyboard()->Profile().ReadProfileColors(3, 170)[kQ].green, 200);
    EXPECT_EQ(DeviceRecord()[record::kCustomGroup], 3);

    // Filling lights every key in the group; clearing darkens them.
    Press("custom_bright_color_btn");
    const std::size_t esc = Keyboard()->Maps().ledOf[0];
    EXPECT_EQ(m_kb.core->Area(emu::MemoryArea::Colors, 3)[3 * esc + 1], 200);
    Press("custom_off_color_btn");
    EXPECT_EQ(m_kb.core->Area(emu::MemoryArea::Colors, 3)[3 * led + 1], 0);
    EXPECT_EQ(Keyboard()->Profile().ReadProfileColors(3, 170)[kQ].green, 0);
}

TEST_F(LightPanelTest, KeyClickOutsideTheLightingTabPaintsNothing) {
    PickMode(19);
    Type("deng_edit_R", "77");
    const std::vector<std::uint8_t> before = m_kb.core->Area(emu::MemoryArea::Colors, 0);
    Press("key_Op_tab");
    ASSERT_EQ(Keyboard()->GetFunctionTab(), 2);
    Press("key_43");
    EXPECT_EQ(m_kb.core->Area(emu::MemoryArea::Colors, 0), before);
}

// The panel has to follow a mode it didn't set itself: 18 while the game light is on, then the
// user's 3.
TEST_F(LightPanelTest, GameLightShowsItsModeAndTheUsersModeComesBackToThePanel) {
    PickMode(3);
    std::optional<bool> taken;
    m_wnd->GameEvent(0, 0, 18, [&taken](bool ok) { taken = ok; });
    // The answer comes through the callback, which writes to a local variable, so the test must
    // stay here until it has arrived.
    ASSERT_TRUE(WaitUntil([&] { return taken.has_value(); }, 8000));
    EXPECT_EQ(m_panel->GetMode(), 18);
    // The user's mode is put back about five seconds after the event; eight seconds leave room for
    // that.
    ASSERT_TRUE(WaitUntil([this] { return !m_wnd->GameRestorePending(); }, 8000));
    EXPECT_EQ(m_panel->GetMode(), 3);
}

// "Same mode" is offered while two or more devices are connected (on the
// pages whose table has it: the mouse pad's, here on the keyboard's panel).
TEST_F(LightPanelTest, SameModeIsOfferedWhileASecondDeviceIsConnected) {
    // Type 3 is the mouse pad's table, which offers the option in mode 1. The panel still belongs
    // to the keyboard, so only the number of connected devices changes during the test.
    m_panel->SetPanelDeviceType(3);
    m_panel->SelectMode(1);
    EXPECT_FALSE(Control("deng_same_mode")->IsVisible());
    emu::VirtualDevice& mouse = Plug(DeviceModel::Mouse);
    ASSERT_TRUE(WaitUntil([this] { return m_wnd->ConnectedEntries() == 2; }));
    // The mode isn't selected again after plugging or unplugging: the panel has to update the
    // option by itself when the number of devices changes.
    EXPECT_TRUE(Control("deng_same_mode")->IsVisible());
    mouse.Unplug();
    ASSERT_TRUE(WaitUntil([this] { return m_wnd->ConnectedEntries() == 1; }));
    EXPECT_FALSE(Control("deng_same_mode")->IsVisible());
}

// A mode that leaves the colour to the device disables the colour group: its
// presets, edits and multicolour check look disabled, and keep showing their
// colours and state.
TEST_F(LightPanelTest, DisabledColourControlsLookDisabledAndKeepTheirState) {
    m_wnd->GetHWND()->show();
    auto centre = [this](const char* name) {
        const QImage shot = Control(name)->grab().toImage();
        return shot.pixelColor(shot.width() / 2, shot.height() / 2);
    };
    auto* multi = Control<ui::COptionUI>("deng_7color_check");
    auto* edit = Control<ui::CEditUI>("deng_edit_R");
    ASSERT_TRUE(multi && edit);
    auto editColour = [edit] { return edit->GetNativeEdit()->palette().color(QPalette::Text); };
    m_panel->SelectMode(4);
    ASSERT_TRUE(Control("light_color_layout")->isEnabled());
    multi->Selected(true, false);
    const QColor preset = centre("color_option_1");
    const QImage multiOn = multi->grab().toImage();
    const QColor typed = editColour();

    m_panel->SelectMode(16); // the colour group disabled
    ASSERT_FALSE(Control("light_color_layout")->isEnabled());
    const QColor faded = centre("color_option_1");
    EXPECT_NE(faded, preset) << "a disabled preset looks active";
    EXPECT_EQ(faded.hue() / 10, preset.hue() / 10) << "a disabled preset shows another colour";
    EXPECT_NE(editColour(), typed) << "a disabled edit's text looks active";
    m_panel->SelectMode(19); // the multicolour check disabled, selected
    ASSERT_FALSE(multi->isEnabled());
    ASSERT_TRUE(multi->IsSelected());
    const QImage multiDisabledOn = multi->grab().toImage();
    EXPECT_NE(multiDisabledOn, multiOn) << "a disabled check looks enabled";
    multi->Selected(false, false);
    EXPECT_NE(multi->grab().toImage(), multiDisabledOn)
        << "a disabled check shows no difference between ticked and not";
    m_panel->SelectMode(4);
    EXPECT_EQ(centre("color_option_1"), preset);
    EXPECT_EQ(editColour(), typed);
}

// What each (device type, mode) shows and enables, from the layout tables.
TEST_F(LightPanelTest, GroupsFollowTheModeTableOfTheDeviceType) {
    enum Look { Hidden, Disabled, Enabled };
    // Each row is one lookup: type 1 in mode 16 hides the speed group, while mode 1 of the same
    // type shows and enables it. The rows for type 3 show that the flag alone isn't enough, as
    // mode 0 hides the option even with the flag set.
    const struct {
        int type, mode;
        bool sameMode;
        const char* control;
        Look look;
    } cases[] = {
        {1, 16, false, "deng_speed_layout", Hidden},
        {1, 16, false, "light_combo_ZZCCmodeSelectLayout", Enabled},
        {1, 16, false, "light_color_layout", Disabled},
        {1, 1, false, "light_combo_ZZCCmodeSelectLayout", Hidden},
        {1, 1, false, "deng_speed_layout", Enabled},
        {1, 19, false, "lightcustom_layout", Enabled},
        {1, 19, false, "deng_7color_check", Disabled},
        {1, 19, false, "deng_color_layout", Enabled},
        {1, 20, false, "deng_light_layout", Disabled},
        {1, 20, false, "deng_fx_layout", Disabled},
        {1, 2, false, "deng_fx_layout", Disabled},
        {1, 4, false, "deng_fx_layout", Enabled},
        {1, 29, false, "light_combo_AudiomodeSelectLayout", Enabled},
        {1, 30, false, "light_combo_AudiomodeSelectLayout", Hidden},
        {1, 31, false, "colorpallet_layout", Disabled},
        {1, 15, false, "deng_speed_layout", Disabled},
        {2, 11, false, "deng_speed_layout", Hidden},
        {2, 3, false, "deng_7color_check", Disabled},
        {2, 3, false, "deng_color_layout", Enabled},
        {2, 12, false, "deng_light_layout", Disabled},
        {3, 1, true, "deng_same_mode", Enabled},
        {3, 1, false, "deng_same_mode", Hidden},
        {3, 0, true, "deng_same_mode", Hidden},
        {7, 3, false, "deng_speed_layout", Disabled},
    };
    // The type and the flag go in before the mode, so that both are in place when the mode is
    // selected and its table entry applied.
    for (const auto& c : cases) {
        m_panel->SetPanelDeviceType(c.type);
        m_panel->SetSameModeFlag(c.sameMode);
        m_panel->SelectMode(c.mode);
        ui::CControlUI* control = Control(c.control);
        ASSERT_NE(control, nullptr) << c.control;
        // Visibility is asked first: a hidden control counts as Hidden whether it is enabled or
        // not.
        const Look look = !control->IsVisible()   ? Hidden
                          : !control->IsEnabled() ? Disabled
                                                  : Enabled;
        EXPECT_EQ(look, c.look) << "type " << c.type << " mode " << c.mode << " " << c.control;
    }
    // The direction options change their wording with type and mode. The left one reads clockwise
    // for type 1 in mode 5, but down to up for type 2 in mode 2.
    const struct {
        int type, mode, page;
        const char* left;
    } looks[] = {
        {1, 29, 1, "light_set_right_to_left_text"}, {1, 17, 0, "light_set_outside_to_inside_text"},
        {1, 5, 0, "light_set_clockwise_text"},      {2, 11, 1, "light_set_down_to_up_text"},
        {2, 2, 0, "light_set_down_to_up_text"},
    };
    for (const auto& l : looks) {
        m_panel->SetPanelDeviceType(l.type);
        m_panel->SelectMode(l.mode);
        EXPECT_EQ(m_panel->GetTabPage(), l.page) << l.type << "/" << l.mode;
        // The raw text is the string's id, so the check doesn't depend on the language in use.
        EXPECT_EQ(Control("deng_FXL_check")->GetTextRaw(), l.left) << l.type << "/" << l.mode;
    }
}

TEST_F(LightPanelTest, MusicColoursFollowTheSelectedColourType) {
    PickMode(29); // the music mode, whose colours these are
    Press("audio_FgColor_check");
    ASSERT_EQ(Keyboard()->GetAudioLightRecord().colorType, 1);
    Type("deng_audioedit_G", "300");
    EXPECT_EQ(Control("deng_audioedit_G")->GetText(), "255");
    EXPECT_EQ(Keyboard()->GetAudioLightRecord().fgGreen, 255);
    EXPECT_EQ(Keyboard()->Profile().ReadAudioLightInfo().fgGreen, 255);

    Press("audio_BkColor_check");
    Press("audiocolor_option_0");
    const quint32 preset = m_panel->GetAudioPresetColor(0);
    EXPECT_EQ(Keyboard()->GetAudioLightRecord().bkRed, panels::RedOf(preset));
    Press("Close_bkColor_btn");
    EXPECT_EQ(Keyboard()->GetAudioLightRecord().bkRed, 0);
    EXPECT_EQ(Keyboard()->GetAudioLightRecord().fgGreen, 255) << "the foreground stays";

    // The rings take no colour: their colour groups are disabled.
    Choose("light_combo_audiomodeSelect", 3);
    EXPECT_EQ(Keyboard()->Profile().ReadAudioLightInfo().audioMode, 3);
    EXPECT_FALSE(Control("light_audiocolor_layout")->IsEnabled());
    EXPECT_FALSE(Control("audiocolorpallet_layout")->IsEnabled());
}

} // namespace
} // namespace kx::test
