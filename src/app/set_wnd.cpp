/*
 * Runs the settings window, from filling its controls to following the updater's reports. Window
 * init fills the controls and starts the check on a worker thread, whose callbacks are posted to
 * the UI thread and end in ShowStatus, ShowRows, FillRow and Finish. Confirm hands the ticked rows
 * to the external updater as jobs, and its progress messages come back through HandleMessage to
 * OnUpdaterProgress. Row states link these stages: they decide which row a report belongs to and
 * whether a requested close is refused. The worker must be joined before the window goes away.
 */
#include "app/set_wnd.h"

#include "app/control_creation.h"
#include "app/language_service.h"
#include "app/window_messages.h"
#include "panels/circle_progress_ui.h"
#include "panels/update_info_list_item_ui.h"
#include "platform/debug_out.h"
#include "platform/desktop/autostart.h"
#include "ui/kx_ui.h"
#include "ui/ui_thread.h"
#include "update/update_time_file.h"
#include "update/updater.h"

#include <QWidget>

namespace kx {

using update::PageStatus;
using update::RowState;

CSetWnd::~CSetWnd() {
    // Destroying a std::thread that is still joinable ends the program, and the worker's callbacks
    // hold this window's pointer, so it has to be joined here at the latest.
    StopCheck();
}

ui::CControlUI* CSetWnd::CreateControl(const QString& className) {
    return CreateProgramControl(className, this, &m_pm);
}

int CSetWnd::RowCount() const {
    auto* list =
        const_cast<ui::CPaintManagerUI&>(m_pm).Find<ui::CListUI>("device_update_list_info");
    return list ? list->GetCount() : 0;
}

panels::CUpdateInfoListItemUI* CSetWnd::Row(int index) const {
    auto* list =
        const_cast<ui::CPaintManagerUI&>(m_pm).Find<ui::CListUI>("device_update_list_info");
    return list ? dynamic_cast<panels::CUpdateInfoListItemUI*>(list->GetItemAt(index)) : nullptr;
}

void CSetWnd::InitWindow() {
    ShowTitle();
}

// What the desktop shows for the window (task switcher, window list).
void CSetWnd::ShowTitle() {
    if (QWidget* w = GetHWND())
        w->setWindowTitle(m_pm.GetText(QStringLiteral("settings_text")));
}

// Without an updater nothing could take the confirmed rows: the start is
// not offered and the confirmation page says why.
void CSetWnd::ShowUpdaterChoice() {
    const bool updater = !m_setup.updater.empty();
    if (ui::CControlUI* start = m_pm.FindControl("update_OK_btn"))
        start->SetVisible(updater);
    if (ui::CControlUI* tip = m_pm.FindControl("update_confirm_tip"))
        tip->SetText(updater ? QStringLiteral("update_tishi_text")
                             : QStringLiteral("update_no_updater_text"));
}

void CSetWnd::Tell(unsigned msg, uintptr_t wParam) {
    if (m_setup.toOwner)
        m_setup.toOwner(msg, wParam);
}

// Window init is where the controls are first filled. Whichever branch handles a message,
// including SdkNotify, the base class still receives it afterwards.
void CSetWnd::Notify(ui::TNotifyUI& msg) {
    const QString name = msg.pSender ? msg.pSender->GetName() : QString();
    if (msg.sType == ui::notify::kWindowInit) {
        FillLanguages();
        ShowAutostart();
        ShowUpdaterChoice();
        ShowSdk();
        // Shown as today until a server has answered once.
        const auto stored = update::ReadLastCheckDate(m_setup.check.dateFile);
        m_date = QString::fromStdString(stored ? *stored : update::TodayText());
        StartCheck();
    } else if (msg.sType == ui::notify::kItemSelect &&
               name == QLatin1String("Language_combox_info")) {
        // Also when the same language is chosen again.
        if (auto* combo = dynamic_cast<ui::CComboUI*>(msg.pSender);
            combo && combo->GetCurSel() >= 0) {
            // The choice is kept in the setup as well as sent to the owner, so that filling the
            // combo again would select the current language.
            m_setup.languageIndex = combo->GetCurSel();
            Tell(mainmsg::kLanguageChanged, static_cast<uintptr_t>(m_setup.languageIndex));
        }
    } else if (msg.sType == ui::notify::kSelectChanged &&
               name == QLatin1String("check_name_select")) {
        OnTicked();
    } else if (msg.sType == ui::notify::kSelectChanged &&
               name == QLatin1String("autostart_check")) {
        OnAutostart();
    } else if (SdkNotify(msg)) {
    } else if (msg.sType == ui::notify::kTimer && name == QLatin1String("update_status_ring")) {
        if (auto* ring = dynamic_cast<ui::CProgressUI*>(msg.pSender))
            ring->SetValue((ring->GetValue() + 4) % 100);
    }
    WindowImplBase::Notify(msg);
}

void CSetWnd::ShowAutostart() {
    if (auto* check = GetPaintManager().Find<ui::COptionUI>(QStringLiteral("autostart_check")))
        check->Selected(desktop::IsAutostartEnabled(), false);
}

// The login start follows the box; when the entry cannot be written or
// removed the box shows what is in effect.
void CSetWnd::OnAutostart() {
    auto* check = GetPaintManager().Find<ui::COptionUI>(QStringLiteral("autostart_check"));
    if (!check)
        return;
    if (!desktop::SetAutostart(check->IsSelected()))
        DebugOut::Line("the login start entry cannot be changed: " +
                       desktop::AutostartEntryPath().string());
    // The box is set again from the actual state after success and failure alike, so a failed
    // change puts it back.
    ShowAutostart();
}

void CSetWnd::OnClick(ui::TNotifyUI& msg) {
    const QString name = msg.pSender ? msg.pSender->GetName() : QString();
    if (name == QLatin1String("closebtn") || name == QLatin1String("laterbtn")) {
        // The check is stopped before closing. The close message stops it again, which does
        // nothing once the thread has been joined.
        StopCheck();
        Close(kUserClose);
    } else if (name == QLatin1String("update_fw_and_ap")) {
        if (auto* tab = m_pm.Find<ui::CTabLayoutUI>("get_update_tab_layout"))
            tab->SelectItem(1);
    } else if (name == QLatin1String("update_OK_btn")) {
        Confirm();
    } else if (name == QLatin1String("set_in_update_wnd_btn")) {
        if (ui::CControlUI* hint = m_pm.FindControl("update_tishi_layout"))
            hint->SetVisible(false);
        // 630 x 500 for the language and update sections, and room for the SDK server's.
        const ui::CControlUI* sdk = m_pm.FindControl("sdk_section");
        // The extra height is in unscaled units, like 630 and 500, and is scaled with them: a
        // section 110 high gives 120 extra, so at scale 1.5 the window becomes 945 by 930.
        const int extra = sdk ? sdk->GetFixedHeight() + 10 : 0;
        if (QWidget* w = GetHWND())
            w->resize(qRound(630 * m_pm.GetDPIScale()), qRound((500 + extra) * m_pm.GetDPIScale()));
    } else if (name == QLatin1String("set_rules_btn")) {
        StopCheck();
        Close(kUserClose);
        if (m_setup.openRules)
            m_setup.openRules();
    } else if (name == QLatin1String("menubtn") || name == QLatin1String("homepage_btn")) {
        // No behaviour of their own.
    } else {
        WindowImplBase::OnClick(msg);
    }
}

intptr_t CSetWnd::HandleMessage(unsigned msg, uintptr_t wParam, intptr_t lParam, bool& handled) {
    if (msg == ui::msg::kWmClose) {
        // Only the request made after an updater report can be refused; a user's close passes even
        // while rows are busy. A close that goes ahead stops the check and then continues to the
        // base class.
        if (static_cast<int>(wParam) == kRequestClose && AnyBusy()) {
            handled = true; // a row waits for the updater
            return 0;
        }
        StopCheck();
    } else if (msg == mainmsg::kLanguageChanged) {
        handled = true;
        // The status line holds a composed text (with the date), whatever the status.
        ShowStatusText();
        ShowSdkStatus();
        ShowTitle();
        m_pm.NeedUpdate();
        if (GetHWND())
            GetHWND()->update();
        return 0;
    } else if (msg == mainmsg::kUpdaterProgress) {
        handled = true;
        OnUpdaterProgress(static_cast<int>(wParam), static_cast<int>(lParam));
        return 0;
    }
    return WindowImplBase::HandleMessage(msg, wParam, lParam, handled);
}

void CSetWnd::FillLanguages() {
    auto* combo = m_pm.Find<ui::CComboUI>("Language_combox_info");
    if (!combo)
        return;
    combo->RemoveAll();
    // Entries are added in table order because the position in the combo serves as the language
    // index.
    for (const LanguageEntry& e : ReadLanguageTable(m_setup.languageConfig))
        combo->AddString(e.text);
    combo->SelectItem(m_setup.languageIndex, false);
}

// --- The check --------------------------------------------------------------------

void CSetWnd::StartCheck() {
    // A check that has finished but was not joined still counts as joinable, so a second start
    // does nothing until StopCheck has run.
    if (m_check.joinable())
        return;
    QObject* here = GetCallTarget();
    // These callbacks run on the worker thread. Each one copies its arguments into the posted
    // function, so the controls and m_rows are touched only on the UI thread and no reference to
    // the worker's data outlives the call.
    update::UpdateCheckSink sink{
        [this, here](PageStatus s) { ui::PostToUiThread(here, [this, s] { ShowStatus(s); }); },
        [this, here](const std::vector<update::UpdateRow>& rows) {
            ui::PostToUiThread(here, [this, rows] { ShowRows(rows); });
        },
        [this, here](int k, const update::UpdateRow& row) {
            ui::PostToUiThread(here, [this, k, row] { FillRow(k, row); });
        },
        [this, here](const std::vector<update::UpdateRow>& rows, PageStatus s) {
            ui::PostToUiThread(here, [this, rows, s] { Finish(rows, s); });
        }};
    // The cancel flag is cleared before the thread starts; a cancel left from an earlier StopCheck
    // would otherwise apply to the new check. The thread gets its own copies of targets and
    // options and does not read m_setup.
    m_cancel.Reset();
    m_check = std::thread([this, sink, targets = m_setup.targets, options = m_setup.check] {
        update::RunUpdateCheck(targets, options, sink, &m_cancel);
    });
}

void CSetWnd::StopCheck() {
    if (!m_check.joinable())
        return;
    // The request ends at once when cancelled; the thread then returns.
    m_cancel.Cancel();
    m_check.join();
}

void CSetWnd::ShowStatus(PageStatus status) {
    m_status = status;
    const bool checking = status == PageStatus::Checking;
    if (ui::CControlUI* ring = m_pm.FindControl("update_status_ring")) {
        // The ring is visible and its timer runs only while checking, so every other status also
        // stops the animation.
        ring->SetVisible(checking);
        if (checking)
            m_pm.SetTimer(ring, kRingTimer, 80);
        else
            m_pm.KillTimer(ring, kRingTimer);
    }
    if (ui::CControlUI* image = m_pm.FindControl("update_status_image"))
        image->SetVisible(status == PageStatus::AllCurrent);
    ShowStatusText();
    if (status == PageStatus::AllCurrent)
        Tell(mainmsg::kClearUpdateMark, 0);
}

// The text is rebuilt from m_status and m_date alone, which lets a language change refresh it
// without a new check. The date is appended only when everything is current.
void CSetWnd::ShowStatusText() {
    QString text = m_pm.GetText(QString::fromLatin1(update::PageStatusText(m_status)));
    if (m_status == PageStatus::AllCurrent)
        text += m_date;
    if (ui::CControlUI* label = m_pm.FindControl("Update_Status_text"))
        label->SetText(text);
}

void CSetWnd::ShowRows(const std::vector<update::UpdateRow>& rows) {
    auto* list = m_pm.Find<ui::CListUI>("device_update_list_info");
    if (!list)
        return;
    list->RemoveAll();
    // The rows are stored before the loop because FillRow updates only entries that already exist
    // in m_rows.
    m_rows = rows;
    for (std::size_t k = 0; k < rows.size(); ++k) {
        ui::CDialogBuilder builder;
        auto* row = dynamic_cast<panels::CUpdateInfoListItemUI*>(builder.Create(
            QString::fromLatin1(panels::CUpdateInfoListItemUI::kLayout), this, &m_pm));
        if (!row)
            return;
        row->SetFixedHeight(40);
        // The item must be in the list before it is filled, since FillRow looks it up there by
        // index.
        list->Add(row);
        FillRow(static_cast<int>(k), rows[k]);
    }
}

void CSetWnd::FillRow(int index, const update::UpdateRow& r) {
    panels::CUpdateInfoListItemUI* row = Row(index);
    if (!row)
        return;
    // The stored copy follows the display, because Confirm takes the path and local file from
    // m_rows and not from the controls.
    if (index >= 0 && static_cast<std::size_t>(index) < m_rows.size())
        m_rows[static_cast<std::size_t>(index)] = r;
    row->SetCaption(QString::fromStdString(r.shortName));
    row->SetVersions(QString::fromStdString(r.info.installedText),
                     QString::fromStdString(r.info.offeredText));
    row->SetState(r.info.state, update::RowText(r));
    row->SetUserData(QString::fromStdString(r.info.path));
    row->SetTicked(r.ticked);
    row->SetCheckEnabled(r.checkable);
}

void CSetWnd::Finish(const std::vector<update::UpdateRow>& rows, PageStatus status) {
    for (std::size_t k = 0; k < rows.size(); ++k)
        FillRow(static_cast<int>(k), rows[k]);
    // The date is read again before ShowStatus, which may append it to the status text. If none is
    // stored, the date shown so far stays.
    if (const auto stored = update::ReadLastCheckDate(m_setup.check.dateFile))
        m_date = QString::fromStdString(*stored);
    ShowUpdateButton(status == PageStatus::HaveUpdate);
    ShowStatus(status);
    m_checkDone = true;
}

void CSetWnd::ShowUpdateButton(bool show) {
    if (ui::CControlUI* button = m_pm.FindControl("update_fw_and_ap")) {
        button->SetEnabled(show);
        button->SetVisible(show);
    }
}

// The update button follows the boxes: one ticked row is enough to offer it, and clearing the last
// one hides it again.
void CSetWnd::OnTicked() {
    bool any = false;
    for (int k = 0; k < RowCount(); ++k)
        any = any || (Row(k) && Row(k)->IsTicked());
    ShowUpdateButton(any);
}

// The ticked rows go to the updater, which reports on them in row order.
void CSetWnd::Confirm() {
    if (m_setup.updater.empty())
        return;
    std::vector<update::UpdateJob> jobs;
    std::vector<int> handed;
    for (int k = 0; k < RowCount(); ++k) {
        panels::CUpdateInfoListItemUI* row = Row(k);
        const RowState s = row->GetState();
        // Every row is locked, ticked or not, so the selection cannot change while the updater
        // works. Rows that fail to be handed over are unlocked again below.
        row->SetCheckEnabled(false);
        if ((s != RowState::NeedUpdate && s != RowState::NeedUpdate2) || !row->IsTicked())
            continue;
        const update::UpdateInfo* info = static_cast<std::size_t>(k) < m_rows.size()
                                             ? &m_rows[static_cast<std::size_t>(k)].info
                                             : nullptr;
        if (!info || info->path.empty() || info->localFile.empty()) {
            // Nowhere to fetch it from: nothing could ever move the row on.
            row->SetState(RowState::Failed);
            row->SetCheckEnabled(true);
            continue;
        }
        row->SetState(RowState::DownloadWait);
        jobs.push_back({info->path, info->localFile});
        // Remembering the row numbers lets a failed start mark just the rows that were handed
        // over, leaving the others' states alone.
        handed.push_back(k);
    }
    // All jobs go to the updater in one start, and with no usable row it is not started.
    if (!jobs.empty() && !update::StartUpdater(m_setup.updater, jobs)) {
        DebugOut::Line("the updater could not be started: " + m_setup.updater);
        for (int k : handed) {
            Row(k)->SetState(RowState::Failed);
            Row(k)->SetCheckEnabled(true);
        }
    }
    if (ui::CControlUI* button = m_pm.FindControl("update_fw_and_ap"))
        button->SetEnabled(false);
    if (auto* tab = m_pm.Find<ui::CTabLayoutUI>("get_update_tab_layout"))
        tab->SelectItem(0);
}

bool CSetWnd::AnyBusy() const {
    for (int k = 0; k < RowCount(); ++k)
        if (Row(k) && update::RowBusy(Row(k)->GetState()))
            return true;
    return false;
}

// The row the updater reports on: one already downloading or installing,
// else the first one waiting for it.
int CSetWnd::UpdatingRow() const {
    int waiting = -1;
    for (int k = 0; k < RowCount(); ++k) {
        const RowState s = Row(k)->GetState();
        if (s == RowState::Downloading || s == RowState::Downloaded || s == RowState::Updating)
            return k;
        if (s == RowState::DownloadWait && waiting < 0)
            waiting = k;
    }
    return waiting;
}

void CSetWnd::OnUpdaterProgress(int wParam, int lParam) {
    const int k = UpdatingRow();
    panels::CUpdateInfoListItemUI* row = k >= 0 ? Row(k) : nullptr;
    if (row && wParam == 1) {
        // After success the offered version becomes the installed one and the offered column is
        // emptied.
        row->SetVersions(row->OfferedText(), QString());
        row->SetState(RowState::UpToDate);
        row->SetTicked(false);
        m_lastReport = 1;
        bool pending = false;
        // The finished row has just been unticked, so this looks for other ticked rows that are
        // not yet up to date.
        for (int i = 0; i < RowCount(); ++i)
            pending = pending || (Row(i)->IsTicked() && Row(i)->GetState() != RowState::UpToDate);
        if (!pending) {
            bool left = false;
            // With nothing pending, rows the user had left out are unlocked for another round. If
            // row 0 is done and row 1 was never ticked, row 1 becomes selectable and the status
            // returns to HaveUpdate.
            for (int i = 0; i < RowCount(); ++i)
                if (Row(i)->GetState() != RowState::UpToDate) {
                    Row(i)->SetCheckEnabled(true);
                    left = true;
                }
            ShowStatus(left ? PageStatus::HaveUpdate : PageStatus::AllCurrent);
        }
    } else if (row && wParam == 2) {
        // After a 1 the finished row no longer counts for UpdatingRow, so k may already name the
        // next waiting row, which a 2 then leaves unchanged.
        if (m_lastReport != 1)
            row->SetState(RowState::Failed);
    } else if (row && wParam == 3) {
        m_lastReport = 3;
        row->SetState(RowState::Failed);
    } else if (row && wParam == 4 && lParam >= 0 && lParam <= 100) {
        // The first percentage moves a waiting row to Updating, so UpdatingRow then finds it as
        // the active row ahead of any that still wait.
        if (row->GetState() == RowState::DownloadWait)
            row->SetState(RowState::Updating);
        row->SetProgress(lParam);
        if (m_status != PageStatus::Updating)
            ShowStatus(PageStatus::Updating);
    }
    // A report on no row of this window (the rows were handed over from a
    // window the user has left) does not close it.
    if (row)
        Close(kRequestClose);
}

} // namespace kx
