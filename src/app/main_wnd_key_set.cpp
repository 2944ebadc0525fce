// The main window's share of the key assignment panel: every change in the
// panel is read back as the selected key's new code and given to the device
// at once; the write button sends the macros and the key table; the key edit
// takes the next key pressed while it has the focus.
#include "app/main_wnd.h"

#include "app/hook_dispatch.h"
#include "app/main_wnd_parts.h"
#include "app/msg_wnd.h"
#include "device/model/base/corvanta_usb_device.h"
#include "macro/macro_key_table.h"
#include "panels/key_set_control_ui.h"
#include "platform/debug_out.h"
#include "platform/desktop/onscreen_keyboard.h"
#include "ui/kx_ui.h"

namespace kx {
namespace {

// Edits in the panel funnel into ApplyKeyAssignment, which reads one code from the controls and
// stores it for the device's selected key. Handlers that must first adjust the panel (function,
// repeat, modifier, default) do that and then call OnKeySetApply, because the code is taken from
// what the panel shows at that moment. A captured key arrives by another way: focus registers a
// callback with the hook dispatch, and OnKeyCaptured ends in the same ApplyKeyAssignment. The
// profile is saved only in OnKeySetWrite's completion callback.
constexpr KeyCode kLeftButton{0x10, 0x01, 0x00};

// The last key of a mouse with the left button's function keeps it.
bool LastLeftButton(const std::vector<KeyListEntry>& keys, int position) {
    // The range is tested before the list is indexed, so a position of -1 or one past the end
    // counts as not being the last left button.
    if (position < 0 || static_cast<std::size_t>(position) >= keys.size() ||
        keys[static_cast<std::size_t>(position)].current != kLeftButton)
        return false;
    // With left, right, left and position 0 the entry at 2 ends the search with false; with left,
    // right, middle no other left button is found and the result is true.
    for (std::size_t p = 0; p < keys.size(); ++p)
        if (static_cast<int>(p) != position && keys[p].current == kLeftButton)
            return false;
    return true;
}

} // namespace

// The number in a route reaches the handler as its int argument: OnKeyEditFocus gets 1 for
// setfocus and 0 for killfocus, and so serves both.
std::vector<CMainWnd::Route> CMainWnd::KeySetRoutes() {
    using W = CMainWnd;
    std::vector<Route> r = {
        {"click", "key_butt_keysave", false, true, 0, &W::OnKeySetApply},
        {"click", "key_butt_keydefalut", false, true, 0, &W::OnKeySetDefault},
        {"click", "key_butt_keycancel", false, true, 0, &W::OnKeySetCancel},
        {"click", "key_butt_prosave", false, true, 0, &W::OnKeySetWrite},
        {"click", "key_fictitious_keyboard", false, false, 0, &W::OnOnScreenKeyboard},
        {"itemselect", "keyset_function_combo", false, true, 0, &W::OnKeySetFunction},
        {"itemselect", "keyset_macro_over_combo", false, true, 0, &W::OnKeySetRepeat},
        {"selectchanged", "key_ComBox_check_", true, true, 0, &W::OnKeySetModifier},
        {"setfocus", "keyset_keyboard_text_edit", false, true, 1, &W::OnKeyEditFocus},
        {"killfocus", "keyset_keyboard_text_edit", false, false, 0, &W::OnKeyEditFocus},
    };
    const char* combos[] = {
        "keyset_mousekey_combo", "keyset_mouseswing_combo", "keyset_mousewheel_combo",
        "keyset_mousedpi_combo", "keyset_media_combo",      "keyset_system_combo",
        "keyset_macro_combo",    "keyset_gunkey_combo",     "keyset_combokey_combo"};
    for (const char* n : combos)
        r.push_back({"itemselect", n, false, true, 0, &W::OnKeySetApply});
    const char* edits[] = {"keyset_mouseswing_num_edit",     "keyset_mouseswing_delay_edit",
                           "keyset_mouseswing_speed_edit",   "keyset_mousewheel_num_edit",
                           "keyset_mousewheel_delay_edit",   "keyset_mousewheel_speed_edit",
                           "keyset_mousefire_interval_edit", "keyset_mousefire_num_edit",
                           "keyset_macro_cycle_edit"};
    // Edits apply when they lose the focus, not on each keystroke, so the 1 of a half-typed 12 is
    // not assigned through these routes.
    for (const char* n : edits)
        r.push_back({"killfocus", n, false, true, 0, &W::OnKeySetApply});
    return r;
}

// Gives null for a null device, for a page without the panel and for a control of another class. A
// non-null panel therefore proves the device non-null, and callers test only the panel.
panels::CKeySetControlUI* CMainWnd::KeySetPanelOf(model::CCorvantaUSBDevice* device) const {
    return device ? dynamic_cast<panels::CKeySetControlUI*>(m_pm.FindSubControlByName(
                        device, QString::fromLatin1(model::kKeySetPanelName)))
                  : nullptr;
}

void CMainWnd::HideKeyAssignment(model::CCorvantaUSBDevice* device) {
    if (panels::CKeySetControlUI* panel = KeySetPanelOf(device)) {
        panel->HideEditor();
        device->RefreshKeyMarks();
    }
}

// Refuses only one case, a mouse whose sole left button sits at this position, and tells the user
// so; every other device type and key passes. The device must not be null.
bool CMainWnd::MayAssignKey(model::CCorvantaUSBDevice* device, int position) {
    if (device->GetDeviceType() != kTypeMouse ||
        !LastLeftButton(device->GetKeyAssignments(), position))
        return true;
    Ask(QStringLiteral("message_text_6"), MsgButtons::Notice);
    return false;
}

void CMainWnd::ApplyKeyAssignment(model::CCorvantaUSBDevice* device,
                                  panels::CKeySetControlUI* panel) {
    // Without an entry in the panel there is no key to assign, so the controls are not read.
    if (!panel->HasEntry())
        return;
    const KeyCode code = panel->ReadCode();
    // The buttons are enabled only when the device returns true; OnKeySetCancel and the finished
    // write disable them again.
    if (device->SetKeyAssignment(device->GetSelectionValue(0), code))
        panel->EnableButtons(true);
}

void CMainWnd::OnKeySetApply(ui::TNotifyUI&, int) {
    model::CCorvantaUSBDevice* device = SelectedDevice();
    if (panels::CKeySetControlUI* panel = KeySetPanelOf(device))
        ApplyKeyAssignment(device, panel);
}

void CMainWnd::OnKeySetFunction(ui::TNotifyUI& msg, int arg) {
    // The panel has to follow the new function before OnKeySetApply reads the code, or the code
    // would come from the controls of the former function.
    if (panels::CKeySetControlUI* panel = KeySetPanelOf(SelectedDevice()))
        panel->OnFunctionChanged();
    OnKeySetApply(msg, arg);
}

void CMainWnd::OnKeySetRepeat(ui::TNotifyUI& msg, int arg) {
    if (panels::CKeySetControlUI* panel = KeySetPanelOf(SelectedDevice()))
        panel->OnRepeatChanged();
    OnKeySetApply(msg, arg);
}

void CMainWnd::OnKeySetModifier(ui::TNotifyUI& msg, int option) {
    // A change of selection can be reported by the option that loses it as well as by the one that
    // gains it; only a selected sender goes on, so one click gives one assignment.
    auto* sender = dynamic_cast<ui::COptionUI*>(msg.pSender);
    if (!sender || !sender->IsSelected())
        return; // the option left behind says nothing
    if (panels::CKeySetControlUI* panel = KeySetPanelOf(SelectedDevice()))
        panel->SetModifierOption(option);
    OnKeySetApply(msg, 0);
}

void CMainWnd::OnKeySetDefault(ui::TNotifyUI& msg, int arg) {
    panels::CKeySetControlUI* panel = KeySetPanelOf(SelectedDevice());
    // Returning here also skips the write below, so a panel without an entry sends nothing.
    if (!panel || !panel->HasEntry())
        return;
    // The order matters: the default is put into the controls, read back from them as the
    // assignment, and then written without waiting for the write button.
    panel->ShowDefault();
    OnKeySetApply(msg, arg);
    OnKeySetWrite(msg, arg);
}

void CMainWnd::OnKeySetCancel(ui::TNotifyUI&, int) {
    if (panels::CKeySetControlUI* panel = KeySetPanelOf(SelectedDevice())) {
        // Only the panel changes here: it shows the current assignment again, and no code is set
        // on the device.
        panel->ShowCurrent();
        panel->EnableButtons(false);
    }
}

void CMainWnd::OnKeySetWrite(ui::TNotifyUI&, int) {
    model::CCorvantaUSBDevice* device = SelectedDevice();
    QPointer<panels::CKeySetControlUI> panel = KeySetPanelOf(device);
    WriteMacrosAndKeys(device, [device, panel](int result) {
        device->SaveProfile();
        device->RefreshKeyMarks();
        // Only what the device took is done; otherwise the user may write again.
        if (panel && result == proto::kResultOk)
            panel->EnableButtons(false);
    });
}

void CMainWnd::OnKeyEditFocus(ui::TNotifyUI&, int focus) {
    if (focus) {
        // The receiver is registered before the hook is asked for below, so a key captured right
        // away already has somewhere to go.
        m_hookDispatch->SetKeyCaptured([this](int row) { OnKeyCaptured(row); });
    }
    bool handled = false;
    // The request takes the window's own message path, with 1 to begin and 0 to end; the handled
    // flag is required by the call and not used afterwards.
    HandleMessage(mainmsg::kHookControl, focus ? 1 : 0, 0, handled);
}

void CMainWnd::OnKeyCaptured(int macroKeyRow) {
    model::CCorvantaUSBDevice* device = SelectedDevice();
    panels::CKeySetControlUI* panel = KeySetPanelOf(device);
    // The row is checked against the macro key table before it is used to look up a code.
    if (!panel || macroKeyRow < 0 || macroKeyRow >= kMacroKeyRows)
        return;
    const std::array<std::uint8_t, 3> code = MacroKeyCode(macroKeyRow);
    // The three code bytes link the two tables: the macro table's row gives the code, and the code
    // gives the keyboard key row that the panel expects.
    const int row = model::KeyboardKeyRowOf(KeyCode{code[0], code[1], code[2]});
    // If the panel does not take the key, the assignment stays as it was.
    if (panel->TakeCapturedKey(row))
        ApplyKeyAssignment(device, panel);
}

void CMainWnd::OnOnScreenKeyboard(ui::TNotifyUI&, int) {
    if (!desktop::StartOnScreenKeyboard())
        DebugOut::Line("no on-screen keyboard could be started");
}

} // namespace kx
