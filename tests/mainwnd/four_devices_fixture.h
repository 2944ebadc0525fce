// The main window with all four families emulated and connected: the pages a
// user walks through, each with its device, its controls and a way to let
// every exchange asked for finish.
#pragma once

#include "main_wnd_fixture.h"

#include "device/model/base/corvanta_usb_device.h"

#include <QApplication>
#include <map>

namespace kx::test {

inline constexpr int kFourPages[] = {kPageKeyboard, kPageMouse, kPageMousePad, kPageHeadset};
inline constexpr const char* kPageTabs[] = {
    "deng_Op_tab",   "key_Op_tab",        "macro_Op_tab", "system_Op_tab",
    "cursor_Op_tab", "6533_voice_Op_tab", "magic_Op_tab", "Virtual7.1_Op_tab"};

class FourDevicesTest : public MainWndTest {
protected:
    FourDevicesTest() {
        m_wnd->SetDialogs([](const QString&, MsgButtons) { return 1; },
                          [](bool) { return QString(); });
    }
    // Plugs the four devices and waits until each page is shown and read
    // (with its preview running too when `previewing`).
    ::testing::AssertionResult ConnectAll(bool previewing) {
        m_emulated[kPageKeyboard] = Emulate(emu::DeviceModel::Keyboard);
        m_emulated[kPageMouse] = Emulate(emu::DeviceModel::Mouse);
        m_emulated[kPageMousePad] = Emulate(emu::DeviceModel::MousePad);
        m_emulated[kPageHeadset] = Emulate(emu::DeviceModel::Headset);
        const bool all = WaitUntil(
            [&] {
                for (int page : kFourPages)
                    if (!Connected(page, previewing))
                        return false;
                return true;
            },
            15000);
        return all ? ::testing::AssertionSuccess()
                   : ::testing::AssertionFailure() << "not every device connected";
    }
    void TearDown() override {
        while (QWidget* popup = QApplication::activePopupWidget())
            popup->close();
    }
    bool Connected(int page, bool previewing) const {
        model::CCorvantaUSBDevice* d = Device(page);
        if (!d || !m_wnd->Entry(m_wnd->EntryOfPage(page))->IsShown() || d->CommandsPending() ||
            (previewing && !d->PreviewRunning()))
            return false;
        auto* kb = dynamic_cast<model::CCorvantaKeyboardDevice*>(d);
        return !kb || kb->KeySlotCount() > 0;
    }
    model::CCorvantaUSBDevice* Device(int page) const {
        panels::CDeviceOptionUI* e = m_wnd->Entry(m_wnd->EntryOfPage(page));
        return e ? e->GetDevice() : nullptr;
    }
    ui::CControlUI* Control(int page, const QString& name) const {
        return m_wnd->GetPaintManager().FindSubControlByName(Device(page), name);
    }
    void Settle() const {
        for (int i = 0; i < 4; ++i)
            QCoreApplication::processEvents();
        for (int page : kFourPages)
            EXPECT_TRUE(Device(page)->WaitForCommands());
        for (int i = 0; i < 4; ++i)
            QCoreApplication::processEvents();
    }

    std::map<int, EmulatedDevice> m_emulated; // by page
};

} // namespace kx::test
