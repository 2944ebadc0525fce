// The main window's share of the light synchronisation: "deng_same_mode"
// imposes the shared effect of the selected device's light setting on every
// open device, and the selector entries mark the devices that take part.
#include "app/main_wnd.h"

#include "app/main_wnd_parts.h"
#include "device/model/base/corvanta_usb_device.h"
#include "device/model/sync/light_sync.h"
#include "panels/device_option_ui.h"
#include "panels/light_control_ui.h"
#include "platform/debug_out.h"
#include "ui/ui_thread.h"

namespace kx {
namespace {

// The lists in the order the shared effect is imposed.
constexpr int kImposeOrder[] = {kPageKeyboard, kPageMouse, kPageMousePad, kPageHeadset};

} // namespace

void CMainWnd::StartLightSync() {
    model::LightSync& sync = *m_lightSync;
    sync.SetDevices(m_families);
    // The thread sees a device leave (its own light change clears its flag);
    // the marks are the window's to change.
    sync.SetTakingPartChanged(
        [this] { ui::PostToUiThread(GetCallTarget(), [this] { RefreshSyncMarks(); }); });
    sync.Start();
}

void CMainWnd::OnSynchronise(ui::TNotifyUI&, int) {
    Synchronise();
}

void CMainWnd::Synchronise() {
    model::CCorvantaUSBDevice* selected = SelectedDevice();
    if (!selected ||
        !m_lightSync->TakeSetting(selected->GetDeviceType(), selected->GetLightSettingRecord()))
        return;
    for (int page : kImposeOrder)
        for (model::CCorvantaUSBDevice* d : m_families[static_cast<std::size_t>(page)])
            if (d->CommandTransport().IsOpen())
                if (const std::optional<LightSetting> light = m_lightSync->ImposedOn(*d))
                    ImposeSharedLight(d, *light);
    RefreshSyncMarks();
    m_lightSync->Wake();
}

void CMainWnd::ImposeSharedLight(model::CCorvantaUSBDevice* device, const LightSetting& light) {
    device->CommandTransport().SetSynchronised(true);
    if (panels::CLightControlUI* panel = LightPanelOf(device))
        panel->SetLightInfo(light);
    device->SetLightSettingRecord(light);
    if (!device->SaveProfile())
        DebugOut::Line("light sync: profile not saved");
    device->ApplyLightSettings();
    device->WriteProfileRecord([](int result) {
        if (result != proto::kResultOk)
            DebugOut::Line("light sync: device did not take the record");
    });
}

void CMainWnd::RefreshSyncMarks() {
    // A mark means something only while two connected devices take part.
    int takingPart = 0;
    for (int i = 0; i < EntryCount(); ++i)
        if (panels::CDeviceOptionUI* e = Entry(i); e && e->IsShown() && e->GetDevice())
            takingPart += model::LightSync::TakesPart(*e->GetDevice()) ? 1 : 0;
    for (int i = 0; i < EntryCount(); ++i) {
        panels::CDeviceOptionUI* e = Entry(i);
        if (!e)
            continue;
        const bool marked =
            takingPart >= 2 && e->GetDevice() && model::LightSync::TakesPart(*e->GetDevice());
        if (e->IsSynchronised() != marked)
            e->SetSynchronised(marked);
    }
}

} // namespace kx
