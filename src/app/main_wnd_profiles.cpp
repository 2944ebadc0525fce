// The main window's profile flows: the profile panel's buttons (with their
// confirmations), the switch to the chosen profile, and the keyboard's
// system settings handed to the selected device.
#include "app/main_wnd.h"

#include "app/main_wnd_parts.h"
#include "app/msg_wnd.h"
#include "device/model/base/corvanta_usb_device.h"
#include "device/model/base/macro_image.h"
#include "panels/device_profile_ui.h"
#include "platform/app_paths.h"
#include "ui/kx_ui.h"

namespace kx {
namespace {

// Turns clicks on the profile panel into changes of the profiles and of the selected device.
// ProfileRoutes leads the buttons to OnProfileButton, which settles a pending combo switch, asks
// for confirmation where one is needed, runs the action on the panel and reports the result.
// SwitchProfile is the common path for taking up another profile: it loads it into the device
// object, refreshes the page, then writes to the device. Message boxes and file choices go through
// Ask and PickProfileFile, which SetDialogs can redirect, and the device has to be checked again
// with StillSelected before it is used after a question or file choice.
enum ProfileAction { kAdd, kDelete, kCopy, kReset, kRename, kImport, kExport, kSpread, kDefault };

// The question asked before an action; none for the others.
const char* ConfirmationOf(int action) {
    switch (action) {
    case kAdd:
        return "message_text_27";
    case kDelete:
        return "message_text_29";
    case kCopy:
        return "message_text_26";
    case kReset:
    case kDefault:
        return "message_text_22";
    // Rename, import, export and spread end here: the null tells OnProfileButton to run the action
    // at once.
    default:
        return nullptr;
    }
}

// Milliseconds a pick in the combo waits before the switch; a profile button pressed sooner brings
// it forward.
constexpr int kProfileSwitchMs = 400;
constexpr const char* kProfileFilter = "Profile Files(*.json)";
// Lies directly under the user data root; ResetProfile deletes it.
constexpr const char* kColorOptionFile = "color_option_info.config";

} // namespace

// Routes() appends these rows to the window's table. The nine panel buttons share OnProfileButton
// and differ only in the action, which reaches it as the row's arg. A prefix row's arg is not
// used, as InstallRoutes passes the number from the control's name instead.
std::vector<CMainWnd::Route> CMainWnd::ProfileRoutes() {
    using W = CMainWnd;
    std::vector<Route> r = {
        {"click", "device_add_btn", false, true, kAdd, &W::OnProfileButton},
        {"click", "device_sub_btn", false, true, kDelete, &W::OnProfileButton},
        {"click", "device_copy_btn", false, true, kCopy, &W::OnProfileButton},
        {"click", "device_reset_btn", false, true, kReset, &W::OnProfileButton},
        {"click", "device_profile_edit_save_btn", false, true, kRename, &W::OnProfileButton},
        {"click", "device_import_btn", false, true, kImport, &W::OnProfileButton},
        {"click", "device_export_btn", false, true, kExport, &W::OnProfileButton},
        {"click", "profile_fun_spread_btn", false, true, kSpread, &W::OnProfileButton},
        {"click", "default_btn", false, true, kDefault, &W::OnProfileButton},
        {"click", "device_link_btn", false, true, 0, &W::OnLinkToProgram},
        {"click", "reset_repeat_btn", false, true, 0, &W::OnSystemSetting},
        {"selectchanged", "polling_rate_option_", true, true, 0, &W::OnSystemSetting},
        {"selectchanged", "repeat_delay_check_", true, true, 0, &W::OnSystemSetting},
        {"selectchanged", "dormancy_set_option_", true, true, 0, &W::OnSystemSetting},
    };
    for (const char* name :
         {"closeProgram_check", "winlockflag_option", "wflag_option", "6flag_option"})
        r.push_back({"selectchanged", name, false, true, 0, &W::OnSystemSetting});
    // A row holds a single message type, so the slider needs a row for each of the three.
    for (const char* type : {"valuechanged", "movevaluechanged", "killfocus"})
        r.push_back({type, "repeat_rate_slider", false, true, 0, &W::OnSystemSetting});
    return r;
}

// Once set, ask answers both Ask and TellUser, and pickFile answers PickProfileFile and the rules
// window's file choice. An empty function leaves the built-in dialogs in use, since it is tested
// before each call.
void CMainWnd::SetDialogs(std::function<int(const QString&, MsgButtons)> ask,
                          std::function<QString(bool save)> pickFile) {
    m_ask = std::move(ask);
    m_pickFile = std::move(pickFile);
}

// Only the address is compared and device is not dereferenced. A null device gives false even when
// nothing is selected.
bool CMainWnd::StillSelected(const model::CCorvantaUSBDevice* device) const {
    // A dialog runs its own event loop: the device may have gone meanwhile.
    return device && SelectedDevice() == device;
}

// OnProfileButton takes the answer 1 as consent and any other value as refusal.
int CMainWnd::Ask(const QString& textId, MsgButtons buttons) {
    if (m_ask)
        return m_ask(textId, buttons);
    return CMsgWnd::ShowMessage(GetPaintManager().GetResourceContext(), GetHWND(), QString(),
                                textId, GetPaintManager().GetDPI(), buttons, &m_message);
}

void CMainWnd::TellUser(const QString& textId) {
    if (m_ask) {
        m_ask(textId, MsgButtons::Notice);
        return;
    }
    // One notice at a time: while one is open, a further text is dropped.
    if (OpenNotice())
        return;
    // Kept in a member because the notice stays up after this call returns, unlike the boxes Ask
    // waits for.
    m_notice = std::make_unique<CMsgWnd>(GetPaintManager().GetResourceContext());
    if (!m_notice->Create(GetHWND(), "msgwnd", ui::wndstyle::kTool)) {
        m_notice.reset();
        return;
    }
    m_notice->Prepare(QString(), textId, GetPaintManager().GetDPI(), MsgButtons::Notice);
    m_notice->CenterWindow();
    m_notice->ShowWindow(true);
}

// The object can outlast its window, so it counts as open only while IsWindow holds; otherwise
// TellUser replaces it.
CMsgWnd* CMainWnd::OpenNotice() const {
    return m_notice && m_notice->IsWindow() ? m_notice.get() : nullptr;
}

// An empty result means no file was chosen, and the callers then do nothing.
QString CMainWnd::PickProfileFile(bool save) {
    if (m_pickFile)
        return m_pickFile(save);
    return ui::PickFile(GetHWND(), save ? ui::FileDialogMode::Save : ui::FileDialogMode::Open,
                        kProfileFilter, &m_fileDialog);
}

// Null for a null device, and for one with no control of this name and type. Callers take null as
// "no profiles to work on".
panels::CDeviceProfileUI* CMainWnd::ProfilePanelOf(model::CCorvantaUSBDevice* device) const {
    ui::CPaintManagerUI& pm = const_cast<CMainWnd*>(this)->GetPaintManager();
    return device ? dynamic_cast<panels::CDeviceProfileUI*>(
                        pm.FindSubControlByName(device, QStringLiteral("DeviceProfileItem")))
                  : nullptr;
}

void CMainWnd::OnProfileCombo(ui::TNotifyUI&, int) {
    if (ui::CControlUI* root = GetPaintManager().GetRoot())
        GetPaintManager().SetTimer(root, mainwnd_timer::kProfileSwitch, kProfileSwitchMs);
    m_profileSwitchPending = true;
}

void CMainWnd::OnProfileButton(ui::TNotifyUI&, int action) {
    model::CCorvantaUSBDevice* device = SelectedDevice();
    panels::CDeviceProfileUI* panel = ProfilePanelOf(device);
    if (!device || !panel)
        return;
    // A profile just picked is switched to first, so the buttons act on the
    // profile the combo shows and the device is on.
    if (m_profileSwitchPending) {
        // Stopped before the switch is made by hand, or the timer would make the same switch a
        // second time.
        if (ui::CControlUI* root = GetPaintManager().GetRoot())
            GetPaintManager().KillTimer(root, mainwnd_timer::kProfileSwitch);
        OnProfileSwitchTimer();
    }
    // The only profile stays: say so instead of asking a question that leads nowhere.
    if (action == kDelete && panel->GetProfileCount() <= 1) {
        Ask(QString::fromLatin1(panels::MessageKeyOf(ProfileResult::OnlyProfile)),
            MsgButtons::Notice);
        return;
    }
    // The order matters: the question comes first, and the device is checked only after it is
    // answered. Without a question the whole condition is false and the action goes on, as for
    // kRename.
    if (const char* question = ConfirmationOf(action);
        question &&
        (Ask(QString::fromLatin1(question), MsgButtons::Question) != 1 || !StillSelected(device)))
        return;
    // Stays Ok for whatever reports nothing, such as kSpread, kDefault or a file choice that was
    // cancelled.
    ProfileResult result = ProfileResult::Ok;
    switch (action) {
    case kAdd:
        result = panel->AddProfile();
        break;
    case kCopy:
        result = panel->CopyProfile();
        break;
    case kDelete:
        result = panel->DeleteProfile();
        // The device leaves the deleted profile at once, so no later save
        // brings its file back.
        if (result == ProfileResult::Ok)
            SwitchProfile(device, panel);
        break;
    case kReset:
        result = ResetProfile(device, panel);
        break;
    case kRename: {
        const QString name = panel->GetEditedName();
        // An empty edit field is passed over without a message, while a name the panel itself
        // finds blank comes back as kRenameBlank and is reported.
        if (!name.isEmpty()) {
            switch (panel->RenameProfile(name)) {
            case panels::kRenameTaken:
                result = ProfileResult::DuplicateName;
                break;
            case panels::kRenameBlank:
                result = ProfileResult::EmptyName;
                break;
            case panels::kRenameNotWritten:
                result = ProfileResult::WriteFailed;
                break;
            default:
                break;
            }
        }
        break;
    }
    case kImport:
        // A negative index means no profile is selected, and then no file dialog opens. After the
        // dialog the device is checked before panel is touched, because the panel was found among
        // that device's controls.
        if (panel->GetSelectedProfile() >= 0)
            if (const QString file = PickProfileFile(false);
                !file.isEmpty() && StillSelected(device))
                result = panel->ImportProfile(file.toStdString());
        break;
    case kExport:
        if (panel->GetSelectedProfile() >= 0)
            if (const QString file = PickProfileFile(true);
                !file.isEmpty() && StillSelected(device))
                result = panel->ExportProfile(file.toStdString());
        break;
    case kSpread:
        panel->ShowProfileMenu(!panel->IsProfileMenuShown());
        break;
    case kDefault:
        // The defaults go into the device object first, and the two writes then send them. Unlike
        // kReset, this neither calls the panel's ResetProfile nor sends macros.
        device->RestoreDefaults();
        device->WriteKeyTableFromAssignments();
        device->WriteProfileRecord();
        break;
    default:
        break;
    }
    // A result whose key is an empty string is not reported.
    if (const char* key = panels::MessageKeyOf(result); *key)
        Ask(QString::fromLatin1(key), MsgButtons::Notice);
}

// Runs from the timer, or directly from OnProfileButton. NoteHandSwitch comes last because it
// records the panel's current profile, which SwitchProfile has just selected.
void CMainWnd::OnProfileSwitchTimer() {
    m_profileSwitchPending = false;
    model::CCorvantaUSBDevice* device = SelectedDevice();
    if (panels::CDeviceProfileUI* panel = ProfilePanelOf(device)) {
        SwitchProfile(device, panel);
        NoteHandSwitch(device);
    }
}

void CMainWnd::SwitchProfile(model::CCorvantaUSBDevice* device, panels::CDeviceProfileUI* panel) {
    panel->SelectProfile(panel->GetSelectedProfile(), false);
    // The name has to be set before LoadProfile, and it comes from the selection confirmed one
    // line above.
    device->SetProfileName(panel->GetCurrentProfileUUID());
    device->LoadProfile();
    device->OnMacroListChanged();
    device->RefreshPage();
    HideKeyAssignment(device); // the key edited belonged to the old profile
    device->WriteProfileRecord();
    WriteMacrosAndKeys(device);
}

// Macros go first and the keys are written from the download's callback. A positive count or
// kMacroDownloadFailed ends the sequence, and then is not called; otherwise it is handed on to the
// key write.
void CMainWnd::WriteMacrosAndKeys(model::CCorvantaUSBDevice* device,
                                  std::function<void(int)> then) {
    // The callback keeps this and device as plain pointers, so both must still exist when the
    // download ends.
    device->DownloadMacros(device->GetUsedMacros(), [this, device, then](int macros) {
        if (macros > 0) {
            // The keys would call macros the device does not hold: nothing more is written.
            ShowFormattedMessage("message_text_16", macros);
            return;
        }
        if (macros == model::kMacroDownloadFailed) {
            // Keys that call macros the device did not take would play nothing.
            Ask(QStringLiteral("macro_download_failed_text"), MsgButtons::Notice);
            return;
        }
        // This notice does not stop the sequence: the keys are still written after it.
        if (macros == model::kMacroImageNoMemory)
            Ask(QStringLiteral("message_text_7"), MsgButtons::Notice);
        // What follows the keys waits for the keyboard's answer.
        device->WriteKeyTableFromAssignments(std::move(then));
    });
}

void CMainWnd::ShowFormattedMessage(const char* textId, int value) {
    // The text is formatted first and shown as it stands.
    const QString text = GetPaintManager().GetText(QString::fromLatin1(textId));
    // With value 3, each "%d" in the text becomes "3"; a text without one is shown unchanged. The
    // copy is needed because replace changes the string it is called on.
    Ask(QString(text).replace(QStringLiteral("%d"), QString::number(value)), MsgButtons::Notice);
}

ProfileResult CMainWnd::ResetProfile(model::CCorvantaUSBDevice* device,
                                     panels::CDeviceProfileUI* panel) {
    // The colour picker starts again from its default colours.
    std::error_code ec;
    // With ec passed, a missing file or a failed removal neither throws nor stops the reset. The
    // file goes even if the panel's reset then fails.
    std::filesystem::remove(paths::UserDataRoot() / kColorOptionFile, ec);
    const ProfileResult reset = panel->ResetProfile();
    if (reset != ProfileResult::Ok)
        return reset; // the device keeps the profile as it was
    ResetMusicPresets();
    device->LoadProfile();
    device->RefreshPage();
    device->WriteProfileRecord();
    // Other device types are finished once the record is written; only keyboards and mice go on to
    // macros and keys.
    const int type = device->GetDeviceType();
    if (type != kTypeKeyboard && type != kTypeMouse)
        return reset;
    HideKeyAssignment(device); // the key edited showed the profile before the reset
    // A reset profile's key colours reach the device whatever the mode.
    WriteMacrosAndKeys(device, [device, type](int) {
        // A mouse gets its macros and keys as well, but the custom group goes to a keyboard only.
        if (type == kTypeKeyboard)
            device->WriteScaledCustomGroup();
    });
    // Tells how the panel's reset went; trouble with the macros is reported by WriteMacrosAndKeys
    // itself.
    return reset;
}

// The message is passed on whole and the number ignored, so the device tells the controls apart
// from msg alone.
void CMainWnd::OnSystemSetting(ui::TNotifyUI& msg, int) {
    if (model::CCorvantaUSBDevice* device = SelectedDevice())
        device->OnSystemSettingNotify(msg);
}

} // namespace kx
