// The main window's share of the macro editor: the library's questions and
// refusals, the file dialogs, the row tools that save right after, the row
// menu and the recording through the input hook. After a change of the
// library the device hears of it, so its key assignments and name lists follow.
#include "app/main_wnd.h"

#include "app/hook_dispatch.h"
#include "app/main_wnd_parts.h"
#include "app/msg_wnd.h"
#include "device/model/base/corvanta_usb_device.h"
#include "device/model/base/macro_panel.h"
#include "panels/device_profile_ui.h"
#include "panels/macro_control_ui.h"
#include "ui/kx_ui.h"
#include "ui/popup_place.h"

#include <QCursor>

namespace kx {
namespace {

// Library actions, row tools, the row menu and recording each start from the selected device's
// macro panel, and while that panel records, the first three do nothing. Questions and file
// dialogs can outlast the selection, so handlers check after them that the same device or panel is
// still current before changing anything. Row edits end in SaveMacroEvents, while changes to the
// list itself end in OnMacroListChanged. Recording is a pair: StartMacroRecording registers the
// callback, remembers the panel and locks the switching controls, and StopMacroRecording undoes
// this and saves the rows.
enum MacroLibraryAction { kMacroAdd, kMacroDelete, kMacroRename, kMacroImport, kMacroExport };
// The order matters: OnMacroRows subtracts kRowUp or kRowMoveLeft to index its move tables, so
// each of those two groups must stay contiguous and in the order of its table.
enum MacroRowAction {
    kRowSave,
    kRowCancel,
    kRowUp,
    kRowDown,
    kRowTop,
    kRowBottom,
    kRowDelete,
    kRowDeleteAll,
    kRowMoveLeft,
    kRowMoveRight,
    kRowMoveUp,
    kRowMoveDown,
};

constexpr const char* kMacroFilter = "Macro Files(*.mac)";
constexpr const char* kSelectLayout = "device_select_layout";
constexpr const char* kImportRefused = "macro_import_invalid_text";

// A row menu name is one of these prefixes followed by click, down or up, as in left_click.
struct ButtonItem {
    const char* prefix;
    MouseButton button;
};
constexpr ButtonItem kButtonItems[] = {
    {"left_", MouseButton::Left},   {"middle_", MouseButton::Middle},
    {"right_", MouseButton::Right}, {"forward_", MouseButton::Forward},
    {"back_", MouseButton::Back},
};

} // namespace

// The two menu routes differ in their number: -1 from the insert button and 0 from a right click.
// Leaving the delay edit uses kRowSave, so a typed delay is saved without the save button.
std::vector<CMainWnd::Route> CMainWnd::MacroRoutes() {
    using W = CMainWnd;
    std::vector<Route> r = {
        {"click", "macro_btn_name_add", false, true, kMacroAdd, &W::OnMacroLibrary},
        {"click", "macro_btn_name_sub", false, true, kMacroDelete, &W::OnMacroLibrary},
        {"click", "macro_btn_name_edit", false, true, kMacroRename, &W::OnMacroLibrary},
        {"click", "macro_btn_import", false, true, kMacroImport, &W::OnMacroLibrary},
        {"click", "macro_btn_export", false, true, kMacroExport, &W::OnMacroLibrary},
        {"click", "macro_btn_starredio", false, true, 1, &W::OnMacroRecord},
        {"click", "macro_btn_stopredio", false, true, 0, &W::OnMacroRecord},
        {"click", "macro_btn_insert_menu", false, true, -1, &W::OnMacroRowMenu},
        {"menu", "macro_action", false, true, 0, &W::OnMacroRowMenu},
        {"itemselect", "macro_name_list", false, true, 0, &W::OnMacroSelect},
        {"killfocus", "macro_delay", false, true, kRowSave, &W::OnMacroRows},
    };
    const std::pair<const char*, int> rows[] = {
        {"macro_btn_save", kRowSave},
        {"macro_btn_cancel", kRowCancel},
        {"macro_btn_up", kRowUp},
        {"macro_btn_down", kRowDown},
        {"macro_btn_uptop", kRowTop},
        {"macro_btn_downbottom", kRowBottom},
        {"macro_btn_delete", kRowDelete},
        {"macro_btn_deleteall", kRowDeleteAll},
        {"macro_inset_moveleftkey_btn", kRowMoveLeft},
        {"macro_inset_moverightkey_btn", kRowMoveRight},
        {"macro_inset_moveupkey_btn", kRowMoveUp},
        {"macro_inset_movedownkey_btn", kRowMoveDown},
    };
    for (const auto& [name, action] : rows)
        r.push_back({"click", name, false, true, action, &W::OnMacroRows});
    return r;
}

// Null for a null device or a page without the panel, so a non-null result also vouches for the
// device.
panels::CMacroControlUI* CMainWnd::MacroPanelOf(model::CCorvantaUSBDevice* device) const {
    return device ? dynamic_cast<panels::CMacroControlUI*>(m_pm.FindSubControlByName(
                        device, QString::fromLatin1(model::kMacroPanelName)))
                  : nullptr;
}

QString CMainWnd::PickMacroFile(bool save) {
    // A picker set in m_pickFile replaces the system dialog. On either way an empty path tells the
    // callers to stop.
    if (m_pickFile)
        return m_pickFile(save);
    return ui::PickFile(GetHWND(), save ? ui::FileDialogMode::Save : ui::FileDialogMode::Open,
                        kMacroFilter, &m_fileDialog);
}

void CMainWnd::TellMacroResult(MacroResult result) {
    // An empty message key means the result needs no notice, so callers may pass any result,
    // success included.
    if (const char* key = MessageKeyOf(result); *key)
        Ask(QString::fromLatin1(key), MsgButtons::Notice);
}

void CMainWnd::OnMacroLibrary(ui::TNotifyUI&, int action) {
    model::CCorvantaUSBDevice* device = SelectedDevice();
    panels::CMacroControlUI* panel = MacroPanelOf(device);
    if (!panel || panel->IsRecording())
        return;
    switch (action) {
    case kMacroAdd:
        if (Ask(QStringLiteral("message_text_28"), MsgButtons::Question) != 1 ||
            !StillSelected(device))
            return;
        if (const MacroResult r = panel->AddMacro(nullptr); r != MacroResult::Ok)
            return TellMacroResult(r);
        device->OnMacroListChanged();
        return;
    case kMacroRename: {
        const MacroResult r = panel->RenameMacro(nullptr, nullptr);
        if (r != MacroResult::Ok)
            return TellMacroResult(r);
        // Keys playing the macro show its name.
        device->OnMacroListChanged();
        device->RefreshPage();
        return;
    }
    case kMacroDelete:
        return DeleteSelectedMacro(device, panel);
    case kMacroImport: {
        const QString file = PickMacroFile(false);
        if (file.isEmpty() || !StillSelected(device))
            return;
        const MacroResult r = panel->ImportMacro(file.toStdString(), nullptr);
        if (r == MacroResult::InvalidFile)
            Ask(QString::fromLatin1(kImportRefused), MsgButtons::Notice);
        else if (r != MacroResult::Ok)
            TellMacroResult(r);
        else
            device->OnMacroListChanged();
        return;
    }
    case kMacroExport:
        if (panel->GetSelectedMacro() < 0)
            return;
        if (const QString file = PickMacroFile(true); !file.isEmpty() && StillSelected(device))
            TellMacroResult(panel->ExportMacro(file.toStdString()));
        return;
    default:
        return;
    }
}

void CMainWnd::DeleteSelectedMacro(model::CCorvantaUSBDevice* device,
                                   panels::CMacroControlUI* panel) {
    if (Ask(QStringLiteral("message_text_4"), MsgButtons::Question) != 1 || !StillSelected(device))
        return;
    // The index is read after the first question, so it is the macro selected at the time of the
    // answer.
    const int index = panel->GetSelectedMacro();
    if (index < 0)
        return;
    const std::vector<int> used = device->GetUsedMacros();
    // A macro that keys still play needs a second consent, and the device is checked again after
    // that question too.
    if (std::find(used.begin(), used.end(), index) != used.end() &&
        (Ask(QStringLiteral("message_text_2"), MsgButtons::Question) != 1 ||
         !StillSelected(device)))
        return;
    // What the device holds of its profile is on disk before the files are repaired.
    device->SaveProfile();
    const std::string profile = device->GetProfileName();
    // A profile named Game gives Game.Json in the device's data folder; without a profile name the
    // path stays empty.
    const std::filesystem::path current =
        profile.empty() ? std::filesystem::path() : device->DataFolder() / (profile + ".Json");
    bool changed = false;
    // A negative result means the deletion did not take place, and the device's lists are left
    // alone. The flag reports separately whether the current profile was altered.
    if (panel->DeleteMacro(current, &changed) < 0)
        return;
    // The repaired profile first, so nothing older is saved over it.
    if (changed)
        device->LoadProfile();
    device->OnMacroListChanged();
    // If the profile did not change, the key table did not either, and no write to the device is
    // needed.
    if (!changed)
        return;
    device->RefreshPage();
    // The repaired key assignments reach the device through the same write as the key panel's
    // button.
    WriteMacrosAndKeys(device);
}

void CMainWnd::OnMacroRows(ui::TNotifyUI&, int action) {
    panels::CMacroControlUI* panel = MacroPanelOf(SelectedDevice());
    // Row tools need a macro on display and no recording in progress.
    if (!panel || panel->IsRecording() || panel->GetShownMacro() < 0)
        return;
    switch (action) {
    case kRowCancel:
        // Cancel returns at once, since the save at the end would keep the very edits it is meant
        // to drop.
        return panel->ReloadMacro();
    case kRowUp:
    case kRowDown:
    case kRowTop:
    case kRowBottom: {
        static constexpr panels::RowMove kMoves[] = {panels::RowMove::Up, panels::RowMove::Down,
                                                     panels::RowMove::Top, panels::RowMove::Bottom};
        // For kRowTop the difference to kRowUp is 2, which picks RowMove::Top.
        panel->MoveAction(kMoves[action - kRowUp]);
        break;
    }
    case kRowDelete:
        panel->DeleteAction();
        break;
    case kRowDeleteAll:
        // An empty list asks no question. After the answer the panel must still be that of the
        // selected device, or rows of another page could be meant.
        if (panel->ActionCount() == 0 ||
            Ask(QStringLiteral("macro_delete_all_text"), MsgButtons::Question) != 1 ||
            MacroPanelOf(SelectedDevice()) != panel)
            return;
        panel->DeleteAllActions();
        break;
    case kRowMoveLeft:
    case kRowMoveRight:
    case kRowMoveUp:
    case kRowMoveDown: {
        static constexpr CursorMove kCursor[] = {CursorMove::Left, CursorMove::Right,
                                                 CursorMove::Up, CursorMove::Down};
        // For kRowMoveUp the difference to kRowMoveLeft is 2, which picks CursorMove::Up.
        panel->InsertMove(kCursor[action - kRowMoveLeft]);
        break;
    }
    // kRowSave comes here: it changes no row and goes on to the save.
    default:
        break;
    }
    // Each case that ends in break is saved at once, so the stored macro follows the rows shown.
    TellMacroResult(panel->SaveMacroEvents());
}

void CMainWnd::OnMacroSelect(ui::TNotifyUI&, int) {
    panels::CMacroControlUI* panel = MacroPanelOf(SelectedDevice());
    if (panel && !panel->IsRecording())
        panel->OnMacroSelected();
}

void CMainWnd::OnMacroRowMenu(ui::TNotifyUI& msg, int fromButton) {
    panels::CMacroControlUI* panel = MacroPanelOf(SelectedDevice());
    if (!panel || panel->IsRecording() || panel->GetShownMacro() < 0)
        return;
    QPoint at = ui::PopupPoint(GetHWND(), GetHWND()->mapFromGlobal(QCursor::pos()));
    if (fromButton && msg.pSender)
        at = ui::PopupPoint(msg.pSender, QPoint(0, msg.pSender->height()));
    else
        panel->SelectAction(static_cast<int>(msg.lParam)); // the row right-clicked
    QPointer<panels::CMacroControlUI> target(panel);
    panel->OpenRowMenu(at, [this, target](const QString& item) {
        if (target && MacroPanelOf(SelectedDevice()) == target)
            MacroMenuItem(target, item);
    });
}

void CMainWnd::MacroMenuItem(panels::CMacroControlUI* panel, const QString& item) {
    const std::string name = item.toStdString();
    // The recording items are recognised first. The false only serves this test;
    // StartMacroRecording looks the trigger up again with the panel's real delay choice.
    if (RecordingTriggerOf(name, false))
        return StartMacroRecording(name);
    for (const ButtonItem& b : kButtonItems) {
        if (!item.startsWith(QLatin1String(b.prefix)))
            continue;
        // For right_down the prefix right_ is cut off and down is left, which inserts a press of
        // the right button. Any other ending returns without saving.
        const QString what = item.mid(static_cast<qsizetype>(std::strlen(b.prefix)));
        if (what == QLatin1String("click"))
            panel->InsertClick(b.button);
        else if (what == QLatin1String("down") || what == QLatin1String("up"))
            panel->InsertButton(b.button, what == QLatin1String("down"));
        else
            return;
        TellMacroResult(panel->SaveMacroEvents());
        return;
    }
}

void CMainWnd::OnMacroRecord(ui::TNotifyUI&, int start) {
    if (start)
        StartMacroRecording("macro_btn_starredio");
    else
        StopMacroRecording(false);
}

void CMainWnd::StartMacroRecording(const std::string& triggerName) {
    model::CCorvantaUSBDevice* device = SelectedDevice();
    panels::CMacroControlUI* panel = MacroPanelOf(device);
    if (!panel || panel->IsRecording() || m_hookDispatch->Recording() || panel->GetShownMacro() < 0)
        return;
    const std::optional<RecordingTrigger> trigger =
        RecordingTriggerOf(triggerName, panel->FixedDelayChecked());
    if (!trigger)
        return;
    if (trigger->delay == DelayMode::Fixed) {
        // A delay that had to be raised is said before the capture starts, so
        // that the click closing the box is not recorded.
        const FixedDelayInput delay =
            panel->Recorder().TakeFixedDelay(panel->FixedDelayText().toStdString());
        panel->ShowFixedDelay(delay);
        if (delay.messageKey) {
            QPointer<panels::CMacroControlUI> asked(panel);
            Ask(QString::fromLatin1(delay.messageKey), MsgButtons::Notice);
            if (!asked || !StillSelected(device))
                return;
        }
    }
    QPointer<panels::CMacroControlUI> target(panel);
    m_hookDispatch->SetRowsChanged([target](MacroRecorder::Outcome outcome) {
        if (target)
            target->OnRecorded(outcome);
    });
    const HookDispatch::RecordingStart start = m_hookDispatch->StartRecording(
        panel->Recorder(), *trigger, panel->FixedDelayText().toStdString());
    panel->ShowFixedDelay(start.fixedDelay);
    if (!start.installed) {
        // Nothing could be captured: no locked panel waiting for input that never comes.
        Ask(QString::fromLatin1(start.textId), MsgButtons::Notice);
        return;
    }
    m_recordingPanel = panel;
    panel->BeginRecording(start.textId);
    const QWidget* window = GetHWND();
    panel->Recorder().SetStopArea(m_hookDispatch->CaptureRectOf(
        panel->StopButtonScreenRect(), window ? window->devicePixelRatioF() : 1.0));
    if (ui::CControlUI* bar = m_pm.FindControl(QString::fromLatin1(kSelectLayout)))
        bar->SetEnabled(false);
    if (panels::CDeviceProfileUI* profiles = ProfilePanelOf(device))
        profiles->SetEnabled(false);
}

void CMainWnd::StopMacroRecording(bool quiet) {
    // The pointer is taken and cleared at once, so a repeated stop finds no panel and does not
    // save again. It is also null when the panel was destroyed meanwhile.
    panels::CMacroControlUI* panel = m_recordingPanel.data();
    m_recordingPanel = nullptr;
    if (m_hookDispatch->Recording())
        m_hookDispatch->StopRecording();
    m_hookDispatch->SetRowsChanged({});
    if (ui::CControlUI* bar = m_pm.FindControl(QString::fromLatin1(kSelectLayout)))
        bar->SetEnabled(true);
    // Profile panels are enabled again on all devices, since the recording device may no longer be
    // the selected one.
    for (auto& family : m_families)
        for (model::CCorvantaUSBDevice* d : family)
            if (panels::CDeviceProfileUI* profiles = ProfilePanelOf(d))
                profiles->SetEnabled(true);
    // The controls above are unlocked even if the panel is gone; only the saving needs it.
    if (!panel)
        return;
    panel->EndRecording();
    const MacroResult saved = panel->SaveMacroEvents();
    // A quiet stop still saves the rows but does not show the result.
    if (!quiet)
        TellMacroResult(saved);
}

} // namespace kx
