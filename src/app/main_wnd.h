// The program's main window: title bar, device selector bar and device area.
// It keeps the known-device list in step through the discovery thread, whose
// arrivals, removals and first-pass notice it handles on the UI thread.
#pragma once

#include "device/access/discovery.h"
#include "ui/window_impl_base.h"

#include <functional>
#include <memory>

namespace kx {

namespace model {
class CCorvantaKeyboardDevice;
}

class CMainWnd : public ui::WindowImplBase, public DiscoveryListener {
public:
    CMainWnd(ui::CResourceContext* context, const hid::HidSystem& hid);
    ~CMainWnd() override;

    QString GetSkinFile() override { return QStringLiteral("XML_MAIN"); }
    QString GetWindowClassName() const override { return QStringLiteral("MainWnd"); }
    void InitWindow() override;
    void Notify(ui::TNotifyUI& msg) override;
    ui::CControlUI* CreateControl(const QString& className) override;
    void OnFinalMessage() override;

    // Discovery, on the UI thread.
    void OnDeviceArrived(int index) override;
    void OnDeviceRemoved(int index) override;
    void OnFirstPassDone() override;

    // Shows and raises the window and refreshes the no-device hint.
    void ComeToFront();
    bool FirstPassDone() const { return m_firstPassDone; }
    const KnownDeviceList& KnownDevices() const { return m_known; }
    // Called once the first pass has shown the window (the screenshot mode waits on it).
    void SetFirstShownCallback(std::function<void()> callback) {
        m_firstShown = std::move(callback);
    }
    // Stops the discovery thread; safe to call more than once.
    void StopThreads();

    // The keyboard page once the keyboard has arrived (null before).
    model::CCorvantaKeyboardDevice* KeyboardPage() const { return m_keyboard; }

private:
    void UpdateNoDeviceHint();
    // Seed of the device-page handling: the keyboard's page only.
    model::CCorvantaKeyboardDevice* EnsureKeyboardPage();
    void KeyboardArrived(int index, const DeviceIdentity& entry);
    void KeyboardRemoved(int index);
    void ShowPage(ui::CControlUI* page);

    const hid::HidSystem& m_hid;
    KnownDeviceList m_known;
    CallQueue m_calls;
    std::unique_ptr<Discovery> m_discovery;
    bool m_firstPassDone = false;
    std::function<void()> m_firstShown;
    model::CCorvantaKeyboardDevice* m_keyboard = nullptr; // owned by "device_tab"
};

} // namespace kx
