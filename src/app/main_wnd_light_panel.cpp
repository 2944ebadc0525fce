// The main window's share of the lighting panel: each control's change is
// read back from the panel, made the selected device's new light setting, and
// committed (stored, saved, shown in the preview, written to the device).
#include "app/main_wnd.h"

#include "app/main_wnd_parts.h"
#include "device/model/base/corvanta_usb_device.h"
#include "panels/color_select_wnd.h"
#include "panels/light_control_ui.h"
#include "ui/kx_ui.h"

namespace kx {
namespace {

// Handlers share one path: find the selected device's panel, change a copy of the settings, then
// commit the copy. CommitLight serves the ordinary light and CommitAudio the audio light, which
// neither leaves the synchronisation nor writes the profile record. The custom colour handlers
// call the device directly instead. Colour handlers commit without a page refresh and then bring
// the related controls into line themselves. PickColor stands apart as a modal dialog that hands a
// colour back to its caller.
constexpr const char* kLightPanel = "LightControlItem";

// The selected device's own light setting is changed: the shared effect of
// the light synchronisation no longer drives it.
void LeaveSynchronisation(model::CCorvantaUSBDevice* device) {
    // Handlers call this before they commit or fill, so the device already has the flag cleared
    // when the new setting is applied.
    device->CommandTransport().SetSynchronised(false);
}

void SetComponents(LightSetting& light, quint32 argb) {
    light.red = panels::RedOf(argb);
    light.green = panels::GreenOf(argb);
    light.blue = panels::BlueOf(argb);
}

} // namespace

// As with the key panel, a null device gives a null panel, so the handlers need to test only the
// panel before using both.
panels::CLightControlUI* CMainWnd::LightPanelOf(model::CCorvantaUSBDevice* device) const {
    return device ? dynamic_cast<panels::CLightControlUI*>(
                        m_pm.FindSubControlByName(device, QString::fromLatin1(kLightPanel)))
                  : nullptr;
}

void CMainWnd::CommitLight(model::CCorvantaUSBDevice* device, const LightSetting& light,
                           bool refresh) {
    device->SetExternallyDriven(false); // a light the user sets ends a client's hold
    device->SetLightSettingRecord(light);
    device->SaveProfile();
    device->ApplyLightSettings();
    device->WriteProfileRecord();
    if (refresh)
        device->RefreshPage();
}

void CMainWnd::CommitAudio(model::CCorvantaUSBDevice* device, const AudioLightSetting& audio) {
    device->SetAudioLightRecord(audio);
    device->SaveProfile();
    device->ApplyLightSettings();
    // The panel is shown the committed values last, so a field the handler changed on its own,
    // such as a cleared sevenColor, becomes visible too.
    if (panels::CLightControlUI* panel = LightPanelOf(device))
        panel->SetAudioLightInfo(audio);
}

void CMainWnd::OnLightSetting(ui::TNotifyUI&, int control) {
    model::CCorvantaUSBDevice* device = SelectedDevice();
    panels::CLightControlUI* panel = LightPanelOf(device);
    if (!panel)
        return;
    // This is a working copy: each early return below leaves the device's setting and its
    // synchronisation untouched.
    LightSetting light = device->GetLightSettingRecord();
    switch (control) {
    case kLightModeControl: {
        const int mode = panel->GetMode();
        // A negative mode means there is no choice to take. It must be stopped before the cast,
        // which would turn -1 into 255.
        if (mode < 0)
            return;
        panel->SelectMode(mode);
        light.mode = static_cast<std::uint8_t>(mode);
        break;
    }
    case kLightBrightnessControl:
        // The value goes through the panel's setter and is read again, so what is stored is what
        // the panel holds after the setter; speed and multicolour do the same.
        panel->SetBrightness(panel->GetBrightness());
        light.brightness = static_cast<std::uint8_t>(panel->GetBrightness());
        break;
    case kLightSpeedControl:
        panel->SetSpeed(panel->GetSpeed());
        light.speed = static_cast<std::uint8_t>(panel->GetSpeed());
        break;
    case kLightZZCCControl: {
        const int zzcc = panel->GetZZCCMode();
        // This setting is taken from keyboards only; for other devices nothing is committed.
        if (zzcc < 0 || device->GetDeviceType() != kTypeKeyboard)
            return;
        light.zzccMode = static_cast<std::uint8_t>(zzcc);
        break;
    }
    case kLightMulticolorControl:
        panel->SetMulticolor(panel->GetMulticolor());
        light.multicolor = panel->GetMulticolor() ? 1 : 0;
        break;
    case kLightLeftControl:
    case kLightRightControl:
        // Both direction buttons share this case: left stores 1 and right stores 0.
        light.direction = control == kLightLeftControl ? 1 : 0;
        panel->SetDirection(light.direction);
        break;
    default:
        return;
    }
    // Only cases that produced a new value reach this point.
    LeaveSynchronisation(device);
    CommitLight(device, light, true);
}

void CMainWnd::OnLightEdit(ui::TNotifyUI& msg, int component) {
    model::CCorvantaUSBDevice* device = SelectedDevice();
    panels::CLightControlUI* panel = LightPanelOf(device);
    if (!panel || component < 0 || component > 2)
        return;
    // The component says which colour part the edit stands for: 0 red, 1 green, 2 blue. With a
    // stored 10, 20, 30, typing 200 into component 1 commits 10, 200, 30.
    const auto value = static_cast<std::uint8_t>(panels::TakeComponent(msg.pSender));
    LightSetting light = device->GetLightSettingRecord();
    (component == 0 ? light.red : component == 1 ? light.green : light.blue) = value;
    // Setting a single colour ends multicolour; the panel's own control is switched off after the
    // commit.
    light.multicolor = 0;
    LeaveSynchronisation(device);
    CommitLight(device, light, false);
    panel->SetMulticolor(false);
    panel->SetPaletteColor(panels::ArgbOf(light.red, light.green, light.blue));
}

void CMainWnd::OnLightColor(ui::TNotifyUI&, int preset) {
    model::CCorvantaUSBDevice* device = SelectedDevice();
    panels::CLightControlUI* panel = LightPanelOf(device);
    if (!panel)
        return;
    // A negative preset means the colour was picked in the palette; otherwise it is the index of a
    // preset button.
    const quint32 color = preset < 0 ? panel->GetPaletteColor() : panel->GetPresetColor(preset);
    LightSetting light = device->GetLightSettingRecord();
    SetComponents(light, color);
    light.multicolor = 0;
    LeaveSynchronisation(device);
    CommitLight(device, light, false);
    panel->ShowColorTexts(color);
    panel->SetMulticolor(false);
    // Only the control that was not the source is updated: a palette pick colours the button, a
    // preset moves the palette.
    if (preset < 0)
        panel->SetColorButton(color);
    else
        panel->SetPaletteColor(color);
}

void CMainWnd::OnCustomGroup(ui::TNotifyUI&, int) {
    model::CCorvantaUSBDevice* device = SelectedDevice();
    panels::CLightControlUI* panel = LightPanelOf(device);
    // A missing panel and a missing choice both become -1, so the next test covers both and
    // protects the use of device.
    const int group = panel ? panel->GetCustomMode() : -1;
    if (group < 0 || device->GetDeviceType() != kTypeKeyboard)
        return;
    LeaveSynchronisation(device);
    // The group is selected and stored before LoadCustomColors, which is given no group and so
    // depends on these earlier steps.
    device->SelectCustomGroup(group);
    LightSetting light = device->GetLightSettingRecord();
    light.customGroup = static_cast<std::uint8_t>(group);
    device->SetLightSettingRecord(light);
    device->SaveProfile();
    device->WriteProfileRecord();
    device->RefreshPage();
    device->LoadCustomColors();
}

void CMainWnd::OnCustomFill(ui::TNotifyUI&, int lit) {
    model::CCorvantaUSBDevice* device = SelectedDevice();
    panels::CLightControlUI* panel = LightPanelOf(device);
    if (!panel || device->GetDeviceType() != kTypeKeyboard)
        return;
    const LightSetting light = device->GetLightSettingRecord();
    LeaveSynchronisation(device);
    // Lighting uses the colour of the current light setting; clearing fills the same group with 0,
    // 0, 0.
    if (lit)
        device->FillCustomColors(light.red, light.green, light.blue, panel->GetCustomMode());
    else
        device->FillCustomColors(0, 0, 0, panel->GetCustomMode());
}

void CMainWnd::OnAudioSetting(ui::TNotifyUI&, int takeColor) {
    model::CCorvantaUSBDevice* device = SelectedDevice();
    panels::CLightControlUI* panel = LightPanelOf(device);
    if (!panel)
        return;
    // An empty result from the panel means there is nothing to commit, and the stored audio
    // setting stays.
    if (const auto audio = panel->GetAudioLightInfo(takeColor != 0))
        CommitAudio(device, *audio);
}

void CMainWnd::OnAudioColor(ui::TNotifyUI&, int preset) {
    model::CCorvantaUSBDevice* device = SelectedDevice();
    panels::CLightControlUI* panel = LightPanelOf(device);
    if (!panel)
        return;
    // The black background value is tested first, so it is taken neither for a palette pick nor
    // for a preset index.
    const quint32 c = preset == kAudioBlackBackground ? panels::kOpaque
                      : preset < 0                    ? panel->GetAudioPaletteColor()
                                                      : panel->GetAudioPresetColor(preset);
    auto audio = panel->GetAudioLightInfo(true);
    if (!audio)
        return;
    const std::uint8_t rgb[] = {panels::RedOf(c), panels::GreenOf(c), panels::BlueOf(c)};
    // A nonzero colorType directs the colour to the foreground and zero to the background; the
    // black background choice goes to the background whatever the type.
    if (preset != kAudioBlackBackground && audio->colorType != 0) {
        // Only a real change ends sevenColor: with a foreground of 255, 0, 0, picking 255, 0, 0
        // again keeps it, while 0, 255, 0 clears it.
        if (audio->fgRed != rgb[0] || audio->fgGreen != rgb[1] || audio->fgBlue != rgb[2])
            audio->sevenColor = 0;
        audio->fgRed = rgb[0], audio->fgGreen = rgb[1], audio->fgBlue = rgb[2];
    } else {
        audio->bkRed = rgb[0], audio->bkGreen = rgb[1], audio->bkBlue = rgb[2];
    }
    CommitAudio(device, *audio);
}

void CMainWnd::OnAudioEdit(ui::TNotifyUI& msg, int component) {
    model::CCorvantaUSBDevice* device = SelectedDevice();
    panels::CLightControlUI* panel = LightPanelOf(device);
    if (!panel || component < 0 || component > 2)
        return;
    const auto value = static_cast<std::uint8_t>(panels::TakeComponent(msg.pSender));
    auto audio = panel->GetAudioLightInfo(false);
    if (!audio)
        return;
    if (audio->colorType != 0) {
        (component == 0 ? audio->fgRed : component == 1 ? audio->fgGreen : audio->fgBlue) = value;
        // Unlike OnAudioColor, an edit of the foreground clears sevenColor even if the number
        // stayed the same.
        audio->sevenColor = 0;
    } else {
        (component == 0 ? audio->bkRed : component == 1 ? audio->bkGreen : audio->bkBlue) = value;
    }
    CommitAudio(device, *audio);
}

// Returns 1 when a colour was chosen, 0 when the dialog was not confirmed or could not be created,
// and -1 when a picker is already open. The color argument is the starting colour and is
// overwritten only with 1.
int CMainWnd::PickColor(quint32& color, bool sevenColor) {
    if (m_colorPicker)
        return -1; // one picker at a time: a second click only finds the first
    panels::CColorSelectWnd picker(GetPaintManager().GetResourceContext());
    if (!picker.Create(GetHWND(), QStringLiteral("PalletDialog"), ui::wndstyle::kTool, 0, 0, 800,
                       572))
        return 0;
    // The member points to a local object, so it is set only for the modal run and cleared as soon
    // as that ends; a failed Create returns before it is set.
    m_colorPicker = &picker;
    picker.SetWindowDpi(GetPaintManager().GetDPI());
    picker.SetCurrentColor(color);
    picker.EnableSevenColor(sevenColor);
    picker.CenterWindow();
    const int result = picker.ShowModal();
    m_colorPicker = nullptr;
    if (result != 1)
        return 0;
    color = picker.GetCurrentColor();
    return 1;
}

} // namespace kx
