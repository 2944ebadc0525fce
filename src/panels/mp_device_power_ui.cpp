/*
 * Shows a power status block in six named child controls and passes the charge on to a listener.
 * ShowStatus does the work: it copies the block, records the charge for LastCharge, then updates
 * whichever controls Part finds.
 */
#include "panels/mp_device_power_ui.h"

#include "ui/kx_ui.h"

#include <algorithm>
#include <array>

namespace kx::panels {
namespace {

enum Part { kLayout, kValue, kWirelessLogo, kProgress, kStatus, kPhone };
// Indexed by the enum above; names, enum, the lookup loop and m_parts must keep the same order and
// count.
constexpr const char* kPartNames[] = {"device_power_Layout", "device_power_value",
                                      "device_wuxian_logo",  "device_Power_progress",
                                      "device_power_status", "device_phone_type"};
constexpr std::size_t kMaxBlock = 64;

} // namespace

QString CMpDevicePowerUI::GetClass() const {
    return QStringLiteral("MpDevicePower");
}

void* CMpDevicePowerUI::GetInterface(const QString& name) {
    if (name == QLatin1String("MpDevicePower"))
        return this;
    return CHorizontalLayoutUI::GetInterface(name);
}

// The selection notice goes out only when the base class accepts the activation.
bool CMpDevicePowerUI::Activate() {
    if (!CHorizontalLayoutUI::Activate())
        return false;
    if (ui::CPaintManagerUI* pm = GetManager())
        pm->SendNotify(this, ui::notify::kSelectChanged);
    return true;
}

// Looks up all six parts once, so the children must exist before the first call made with a
// manager. Without a manager nothing is cached and the next call tries again. The QPointers turn
// null if a control is destroyed.
ui::CControlUI* CMpDevicePowerUI::Part(int which) {
    if (!m_found) {
        ui::CPaintManagerUI* pm = GetManager();
        if (!pm)
            return nullptr;
        for (int i = 0; i < 6; ++i)
            m_parts[i] = pm->FindSubControlByName(this, QString::fromLatin1(kPartNames[i]));
        m_found = true;
    }
    return m_parts[which].data();
}

void CMpDevicePowerUI::SetPowerViewVisible(bool visible) {
    if (ui::CControlUI* layout = Part(kLayout))
        layout->SetVisible(visible);
}

void CMpDevicePowerUI::ShowStatus(const std::uint8_t* block, std::size_t length) {
    // Zero-filled, so the fixed indexes up to b[5] can be read even when the block is null or
    // short.
    std::array<std::uint8_t, kMaxBlock> b{};
    if (block)
        std::copy_n(block, std::min(length, kMaxBlock), b.begin());
    m_reported = true;
    SetPowerViewVisible(m_has);
    const int level = b[0];
    m_charge = {level, b[1]};
    if (ui::CControlUI* value = Part(kValue))
        value->SetText(QStringLiteral("%1%2").arg(level).arg(QStringLiteral("%")));
    // The bar runs opposite to the charge: a level of 30 sets it to 70.
    if (auto* progress = dynamic_cast<ui::CProgressUI*>(Part(kProgress)))
        progress->SetValue(100 - level);
    if (ui::CControlUI* logo = Part(kWirelessLogo))
        logo->SetVisible(b[3] != 0);
    // A state byte other than 0, 1 or 2 keeps the previous image.
    if (ui::CControlUI* status = Part(kStatus)) {
        if (b[1] == 0)
            status->SetBkImage(QStringLiteral("file='power/powered.png'"));
        else if (b[1] == 1)
            status->SetBkImage(QStringLiteral("file='power/powering.png'"));
        else if (b[1] == 2)
            status->SetBkImage(QStringLiteral("file='power/power.png'"));
    }
    // Called after m_charge is stored, so a listener that asks LastCharge gets the new values.
    if (m_onCharge)
        m_onCharge(level, b[1]);
    // Byte 5 is read as the phone only for type 3; other types leave that control untouched.
    if (m_type != 3)
        return;
    if (ui::CControlUI* phone = Part(kPhone)) {
        const model::PhoneLook look = model::PhoneLookOf(b[5]);
        phone->SetText(QString::fromLatin1(look.textId));
        phone->SetBkImage(QString::fromLatin1(look.image));
        phone->SetVisible(true);
    }
}

} // namespace kx::panels
