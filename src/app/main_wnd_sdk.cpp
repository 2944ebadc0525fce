// The main window's SDK server: the devices it shows SDK clients are those
// the device API shows scripts, changed through the same operations.
#include "app/main_wnd.h"

#include "app/sdk_bridge.h"
#include "device/model/base/corvanta_usb_device.h"
#include "panels/device_option_ui.h"
#include "platform/debug_out.h"

namespace kx {

// The bridge is built on the first start and kept; later starts and stops work on the same object.
// Its callbacks hold this window and look an entry up by index at each call, so they answer from
// the entries as they are then, with a null device where an index has no entry.
bool CMainWnd::StartSdkServer(const sdk::ServerOptions& options, std::string* why) {
    if (!m_sdk) {
        sdk::SdkBridge::Devices devices;
        devices.connected = [this] { return ConnectedDevices(); };
        devices.device = [this](int index) -> model::CCorvantaUSBDevice* {
            panels::CDeviceOptionUI* entry = Entry(index);
            return entry ? entry->GetDevice() : nullptr;
        };
        devices.view = [this](int index) { return View(index); };
        devices.setLight = [this](int index, const QVariantMap& changes) {
            return SetLight(index, changes);
        };
        // Clearing the flag takes the device out of the light synchronisation, and the marks are
        // then counted anew: if two shown devices took part and one is taken, one is left and both
        // marks go.
        devices.taken = [this](int index) {
            if (panels::CDeviceOptionUI* entry = Entry(index); entry && entry->GetDevice())
                entry->GetDevice()->CommandTransport().SetSynchronised(false);
            RefreshSyncMarks();
        };
        devices.label = [this](const QString& key) { return m_pm.GetText(key); };
        m_sdk = std::make_unique<sdk::SdkBridge>(std::move(devices));
    }
    return m_sdk->Start(options, why);
}

void CMainWnd::StopSdkServer() {
    if (m_sdk)
        m_sdk->Stop();
}

std::uint16_t CMainWnd::SdkPort() const {
    return m_sdk && m_sdk->Running() ? m_sdk->Port() : 0;
}

// A refused address is logged and reported in the status, yet the server still starts, on the
// address ListenOptions gives instead.
SdkStatus CMainWnd::ApplySdkSettings(const SdkSettings& settings) {
    const SdkListen listen = ListenOptions(settings);
    SdkStatus status;
    status.on = settings.on;
    status.refused = listen.refused;
    if (settings.on && !listen.refused.empty())
        DebugOut::Line("the SDK server's address is not an IP address, so it stays on " +
                       listen.options.address + ": " + listen.refused);
    // Settings that leave the address and the port keep the clients connected.
    const bool same = m_sdk && m_sdk->Running() && m_sdkStatus.address == listen.options.address &&
                      ListenOptions(m_sdkSettings).options.port == listen.options.port;
    // Must stay below the comparison above, which needs the requested port of the previous call.
    m_sdkSettings = settings;
    if (!settings.on) {
        StopSdkServer();
    } else if (!same && !StartSdkServer(listen.options, &status.failed)) {
        DebugOut::Line("the SDK server could not start: " + status.failed);
    }
    // Read back from the bridge, not assumed from the settings. Without a running server the
    // address is not filled in.
    status.running = m_sdk && m_sdk->Running();
    if (status.running) {
        status.address = listen.options.address;
        status.port = m_sdk->Port();
    }
    m_sdkStatus = status;
    return status;
}

// A failed write is only logged: the settings still take effect for this run.
SdkStatus CMainWnd::ChangeSdkSettings(const SdkSettings& settings) {
    SettingsFile file(UserSettingsFile());
    if (!WriteSdkSettings(file, settings))
        DebugOut::Line("the SDK server's settings could not be stored in " + file.Path().string());
    return ApplySdkSettings(settings);
}

} // namespace kx
