// The main window's light control, game light events and suspend.
#include "app/main_wnd.h"

#include "app/main_wnd_parts.h"
#include "app/program_bus.h"
#include "device/model/base/corvanta_usb_device.h"
#include "panels/light_control_ui.h"
#include "platform/debug_out.h"
#include "profile/data_folder_care.h"
#include "ui/kx_ui.h"

namespace kx {
namespace {

constexpr int kGameRestoreMs = 5000;

// Mode list of the family the device belongs to (empty: no list known yet).
std::size_t ModeCount(model::CCorvantaUSBDevice* device) {
    return device->GetLightModes().size();
}

} // namespace

// --- Game light, power -------------------------------------------------------------

bool CMainWnd::GameRestorePending() const {
    ui::CControlUI* root = m_pm.GetRoot();
    return root && m_pm.HasTimer(root, mainwnd_timer::kGameRestore);
}

void CMainWnd::ApplyLightMode(model::CCorvantaUSBDevice* device, std::uint8_t mode,
                              std::function<void(bool)> done) {
    device->CommandTransport().SetSynchronised(false);
    device->SetExternallyDriven(false);
    if (panels::CLightControlUI* panel = LightPanelOf(device))
        panel->SelectMode(mode);
    LightSetting light = device->GetLightSettingRecord();
    light.mode = mode;
    device->SetLightSettingRecord(light);
    const bool saved = device->SaveProfile();
    device->ApplyLightSettings();
    device->WriteProfileRecord([saved, done = std::move(done)](int result) {
        const bool written = result == proto::kResultOk;
        if (!saved || !written)
            DebugOut::Line(std::string("game light: ") + (saved ? "" : "profile not saved ") +
                           (written ? "" : "device did not take the record"));
        if (done)
            done(saved && written);
    });
}

bool CMainWnd::GameEventValid(int event, int kind, int mode) {
    if (event < 0 || event > 3 || kind < 0 || kind > 2)
        return false;
    model::CCorvantaUSBDevice* device = SelectedDevice();
    return device && mode >= 0 && static_cast<std::size_t>(mode) < ModeCount(device);
}

void CMainWnd::GameEvent(int event, int kind, int mode, std::function<void(bool)> done) {
    if (!GameEventValid(event, kind, mode))
        return done(false);
    model::CCorvantaUSBDevice* device = SelectedDevice();
    // The mode to come back to is the user's own: events during a running
    // game light keep the one taken when it began.
    if (!GameRestorePending()) {
        const std::uint8_t current = device->GetLightSettingRecord().mode;
        m_previousMode = current == 0 || current > 20 ? 1 : current;
    }
    ApplyLightMode(device, static_cast<std::uint8_t>(mode), std::move(done));
    if (ui::CControlUI* root = GetPaintManager().GetRoot())
        GetPaintManager().SetTimer(root, mainwnd_timer::kGameRestore, kGameRestoreMs);
}

void CMainWnd::OnSuspend() {
    m_awake = false;
    FlushWrittenFiles(); // what was saved survives a suspend that never resumes
    for (auto& family : m_families)
        for (model::CCorvantaUSBDevice* d : family)
            d->SetSoftwareLightControl(false);
}

void CMainWnd::OnResume() {
    m_awake = true;
    SetLightControl(m_lightControl, false);
    // Plugging and unplugging while asleep is applied now, in order.
    const auto pending = std::exchange(m_whileAsleep, {});
    for (const auto& [arrived, index] : pending)
        arrived ? ApplyArrival(index) : ApplyRemoval(index);
}

} // namespace kx
