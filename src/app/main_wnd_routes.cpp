// The main window's notification routing: the table of routes and the
// handlers of the routes that are the window's own.
#include "app/main_wnd.h"

#include "app/main_wnd_parts.h"
#include "app/program_bus.h"
#include "device/model/base/corvanta_usb_device.h"
#include "panels/device_option_ui.h"
#include "ui/kx_ui.h"

namespace kx {
namespace {} // namespace

// Connects control messages to the window's methods and holds the handlers that belong to the
// window itself. Routes builds one table from its own rows and from the lists of the other parts,
// and InstallRoutes registers a callback for each row. The callback looks for a selected device
// when the message arrives, so handlers whose rows set needsDevice, such as OnKeyClick and
// OnFunctionTab, use SelectedDevice without testing it. The handlers then change the page, pass
// the work to the device or announce it on m_bus.
const std::vector<CMainWnd::Route>& CMainWnd::Routes() {
    using W = CMainWnd;
    // Built on the first call and shared by all later ones. Route stores bare pointers, so the
    // texts must last as long as the table; string literals do.
    static const std::vector<Route> routes = [] {
        // For an exact name the arg tells apart controls that share a handler:
        // "device_select_next" passes 1 to OnSelectNeighbour and "device_select_prev" passes 0.
        // For a prefix such as "key_" the handler gets the number delivered with the message, and
        // the 0 in the row is only a filler.
        std::vector<Route> r = {
            {"click", "closebtn", false, false, 0, &W::OnCloseButton},
            {"click", "skinbtn", false, false, 0, &W::OnSkinButton},
            {"click", "setbtn", false, false, 0, &W::OnSettingsButton},
            {"click", "nodevice_ok_btn", false, false, 0, &W::OnNoDeviceOk},
            {"click", "no_tray_hint", false, false, 0, &W::OnNoTrayHint},
            {"click", "control_light_status", false, false, 0, &W::OnLightControlButton},
            {"click", "device_select_prev", false, true, 0, &W::OnSelectNeighbour},
            {"click", "device_select_next", false, true, 1, &W::OnSelectNeighbour},
            {"click", "key_", true, true, 0, &W::OnKeyClick},
            {"click", "deng_same_mode", false, true, 0, &W::OnSynchronise},
            {"click", "music_setting_btn", false, false, 0, &W::OnMusicSetting},
            {"click", "color_option_", true, true, 0, &W::OnLightColor},
            {"click", "audiocolor_option_", true, true, 0, &W::OnAudioColor},
            {"click", "custom_bright_color_btn", false, true, 1, &W::OnCustomFill},
            {"click", "custom_off_color_btn", false, true, 0, &W::OnCustomFill},
            {"click", "Close_bkColor_btn", false, true, W::kAudioBlackBackground, &W::OnAudioColor},
            {"click", "DPI_color_option_", true, true, 0, &W::OnDpiColor},
            {"click", "windowdeviceset_", true, false, 0, &W::OnDeviceSettings},
            {"selectchanged", "device_select", false, false, 0, &W::OnDeviceSelect},
            {"selectchanged", "synchro_device_select", false, false, 0, nullptr},
            {"selectchanged", "deng_Op_tab", false, true, 1, &W::OnFunctionTab},
            {"selectchanged", "key_Op_tab", false, true, 2, &W::OnFunctionTab},
            {"selectchanged", "macro_Op_tab", false, true, 3, &W::OnFunctionTab},
            {"selectchanged", "system_Op_tab", false, true, 4, &W::OnFunctionTab},
            {"selectchanged", "cursor_Op_tab", false, true, 5, &W::OnFunctionTab},
            {"selectchanged", "6533_voice_Op_tab", false, true, 6, &W::OnFunctionTab},
            {"selectchanged", "magic_Op_tab", false, true, 7, &W::OnFunctionTab},
            {"selectchanged", "Virtual7.1_Op_tab", false, true, 8, &W::OnFunctionTab},
            {"valuechanged", "R_light_slider", false, true, 6, &W::OnColorSlider},
            {"valuechanged", "G_light_slider", false, true, 7, &W::OnColorSlider},
            {"valuechanged", "B_light_slider", false, true, 8, &W::OnColorSlider},
            {"movevaluechanged", "R_light_slider", false, true, 6, &W::OnColorSlider},
            {"movevaluechanged", "G_light_slider", false, true, 7, &W::OnColorSlider},
            {"movevaluechanged", "B_light_slider", false, true, 8, &W::OnColorSlider},
            {"itemselect", "device_profile_combo", false, true, 0, &W::OnProfileCombo},
        };
        // Routes of panels later work builds: listed so their place is fixed.
        for (const auto& route : ProfileRoutes())
            r.push_back(route);
        const char* valuePrefixes[] = {"zenth_DPI_slider_", "zenth_DPI_edit_"};
        // Three types and two prefixes make six rows, all without a handler, so these messages
        // have no effect yet.
        for (const char* type : {"valuechanged", "movevaluechanged", "killfocus"})
            for (const char* n : valuePrefixes)
                r.push_back({type, n, true, true, 0, nullptr});
        // A typed DPI is taken on Enter as well as when the box loses the focus.
        r.push_back({"return", "DPI_edit_", true, true, 0, &W::OnSystemSetting});
        // The mouse page's stage, pointer and tab controls go to the selected device.
        for (const char* n :
             {"DPI_enable_check_", "DPI_select_check_", "mouse_device_seting_option_"})
            r.push_back({"selectchanged", n, true, true, 0, &W::OnSystemSetting});
        // These two are whole names, so prefix is false, unlike the numbered controls above.
        for (const char* n : {"pointer_precision_check", "scrolls_page_check"})
            r.push_back({"selectchanged", n, false, true, 0, &W::OnSystemSetting});
        // Adds fifteen rows: for each of the three types, two numbered prefixes and three whole
        // names. The device receives moves in progress as well as final values.
        for (const char* type : {"valuechanged", "movevaluechanged", "killfocus"}) {
            for (const char* n : {"DPI_slider_", "DPI_edit_"})
                r.push_back({type, n, true, true, 0, &W::OnSystemSetting});
            for (const char* n :
                 {"pointer_speed_slider", "scroll_speed_slider", "double_click_slider"})
                r.push_back({type, n, false, true, 0, &W::OnSystemSetting});
        }
        // The lists are appended in this order, and InstallRoutes registers the rows in table
        // order.
        for (const auto& route : HeadsetRoutes())
            r.push_back(route);
        for (const auto& route : ShootRoutes())
            r.push_back(route);
        for (const auto& route : LightRoutes())
            r.push_back(route);
        for (const auto& route : KeySetRoutes())
            r.push_back(route);
        for (const auto& route : MacroRoutes())
            r.push_back(route);
        // The last four rows have no handler: they are registered, but their messages do nothing.
        r.push_back({"msenter", "zenthms_key_", true, true, 0, nullptr});
        r.push_back({"msleave", "zenthms_key_", true, true, 0, nullptr});
        r.push_back({"click_select_end", "device_key_light", false, true, 0, nullptr});
        r.push_back({"click_select_end", "mouse_device_key_light", false, true, 0, nullptr});
        return r;
    }();
    return routes;
}

// For OnLightSetting the arg names the setting that changed. The palettes pass -1, which sets them
// apart from the numbered "color_option_" and "audiocolor_option_" controls that reach the same
// handlers.
std::vector<CMainWnd::Route> CMainWnd::LightRoutes() {
    using W = CMainWnd;
    std::vector<Route> r = {
        {"itemselect", "light_combo_modeSelect", false, true, kLightModeControl,
         &W::OnLightSetting},
        {"itemselect", "light_combo_ZZCCmodeSelect", false, true, kLightZZCCControl,
         &W::OnLightSetting},
        {"itemselect", "light_combo_custommodeSelect", false, true, 0, &W::OnCustomGroup},
        {"itemselect", "light_combo_audiomodeSelect", false, true, 1, &W::OnAudioSetting},
        {"valuechanged", "deng_light_slider", false, true, kLightBrightnessControl,
         &W::OnLightSetting},
        {"valuechanged", "deng_speed_slider", false, true, kLightSpeedControl, &W::OnLightSetting},
        {"selectchanged", "deng_FXL_check", false, true, kLightLeftControl, &W::OnLightSetting},
        {"selectchanged", "deng_FXR_check", false, true, kLightRightControl, &W::OnLightSetting},
        {"selectchanged", "deng_7color_check", false, true, kLightMulticolorControl,
         &W::OnLightSetting},
        {"selectchanged", "deng_7audiocolor_check", false, true, 1, &W::OnAudioSetting},
        {"selectchanged", "audio_BkColor_check", false, true, 0, &W::OnAudioSetting},
        {"selectchanged", "audio_FgColor_check", false, true, 0, &W::OnAudioSetting},
        {"colorchanged", "deng_Color_Pallet", false, true, -1, &W::OnLightColor},
        {"colorchanged", "deng_audioColor_Pallet", false, true, -1, &W::OnAudioColor},
    };
    // The position in these arrays is the channel the handlers receive, so both must keep the
    // order R, G, B: "deng_edit_G" passes 1.
    const char* edits[] = {"deng_edit_R", "deng_edit_G", "deng_edit_B"};
    const char* audioEdits[] = {"deng_audioedit_R", "deng_audioedit_G", "deng_audioedit_B"};
    for (int i = 0; i < 3; ++i) {
        r.push_back({"textchanged", edits[i], false, true, i, &W::OnLightEdit});
        r.push_back({"textchanged", audioEdits[i], false, true, i, &W::OnAudioEdit});
    }
    return r;
}

void CMainWnd::InstallRoutes() {
    for (const Route& r : Routes()) {
        // The row is captured by value and the window as a plain pointer, so the window must
        // outlive its registrations.
        auto run = [this, r](ui::TNotifyUI& msg, int number) {
            // Asked at each message and not at installation, because the selection changes while
            // the window is open. Without a device the message is dropped.
            if (r.needsDevice && !SelectedDevice())
                return;
            // A null handler must be tested for here, since calling through a null member pointer
            // is undefined. Exact rows get their own arg, prefix rows the number from the message.
            if (r.handler)
                (this->*r.handler)(msg, r.prefix ? number : r.arg);
        };
        const QString type = QString::fromLatin1(r.type);
        const QString name = QString::fromLatin1(r.name);
        if (r.prefix)
            OnPrefix(type, name, run);
        else
            On(type, name, [run](ui::TNotifyUI& msg) { run(msg, 0); });
    }
}

// --- Route handlers -----------------------------------------------------------------

void CMainWnd::OnCloseButton(ui::TNotifyUI&, int) {
    // Done first, so the child windows go whether this window is closed, minimised or hidden.
    CloseChildWindows();
    model::CCorvantaUSBDevice* device = SelectedDevice();
    // Only a keyboard's page is searched for this check. With another device, or none, closeApp
    // stays null and the window is put away instead of closed.
    ui::COptionUI* closeApp =
        device && device->GetDeviceType() == kTypeKeyboard
            ? dynamic_cast<ui::COptionUI*>(
                  GetPaintManager().FindSubControlByName(device, "closeProgram_check"))
            : nullptr;
    if (closeApp && closeApp->IsSelected()) {
        Close(0);
        return;
    }
    // Hidden, the window is reached again through the tray icon; where the
    // desktop shows no tray it would be out of reach, so it goes to the task bar.
    if (!m_tray.IsVisible()) {
        if (QWidget* w = GetHWND())
            w->showMinimized();
        // The devices are told the window is hidden in this case too, although it is only
        // minimised.
        SetWindowHiddenOnDevices(true);
        TellNoTray();
        return;
    }
    ShowWindow(false);
    SetWindowHiddenOnDevices(true);
}

void CMainWnd::OnNoDeviceOk(ui::TNotifyUI&, int) {
    // Out of the way until a device comes, but never out of reach: where no
    // tray is shown the window is minimised instead.
    StayInTray();
}

// The one caller here that broadcasts: a click announces the new state on the bus.
void CMainWnd::OnLightControlButton(ui::TNotifyUI&, int) {
    SetLightControl(!m_lightControl, true);
}

// With broadcast false the state, the button text and the devices change just the same, but
// nothing is announced on m_bus.
void CMainWnd::SetLightControl(bool on, bool broadcast) {
    m_lightControl = on;
    if (broadcast && m_bus)
        m_bus->AnnounceLightControl(on);
    if (ui::CControlUI* button = GetPaintManager().FindControl("control_light_status"))
        button->SetText(on ? QStringLiteral("control_light_on_text")
                           : QStringLiteral("control_light_off_text"));
    // Reaches the devices of all families, not just the selected one.
    for (auto& family : m_families)
        for (model::CCorvantaUSBDevice* d : family)
            d->SetSoftwareLightControl(on);
}

// Moves the selection to the nearest shown entry before or after the selected one, without
// wrapping round: at either end nothing changes.
void CMainWnd::OnSelectNeighbour(ui::TNotifyUI&, int next) {
    int selected = -1;
    for (int i = 0; i < EntryCount(); ++i)
        if (panels::CDeviceOptionUI* e = Entry(i); e && e->IsShown() && e->IsEntrySelected())
            selected = i;
    // With no shown entry selected there is no place to step from.
    if (selected < 0)
        return;
    const int step = next ? 1 : -1;
    // Hidden entries are stepped over. If entry 0 is selected, 1 is hidden and 2 is shown, next
    // tries 1 and then shows 2.
    for (int i = selected + step; i >= 0 && i < EntryCount(); i += step)
        if (panels::CDeviceOptionUI* e = Entry(i); e && e->IsShown()) {
            ShowEntry(i, true, true);
            return;
        }
}

// What a click means depends on the function tab, numbered as in the routes: on 2 (key_Op_tab) it
// picks the key to assign, on 1 (deng_Op_tab) it paints the key, and on other tabs it does
// nothing.
void CMainWnd::OnKeyClick(ui::TNotifyUI&, int position) {
    model::CCorvantaUSBDevice* device = SelectedDevice();
    if (device->GetFunctionTab() == 2) {
        // A device without a profile name gets no key assignment, and MayAssignKey can still
        // refuse the key.
        const std::string profile = device->GetProfileName();
        if (!profile.empty() && MayAssignKey(device, position))
            device->SelectKeyForAssignment(position);
    }
    if (device->GetFunctionTab() == 1 && device->GetDeviceType() == kTypeKeyboard)
        device->PaintKey(position);
}

// The message carries only the option that sent it, so the entry is found as the shown one that
// contains the sender.
void CMainWnd::OnDeviceSelect(ui::TNotifyUI& msg, int) {
    for (int i = 0; i < EntryCount(); ++i) {
        panels::CDeviceOptionUI* e = Entry(i);
        if (!e || !e->IsShown() || !msg.pSender || !e->isAncestorOf(msg.pSender))
            continue;
        auto* option = dynamic_cast<ui::COptionUI*>(msg.pSender);
        // An option that is not selected at this moment is ignored, so only the newly chosen
        // device changes the page.
        if (!option || !option->IsSelected())
            return;
        bool hookHandled = false; // another device: the key capture ends
        HandleMessage(mainmsg::kHookControl, 0, 0, hookHandled);
        ui::CPaintManagerUI& pm = GetPaintManager();
        // The entry names its tab layout and the page in it; if the layout is not found, the rest
        // still runs.
        if (auto* tab = pm.Find<ui::CTabLayoutUI>(e->GetBoundTabName()))
            tab->SelectItem(e->GetBoundTabIndex(), false);
        if (auto* power = pm.Find<ui::CTabLayoutUI>(kPowerSwitch)) {
            // A negative index means the entry has no power page, and the switch is hidden. From 0
            // up it is the page to select.
            power->SetVisible(e->GetPowerTabIndex() >= 0);
            if (e->GetPowerTabIndex() >= 0)
                power->SelectItem(e->GetPowerTabIndex(), false);
        }
        e->ResumePush(); // its page is shown now
        return;
    }
}

// A DPI stage's colour from the colour picker; Cancel changes nothing.
void CMainWnd::OnDpiColor(ui::TNotifyUI&, int stage) {
    model::CCorvantaUSBDevice* device = SelectedDevice();
    // The picker is handed the stage's present colour, and only the answer 1 commits what color
    // holds afterwards.
    quint32 color = device->GetDpiStageColor(stage);
    if (PickColor(color) == 1)
        device->CommitDpiStageColor(stage, color);
}

// The tab is the row's arg, from 1 for "deng_Op_tab" to 8 for "Virtual7.1_Op_tab". The device is
// not tested, so each row leading here must set needsDevice.
void CMainWnd::OnFunctionTab(ui::TNotifyUI&, int tab) {
    SelectedDevice()->SelectFunctionTab(tab);
}

void CMainWnd::OnColorSlider(ui::TNotifyUI& msg, int channel) {
    // A sender of another class ends the handler before anything is shown or announced.
    auto* slider = dynamic_cast<ui::CProgressUI*>(msg.pSender);
    if (!slider)
        return;
    const int value = slider->GetValue();
    static constexpr const char* kLabels[] = {"R_light_label", "G_light_label", "B_light_label"};
    static constexpr const char* kFormats[] = {"R %1", "G %1", "B %1"};
    // The routes number the channels 6, 7 and 8, and the arrays start at 0. Channel 7 gives 1, so
    // a value of 128 puts "G 128" on G_light_label.
    const int at = channel - 6;
    // Keeps a channel outside 6 to 8 from reading past the ends of the two arrays.
    if (at < 0 || at > 2)
        return;
    if (ui::CControlUI* label = GetPaintManager().FindControl(kLabels[at]))
        label->SetText(QString::fromLatin1(kFormats[at]).arg(value));
    // Announced under its number 6 to 8, not the array index, and even when the label is not
    // found.
    if (m_bus)
        m_bus->AnnounceColorSlider(channel, value);
}

} // namespace kx
