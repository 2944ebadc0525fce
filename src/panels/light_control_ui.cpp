/*
 * Fills and reads the light controls of a device page: mode, brightness, speed, colour, direction
 * and the separate music light. Controls are looked up by name through Child, and a missing one
 * makes a setter skip it and a getter return a fallback. The plain light's values live in the
 * controls themselves, while UpdateLayout decides from device type, mode and m_sameModeFlag what
 * is shown and enabled. The music light also keeps its last setting in m_audio, which
 * SetAudioLightInfo replaces and GetAudioLightInfo updates from the controls, so the setting
 * should be given before it is read back.
 */
#include "panels/light_control_ui.h"

#include "device/access/device_identity.h"
#include "panels/light_layout_table.h"
#include "platform/debug_out.h"
#include "ui/kx_ui.h"

#include <algorithm>

namespace kx::panels {
namespace {

constexpr int kModeItemHeight = 30;
constexpr int kComponentMax = 255;
// The index is the colour component as ComponentOf counts it: 0 red, 1 green, 2 blue. The audio
// edits below follow the same order.
constexpr const char* kColorEdits[] = {"deng_edit_R", "deng_edit_G", "deng_edit_B"};
constexpr const char* kAudioEdits[] = {"deng_audioedit_R", "deng_audioedit_G", "deng_audioedit_B"};
constexpr const char* kAudioSetError = " SetAudioLightInfo control is NULL";
constexpr const char* kAudioGetError = "GetAudioLightInfo control is NULL";

// Any component other than 0 and 1 reads as blue, so callers must keep to 0..2.
int ComponentOf(quint32 argb, int component) {
    switch (component) {
    case 0:
        return RedOf(argb);
    case 1:
        return GreenOf(argb);
    default:
        return BlueOf(argb);
    }
}

void ShowComponents(ui::CControlUI* const (&edits)[3], quint32 argb) {
    for (int i = 0; i < 3; ++i)
        if (edits[i])
            edits[i]->SetText(QString::number(ComponentOf(argb, i)));
}

} // namespace

// Reads the leading digits of an edit as a colour component and corrects the edit where the text
// cannot stand. "300" returns 255 and the edit then shows 255; an empty text or "-5" returns 0 and
// shows 0; "42x" returns 42 and the text is left as typed. A null edit gives 0.
int TakeComponent(ui::CControlUI* edit) {
    if (!edit)
        return 0;
    const QString text = edit->GetText().trimmed();
    qsizetype digits = 0;
    while (digits < text.size() && text[digits].isDigit())
        ++digits;
    if (digits == 0) {
        edit->SetText(QStringLiteral("0"));
        return 0;
    }
    // Long runs of digits are above 255 whatever they say.
    bool ok = false;
    // At most four digits reach toInt, so it cannot overflow; a longer run becomes 256 and is
    // capped by the check below.
    const int value = digits > 4 ? kComponentMax + 1 : text.left(digits).toInt(&ok);
    if (value > kComponentMax) {
        edit->SetText(QString::number(kComponentMax));
        return kComponentMax;
    }
    return value;
}

QString CLightControlUI::GetClass() const {
    return QString::fromLatin1(model::kLightPanelInterface);
}

void* CLightControlUI::GetInterface(const QString& name) {
    if (name == QLatin1String(model::kLightPanelInterface))
        return this;
    return CHorizontalLayoutUI::GetInterface(name);
}

// Finds a child once and remembers it. The QPointer turns null when the control is destroyed, so a
// rebuilt panel is searched again instead of using a dangling pointer. A name that was not found
// stays null and is looked up anew on each call; without a manager the result is null.
ui::CControlUI* CLightControlUI::Child(const QString& name) const {
    QPointer<ui::CControlUI>& cached = m_controls[name];
    if (!cached && GetManager())
        cached = GetManager()->FindSubControlByName(const_cast<CLightControlUI*>(this), name);
    return cached.data();
}

void CLightControlUI::SetShown(const char* name, bool shown) {
    if (ui::CControlUI* c = Child(QString::fromLatin1(name)))
        c->SetVisible(shown);
}

void CLightControlUI::SetEnabledNamed(const char* name, bool enabled) {
    if (ui::CControlUI* c = Child(QString::fromLatin1(name)))
        c->SetEnabled(enabled);
}

// --- What the device page asks ----------------------------------------------------

// The music effects the mouse's ring draws, by audio mode: not the keyboard's
// seven pictures, of which it shows only some (the others froze its lights).
struct MusicEffect {
    // Also the index of the item in the audio mode combo, which is how the entry is matched.
    int audioMode;
    const char* name;
};
// Modes 2 and 4 have no entry, so their items are hidden for a mouse while item 3 keeps index 3.
constexpr MusicEffect kMouseMusicEffects[] = {{0, "audio_mouse_mode_0"},
                                              {1, "audio_mouse_mode_1"},
                                              {3, "audio_mouse_mode_3"},
                                              {5, "audio_mouse_mode_5"}};

void CLightControlUI::SetPanelDeviceType(int type) {
    // Stored before the early return, because the later layout calls need the type for every
    // device, with or without the music combo.
    m_deviceType = type;
    auto* combo = Find<ui::CComboUI>("light_combo_audiomodeSelect");
    if (!combo || type != kTypeMouse)
        return;
    // Items keep their index (the audio mode); one the mouse does not draw is not offered.
    for (int i = 0; i < combo->GetCount(); ++i) {
        const auto effect =
            std::find_if(std::begin(kMouseMusicEffects), std::end(kMouseMusicEffects),
                         [i](const MusicEffect& e) { return e.audioMode == i; });
        ui::CControlUI* item = combo->GetItemAt(i);
        const bool drawn = effect != std::end(kMouseMusicEffects);
        item->SetVisible(drawn);
        if (drawn)
            item->SetText(QString::fromLatin1(effect->name));
    }
}

void CLightControlUI::FillModeList(const std::vector<LightModeEntry>& modes, int brightnessMax,
                                   int speedMax) {
    if (auto* combo = Find<ui::CComboUI>("light_combo_modeSelect")) {
        // Keeps the combo's Qt signals quiet while its items are removed and added one by one.
        QSignalBlocker quiet(combo);
        combo->RemoveAll();
        for (const LightModeEntry& mode : modes) {
            auto* item = new ui::CListLabelElementUI;
            const QString name = QString::fromStdString(mode.name);
            item->SetText(name); // a text id: the language gives the shown name
            item->SetUserData(name);
            item->SetFixedHeight(kModeItemHeight);
            // A mode that is not offered is still added, only hidden: the item's index is the mode
            // number that SelectMode and GetMode use. If mode 2 were left out, mode 3 would be
            // found at index 2.
            item->SetVisible(mode.visible);
            combo->Add(item);
        }
    }
    if (auto* slider = Find<ui::CProgressUI>("deng_light_slider"))
        slider->SetMaxValue(brightnessMax);
    if (auto* slider = Find<ui::CProgressUI>("deng_speed_slider"))
        slider->SetMaxValue(speedMax);
}

// Copies a whole setting into the controls. The one colour goes to three places, the number edits,
// the palette and the colour button, so that they agree. SelectMode already lays the panel out;
// the last call applies the layout again once the other values are in place.
void CLightControlUI::SetLightInfo(const LightSetting& light) {
    SelectMode(light.mode);
    SetBrightness(light.brightness);
    SetSpeed(light.speed);
    const quint32 color = ArgbOf(light.red, light.green, light.blue);
    ShowColorTexts(color);
    SetPaletteColor(color);
    SetMulticolor(light.multicolor != 0);
    SelectZZCCMode(light.zzccMode);
    SetDirection(light.direction);
    UpdateLayout(m_deviceType, light.mode);
}

void CLightControlUI::SelectIn(const char* comboName, int index) {
    if (auto* combo = Find<ui::CComboUI>(comboName))
        combo->SelectItem(index, false);
}

// Returns -1 when the combo is missing, so callers must check before using the result as an index.
int CLightControlUI::SelectionOf(const char* comboName) const {
    auto* combo = Find<ui::CComboUI>(comboName);
    return combo ? combo->GetCurSel() : -1;
}

void CLightControlUI::SelectMode(int mode) {
    SelectIn("light_combo_modeSelect", mode);
    // Uses the mode passed in rather than the combo's selection, so the layout is right even when
    // the combo is missing.
    UpdateLayout(m_deviceType, mode);
}

int CLightControlUI::GetMode() const {
    return SelectionOf("light_combo_modeSelect");
}

void CLightControlUI::SelectCustomMode(int group) {
    SelectIn("light_combo_custommodeSelect", group);
}

int CLightControlUI::GetCustomMode() const {
    return SelectionOf("light_combo_custommodeSelect");
}

void CLightControlUI::SelectZZCCMode(int index) {
    SelectIn("light_combo_ZZCCmodeSelect", index);
}

int CLightControlUI::GetZZCCMode() const {
    return SelectionOf("light_combo_ZZCCmodeSelect");
}

// The flag is an input of LayoutOf, so the panel is laid out again at once, for the mode now
// selected in the combo.
void CLightControlUI::SetSameModeFlag(bool set) {
    m_sameModeFlag = set;
    UpdateLayout(m_deviceType, GetMode());
}

// --- Single controls ----------------------------------------------------------------

void CLightControlUI::SetBrightness(int value) {
    if (auto* slider = Find<ui::CProgressUI>("deng_light_slider"))
        slider->SetValue(value);
}

int CLightControlUI::GetBrightness() const {
    auto* slider = Find<ui::CProgressUI>("deng_light_slider");
    return slider ? slider->GetValue() : 0;
}

void CLightControlUI::SetSpeed(int value) {
    if (auto* slider = Find<ui::CProgressUI>("deng_speed_slider"))
        slider->SetValue(value);
}

int CLightControlUI::GetSpeed() const {
    auto* slider = Find<ui::CProgressUI>("deng_speed_slider");
    return slider ? slider->GetValue() : 0;
}

// A component outside 0..2 is ignored; the check guards the index into kColorEdits.
void CLightControlUI::SetColorText(int component, const QString& text) {
    if (component >= 0 && component < 3)
        if (ui::CControlUI* edit = Find<ui::CControlUI>(kColorEdits[component]))
            edit->SetText(text);
}

QString CLightControlUI::GetColorText(int component) const {
    ui::CControlUI* edit =
        component >= 0 && component < 3 ? Find<ui::CControlUI>(kColorEdits[component]) : nullptr;
    return edit ? edit->GetText() : QString();
}

void CLightControlUI::ShowColorTexts(quint32 argb) {
    for (int i = 0; i < 3; ++i)
        SetColorText(i, QString::number(ComponentOf(argb, i)));
}

// Moves the palette and the colour button together, but leaves the number edits alone;
// ShowColorTexts does those.
void CLightControlUI::SetPaletteColor(quint32 argb) {
    if (auto* palette = Find<ui::CColorPaletteUI>("deng_Color_Pallet"))
        palette->SetSelectColor(argb);
    SetColorButton(argb);
}

quint32 CLightControlUI::GetPaletteColor() const {
    auto* palette = Find<ui::CColorPaletteUI>("deng_Color_Pallet");
    // A missing palette gives kOpaque, whereas a missing preset below gives 0, so the two
    // fallbacks differ.
    return palette ? palette->GetSelectColor() : kOpaque;
}

void CLightControlUI::SetColorButton(quint32 argb) {
    if (ui::CControlUI* button = Find<ui::CControlUI>("deng_colordp_btn"))
        button->SetBkColor(argb);
}

// The number becomes part of the control's name, so no range is checked: a number without a
// control simply gives 0.
quint32 CLightControlUI::GetPresetColor(int n) const {
    ui::CControlUI* preset = Child(QStringLiteral("color_option_%1").arg(n));
    return preset ? preset->GetBkColor() : 0;
}

void CLightControlUI::SetMulticolor(bool on) {
    if (auto* option = Find<ui::COptionUI>("deng_7color_check"))
        option->Selected(on, false);
}

bool CLightControlUI::GetMulticolor() const {
    auto* option = Find<ui::COptionUI>("deng_7color_check");
    return option && option->IsSelected();
}

// Only 1 means left; any other value, such as 0 or 2, selects right. Setting both options from the
// same test keeps exactly one of them selected.
void CLightControlUI::SetDirection(int direction) {
    if (auto* left = Find<ui::COptionUI>("deng_FXL_check"))
        left->Selected(direction == 1, false);
    if (auto* right = Find<ui::COptionUI>("deng_FXR_check"))
        right->Selected(direction != 1, false);
}

// Asking to show has an effect only while m_sameModeFlag is set; otherwise the control is hidden
// whatever the argument.
void CLightControlUI::ShowSameMode(bool show) {
    SetShown("deng_same_mode", show && m_sameModeFlag);
}

// Applies the rules that LayoutOf returns for this type and mode. Each part is optional, and one
// that is unset leaves the control as it was: a group with only "enabled" given keeps its present
// visibility. Such a group therefore still depends on the layout applied before.
void CLightControlUI::UpdateLayout(int type, int mode) {
    const PanelLayout layout = LayoutOf(type, mode, m_sameModeFlag);
    for (const auto& [name, look] : layout.groups) {
        if (look.visible)
            SetShown(name.c_str(), *look.visible);
        if (look.enabled)
            SetEnabledNamed(name.c_str(), *look.enabled);
    }
    if (layout.directionTexts) {
        if (ui::CControlUI* left = Find<ui::CControlUI>("deng_FXL_check"))
            left->SetText(QString::fromStdString(layout.directionTexts->first));
        if (ui::CControlUI* right = Find<ui::CControlUI>("deng_FXR_check"))
            right->SetText(QString::fromStdString(layout.directionTexts->second));
    }
    if (layout.tabPage)
        if (auto* tab = Find<ui::CTabLayoutUI>("light_color_tablayout"))
            tab->SelectItem(*layout.tabPage, false);
}

// Returns -1 when the tab control is missing.
int CLightControlUI::GetTabPage() const {
    auto* tab = Find<ui::CTabLayoutUI>("light_color_tablayout");
    return tab ? tab->GetCurSel() : -1;
}

// --- Music light ----------------------------------------------------------------------

bool CLightControlUI::SetAudioLightInfo(const AudioLightSetting& audio) {
    // Kept before the controls are looked up, so the setting is stored even when the function
    // returns false.
    m_audio = audio;
    auto* mode = Find<ui::CComboUI>("light_combo_audiomodeSelect");
    auto* background = Find<ui::COptionUI>("audio_BkColor_check");
    auto* foreground = Find<ui::COptionUI>("audio_FgColor_check");
    auto* seven = Find<ui::COptionUI>("deng_7audiocolor_check");
    auto* palette = Find<ui::CColorPaletteUI>("deng_audioColor_Pallet");
    ui::CControlUI* colors = Find<ui::CControlUI>("light_audiocolor_layout");
    ui::CControlUI* pallet = Find<ui::CControlUI>("audiocolorpallet_layout");
    ui::CControlUI* const edits[3] = {Find<ui::CControlUI>(kAudioEdits[0]),
                                      Find<ui::CControlUI>(kAudioEdits[1]),
                                      Find<ui::CControlUI>(kAudioEdits[2])};
    // All the controls are checked before the first is written, so a failure never leaves the
    // panel half updated.
    if (!mode || !background || !foreground || !seven || !palette || !colors || !pallet ||
        !edits[0] || !edits[1] || !edits[2]) {
        DebugOut::Line(kAudioSetError);
        return false;
    }
    ui::CControlUI* button = Find<ui::CControlUI>("deng_audiocolordp_btn");
    if (!button) {
        DebugOut::Line(kAudioGetError);
        return false;
    }
    mode->SelectItem(audio.audioMode, false);
    // The edits, palette and button show one colour at a time, chosen by colorType: 0 shows the
    // background colour, anything else the foreground colour.
    const bool fg = audio.colorType != 0;
    const quint32 shown = fg ? ArgbOf(audio.fgRed, audio.fgGreen, audio.fgBlue)
                             : ArgbOf(audio.bkRed, audio.bkGreen, audio.bkBlue);
    ShowComponents(edits, shown);
    background->Selected(!fg, false);
    foreground->Selected(fg, false);
    // The seven-colour option belongs to the foreground: with the background shown it is both
    // disabled and cleared, even if sevenColor is set.
    seven->SetEnabled(fg);
    seven->Selected(fg && audio.sevenColor != 0, false);
    palette->SetSelectColor(shown);
    button->SetBkColor(shown);
    const bool rings = audio.audioMode == 3; // the rings take no colour
    colors->SetEnabled(!rings);
    pallet->SetEnabled(!rings);
    return true;
}

// Merges the controls into m_audio and returns a copy, or nothing when a control is missing, in
// which case m_audio is untouched. The colour type changes only if the option opposite to the
// stored one is selected: with foreground stored and both options on, the result is background;
// with neither on, the stored type stays.
std::optional<AudioLightSetting> CLightControlUI::GetAudioLightInfo(bool takeColor) {
    auto* mode = Find<ui::CComboUI>("light_combo_audiomodeSelect");
    auto* seven = Find<ui::COptionUI>("deng_7audiocolor_check");
    auto* background = Find<ui::COptionUI>("audio_BkColor_check");
    auto* foreground = Find<ui::COptionUI>("audio_FgColor_check");
    ui::CControlUI* button = Find<ui::CControlUI>("deng_audiocolordp_btn");
    if (!mode || !seven || !background || !foreground || !button) {
        DebugOut::Line(kAudioGetError);
        return std::nullopt;
    }
    // Without a selection the stored mode stays; casting -1 to a byte would turn it into 255.
    if (mode->GetCurSel() >= 0)
        m_audio.audioMode = static_cast<std::uint8_t>(mode->GetCurSel());
    m_audio.sevenColor = seven->IsSelected() ? 1 : 0;
    // The option the user just changed wins.
    if (m_audio.colorType != 0)
        m_audio.colorType = background->IsSelected() ? 0 : 1;
    else
        m_audio.colorType = foreground->IsSelected() ? 1 : 0;
    // The button's colour goes to the half chosen just above, and the other half keeps its stored
    // colour. When the user has only switched between background and foreground, the button still
    // shows the former half's colour, so taking it would overwrite the new half; takeColor false
    // avoids that.
    if (takeColor) {
        const quint32 c = button->GetBkColor();
        if (m_audio.colorType != 0) {
            m_audio.fgRed = RedOf(c), m_audio.fgGreen = GreenOf(c), m_audio.fgBlue = BlueOf(c);
        } else {
            m_audio.bkRed = RedOf(c), m_audio.bkGreen = GreenOf(c), m_audio.bkBlue = BlueOf(c);
        }
    }
    return m_audio;
}

quint32 CLightControlUI::GetAudioPresetColor(int n) const {
    ui::CControlUI* preset = Child(QStringLiteral("audiocolor_option_%1").arg(n));
    return preset ? preset->GetBkColor() : 0;
}

quint32 CLightControlUI::GetAudioPaletteColor() const {
    auto* palette = Find<ui::CColorPaletteUI>("deng_audioColor_Pallet");
    return palette ? palette->GetSelectColor() : kOpaque;
}

// Gives the raw text, neither trimmed nor limited to 255; TakeComponent does that. A component
// outside 0..2 or a missing edit gives an empty string.
QString CLightControlUI::GetAudioColorText(int component) const {
    ui::CControlUI* edit =
        component >= 0 && component < 3 ? Find<ui::CControlUI>(kAudioEdits[component]) : nullptr;
    return edit ? edit->GetText() : QString();
}

} // namespace kx::panels
