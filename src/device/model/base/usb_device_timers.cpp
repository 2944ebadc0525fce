// The selector entry's timers, run by the page itself while it has no entry:
// the seed of the device selector bar, which takes them over when it exists.
#include "device/model/base/corvanta_usb_device.h"

#include "ui/paint_manager.h"

namespace kx::model {
namespace {

constexpr int kFirstPushMs = 5;
constexpr int kPushWiredMs = 10;
constexpr int kPushWirelessMs = 50;
constexpr int kFirstPowerMs = 50;
constexpr int kPowerMs = 5000;

} // namespace

bool CCorvantaUSBDevice::RunEntryTimer(int id) {
    ui::CPaintManagerUI* pm = GetManager();
    if (!pm)
        return false;
    switch (id) {
    case timer::kLivePush:
        pm->KillTimer(this, id);
        PushPreview();
        if (m_command->IsOpen())
            pm->SetTimer(this, id, m_command->IsWireless() ? kPushWirelessMs : kPushWiredMs);
        return true;
    case timer::kConnect:
        pm->KillTimer(this, id);
        OnConnected();
        pm->SetTimer(this, timer::kLivePush, kFirstPushMs);
        if (PollsPowerStatus() && m_command->IsOpen())
            pm->SetTimer(this, timer::kPower, kFirstPowerMs);
        return true;
    case timer::kRefresh:
        pm->KillTimer(this, id);
        OnRefreshRequest();
        return true;
    case timer::kSpare1:
    case timer::kSpare2:
        pm->KillTimer(this, id);
        id == timer::kSpare1 ? SpareHook1() : SpareHook2();
        return true;
    case timer::kPower:
        pm->KillTimer(this, id);
        RefreshPowerStatus();
        if (PollsPowerStatus())
            pm->SetTimer(this, id, kPowerMs);
        return true;
    default:
        return false;
    }
}

} // namespace kx::model
