// The settings window: the interface language, and the update check of the
// program and the connected devices with one row per target. Modal over the
// main window; the check runs on a worker thread and hands every row change
// to this window's thread.
#pragma once

#include "app/sdk_settings.h"
#include "platform/net/web_client.h"
#include "ui/window_impl_base.h"
#include "update/update_check.h"

#include <functional>
#include <thread>
#include <vector>

namespace kx {

namespace panels {
class CUpdateInfoListItemUI;
}

class CSetWnd : public ui::WindowImplBase {
public:
    // Close code of the request after every updater report: refused while a
    // row waits for the updater or is being updated. The user's own closes
    // ("closebtn", "laterbtn", the window system's) always close the window:
    // the updater goes on without it.
    static constexpr int kRequestClose = 2;
    static constexpr int kUserClose = 1;
    static constexpr int kRingTimer = 1;

    struct Setup {
        int languageIndex = 0;
        QString languageConfig; // "Language.config"
        std::vector<update::UpdateTarget> targets;
        update::CheckOptions check;
        // The updater's executable; empty: none, and no update is offered to start.
        std::string updater;
        // Messages to the owner: 3089 (language index), 3094.
        std::function<void(unsigned msg, uintptr_t wParam)> toOwner;
        // The SDK server's settings and what it does; a change is handed to
        // applySdk at once, which says what the server does then.
        SdkSettings sdk;
        SdkStatus sdkStatus;
        std::function<SdkStatus(const SdkSettings&)> applySdk;
        // The automatic profiles' rules, opened once this window has closed.
        std::function<void()> openRules;
    };

    explicit CSetWnd(ui::CResourceContext* context) : WindowImplBase(context) {}
    ~CSetWnd() override;
    QString GetSkinFile() override { return QStringLiteral("XML\\setwnd.xml"); }
    QString GetWindowClassName() const override { return QStringLiteral("SetWnd"); }
    ui::CControlUI* CreateControl(const QString& className) override;
    void InitWindow() override;
    void SetUp(Setup setup) { m_setup = std::move(setup); }
    void Notify(ui::TNotifyUI& msg) override;
    void OnClick(ui::TNotifyUI& msg) override;
    intptr_t HandleMessage(unsigned msg, uintptr_t wParam, intptr_t lParam, bool& handled) override;

    update::PageStatus Status() const { return m_status; }
    int RowCount() const;
    panels::CUpdateInfoListItemUI* Row(int index) const;
    bool CheckRunning() const { return m_check.joinable(); }
    bool CheckDone() const { return m_checkDone; }
    QString LastCheckDate() const { return m_date; }

private:
    void FillLanguages();
    void ShowTitle();
    void ShowUpdaterChoice();
    void ShowAutostart();
    void OnAutostart();
    void StartCheck();
    void StopCheck();
    void ShowStatus(update::PageStatus status);
    void ShowStatusText();
    void ShowRows(const std::vector<update::UpdateRow>& rows);
    void FillRow(int index, const update::UpdateRow& row);
    void Finish(const std::vector<update::UpdateRow>& rows, update::PageStatus status);
    void ShowUpdateButton(bool show);
    void OnTicked();
    void Confirm();
    bool AnyBusy() const;
    int UpdatingRow() const;
    void OnUpdaterProgress(int wParam, int lParam);
    void Tell(unsigned msg, uintptr_t wParam);
    // The SDK server's section (set_wnd_sdk.cpp).
    bool SdkNotify(const ui::TNotifyUI& msg);
    void ShowSdk();
    void OnSdkChanged();
    void ShowSdkStatus();

    Setup m_setup;
    std::vector<update::UpdateRow> m_rows; // what each row was filled with
    update::PageStatus m_status = update::PageStatus::Checking;
    QString m_date;
    std::thread m_check;
    net::WebCancel m_cancel;
    bool m_checkDone = false;
    int m_lastReport = 0;
};

} // namespace kx
