// The main window's share of the mouse's recoil pattern panel: its routes
// (each acts only while a mouse is the selected device), the file dialogs of
// import and export, the refusals the user is told of, and the download of
// the patterns through the mouse's operation.
#include "app/main_wnd.h"

#include "app/main_wnd_parts.h"
#include "app/msg_wnd.h"
#include "device/model/base/corvanta_usb_device.h"
#include "device/model/mouse/shoot_panel.h"
#include "panels/shoot_control_ui.h"
#include "ui/kx_ui.h"

namespace kx {
namespace {

enum ShootAction {
    kShootXDirection,
    kShootYDirection,
    kShootSaveBullet,
    kShootPrevious,
    kShootNext,
    kShootDownload,
    kShootReset,
    kShootImport,
    kShootExport,
};

constexpr const char* kShootFilter = "Shoot Files(*.shoot)";
constexpr const char* kImportRefused = "shoot_import_invalid_text";
constexpr const char* kDownloadRefused = "shoot_data_invalid_text";
constexpr const char* kPageTabOption = "mouse_device_seting_option_";

panels::CShootControlUI* ShootPanelOf(ui::CPaintManagerUI& pm, model::CCorvantaUSBDevice* device) {
    if (!device || device->GetDeviceType() != kTypeMouse)
        return nullptr;
    return dynamic_cast<panels::CShootControlUI*>(
        pm.FindSubControlByName(device, QString::fromLatin1(model::kShootPanelName)));
}

// An option of a group also reports losing its selection; only the newly
// selected one counts.
bool NowSelected(const ui::TNotifyUI& msg) {
    auto* option = dynamic_cast<ui::COptionUI*>(msg.pSender);
    return option && option->IsSelected();
}

} // namespace

std::vector<CMainWnd::Route> CMainWnd::ShootRoutes() {
    using W = CMainWnd;
    std::vector<Route> r = {
        {"selectchanged", "shoot_gun_op_", true, true, 0, &W::OnShootGun},
        {"selectchanged", "bullet_op_", true, true, 0, &W::OnShootBullet},
        {"selectchanged", "bullet_x_check", false, true, kShootXDirection, &W::OnShootControl},
        {"selectchanged", "bullet_y_check", false, true, kShootYDirection, &W::OnShootControl},
        {"click", "bullet_selected_prev", false, true, kShootPrevious, &W::OnShootControl},
        {"click", "bullet_selected_next", false, true, kShootNext, &W::OnShootControl},
        {"click", "shootdate_save_btn", false, true, kShootDownload, &W::OnShootControl},
        {"click", "shootdate_reset_btn", false, true, kShootReset, &W::OnShootControl},
        {"click", "shootdate_import_btn", false, true, kShootImport, &W::OnShootControl},
        {"click", "shootdate_export_btn", false, true, kShootExport, &W::OnShootControl},
        {"click", "mouse_perf_option_", true, true, 0, &W::OnMousePerformancePage},
    };
    for (const char* edit : {"bullet_x_eidt", "bullet_y_eidt", "bullet_delay_eidt"})
        r.push_back({"killfocus", edit, false, true, kShootSaveBullet, &W::OnShootControl});
    return r;
}

void CMainWnd::OnShootGun(ui::TNotifyUI& msg, int gun) {
    panels::CShootControlUI* panel = ShootPanelOf(m_pm, SelectedDevice());
    if (!panel || !NowSelected(msg))
        return;
    panel->SelectGun(gun);
    panel->ShowBullet();
}

void CMainWnd::OnShootBullet(ui::TNotifyUI& msg, int bullet) {
    if (panels::CShootControlUI* panel = ShootPanelOf(m_pm, SelectedDevice());
        panel && NowSelected(msg))
        panel->SelectBullet(bullet);
}

void CMainWnd::OnShootControl(ui::TNotifyUI&, int action) {
    model::CCorvantaUSBDevice* device = SelectedDevice();
    panels::CShootControlUI* panel = ShootPanelOf(m_pm, device);
    if (!panel)
        return;
    auto pickFile = [this](bool save) -> std::filesystem::path {
        const QString path =
            m_pickFile ? m_pickFile(save)
                       : ui::PickFile(GetHWND(),
                                      save ? ui::FileDialogMode::Save : ui::FileDialogMode::Open,
                                      kShootFilter, &m_fileDialog);
        return path.toStdString();
    };
    switch (action) {
    // A direction is part of the bullet: kept at once, as an edit is.
    case kShootXDirection:
        panel->UpdateXDirectionText();
        panel->SaveBullet();
        return;
    case kShootYDirection:
        panel->UpdateYDirectionText();
        panel->SaveBullet();
        return;
    case kShootSaveBullet:
        panel->SaveBullet();
        return;
    case kShootPrevious:
        return panel->PreviousBullet();
    case kShootNext:
        return panel->NextBullet();
    case kShootReset:
        panel->ResetGun(panel->CurrentGun());
        return;
    case kShootImport: {
        const std::filesystem::path path = pickFile(false);
        // The dialog may have outlived the mouse's selection.
        if (path.empty() || !StillSelected(device))
            return;
        if (panel->ImportGun(path) == shoot::CopyResult::Refused)
            Ask(QString::fromLatin1(kImportRefused), MsgButtons::Notice);
        return;
    }
    case kShootExport:
        if (const std::filesystem::path path = pickFile(true);
            !path.empty() && StillSelected(device))
            panel->ExportGun(path);
        return;
    case kShootDownload:
        device->DownloadShootData([this](int result) {
            if (result == model::kShootPatternRefused)
                Ask(QString::fromLatin1(kDownloadRefused), MsgButtons::Notice);
        });
        return;
    }
}

// The page's own tab options stand behind the links between the DPI stages
// and the recoil patterns.
void CMainWnd::OnMousePerformancePage(ui::TNotifyUI&, int tab) {
    model::CCorvantaUSBDevice* device = SelectedDevice();
    if (device->GetDeviceType() != kTypeMouse)
        return;
    if (auto* option = dynamic_cast<ui::COptionUI*>(
            m_pm.FindSubControlByName(device, kPageTabOption + QString::number(tab))))
        option->Selected(true);
}

} // namespace kx
