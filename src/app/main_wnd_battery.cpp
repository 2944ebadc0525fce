// The main window's low-battery notices: a wireless device's charge falling
// to a mark gives one desktop notice, and the tray's tooltip lists the levels.
#include "app/main_wnd.h"

#include "app/desktop_notice.h"
#include "device/model/base/corvanta_usb_device.h"
#include "panels/device_option_ui.h"
#include "panels/mp_device_power_ui.h"

namespace kx {

// Uses the translated name of the device's page entry when IconsOf knows its type and role, and
// falls back to the family name when there is no entry or no match.
QString CMainWnd::DeviceNameOf(const model::CCorvantaUSBDevice* device) const {
    panels::CDeviceOptionUI* entry = Entry(EntryOfPage(device->GetPageIndex()));
    panels::EntryIcons icons;
    QString nameKey;
    if (entry && panels::IconsOf(entry->GetEntryType(), entry->GetEntryRole(), &icons, &nameKey))
        return m_pm.GetText(nameKey);
    return QString::fromStdString(device->FamilyName());
}

// The tooltip is refreshed before the mark is tested, so it follows each wireless report and not
// just those that raise a notice. A wired device is dropped before it gets a tracker in
// m_lowBattery.
void CMainWnd::OnChargeReported(model::CCorvantaUSBDevice* device, int percent,
                                std::uint8_t state) {
    if (!device->CommandTransport().IsWireless())
        return;
    // The tracker is kept per device, so one device's marks do not use up another's. Zero means no
    // notice is due for this report.
    const int mark = m_lowBattery[device].Feed(percent, state == proto::kPowerStateBattery);
    UpdateTrayLevels();
    if (!mark)
        return;
    // A set m_noticeBus names a connection that must already be open: this constructor attaches to
    // it by name and opens nothing.
    const QDBusConnection bus =
        m_noticeBus.isEmpty() ? QDBusConnection::sessionBus() : QDBusConnection(m_noticeBus);
    const QString name = DeviceNameOf(device);
    QString body = m_pm.GetText(QStringLiteral("battery_low_text"));
    body.replace(QStringLiteral("%s"), name)
        .replace(QStringLiteral("%d"), QString::number(percent));
    SendDesktopNotice(bus, {QStringLiteral("Kestrelix"), QStringLiteral("org.kestrelix.Kestrelix"),
                            m_pm.GetText(QStringLiteral("battery_low_title")), body,
                            QStringLiteral("org.kestrelix.Kestrelix")});
}

// The list is rebuilt from nothing on each call, so a device that has gone drops out. Devices from
// ConnectedDevices() are never null, hence no check here.
void CMainWnd::UpdateTrayLevels() {
    QStringList lines = {QStringLiteral("Kestrelix")};
    for (int entry : ConnectedDevices()) {
        model::CCorvantaUSBDevice* device = Entry(entry)->GetDevice();
        auto* view = dynamic_cast<panels::CMpDevicePowerUI*>(device->GetPowerView());
        const auto charge = view ? view->LastCharge() : std::nullopt;
        // A percentage above 100 is no usable level: 85 adds a line ending in "85 %", 255 adds
        // none.
        if (charge && device->CommandTransport().IsWireless() && charge->percent <= 100)
            lines << QStringLiteral("%1: %2 %").arg(DeviceNameOf(device)).arg(charge->percent);
    }
    m_tray.SetTooltipText(lines.join(QLatin1Char('\n')));
}

} // namespace kx
