// CMpDevicePowerUI: the power view of a device page: battery level, how the
// device is powered, whether it is on its 2.4 GHz receiver, and for a mouse
// pad the phone on its charging surface.
#pragma once

#include "device/model/base/power_view.h"
#include "ui/layouts.h"

#include <QPointer>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>

namespace kx::panels {

class CMpDevicePowerUI : public ui::CHorizontalLayoutUI, public model::IPowerView {
public:
    QString GetClass() const override;
    void* GetInterface(const QString& name) override;
    bool Activate() override;

    void SetDeviceType(int type, int second) {
        m_type = type;
        m_second = second;
    }
    int GetDeviceType() const { return m_type; }
    int GetSecondValue() const { return m_second; }

    void SetPowerViewVisible(bool visible);
    // Fills the view from a power status block; a longer one is cut to 64
    // bytes and a shorter one zero-filled.
    void ShowStatus(const std::uint8_t* block, std::size_t length);
    void ShowPowerStatus(const std::uint8_t (&block)[model::kPowerBlockSize]) override {
        ShowStatus(block, model::kPowerBlockSize);
    }
    // The charge (0-100) and power state bytes last shown; nothing before the
    // device has reported them.
    struct Charge {
        int percent = 0;
        std::uint8_t state = 0;
    };
    // Hears every charge the device reports (percent, power state byte).
    void SetOnCharge(std::function<void(int, std::uint8_t)> onCharge) {
        m_onCharge = std::move(onCharge);
    }
    std::optional<Charge> LastCharge() const {
        return m_reported ? std::optional<Charge>(m_charge) : std::nullopt;
    }
    // Shown once the device has reported its power (a guess would be a wrong level).
    void SetHasPowerView(bool has) override {
        m_has = has;
        SetPowerViewVisible(m_has && m_reported);
    }

private:
    ui::CControlUI* Part(int which);

    int m_type = 0;
    int m_second = 0;
    bool m_found = false;
    bool m_has = true;
    bool m_reported = false;
    Charge m_charge;
    std::function<void(int, std::uint8_t)> m_onCharge;
    QPointer<ui::CControlUI> m_parts[6];
};

} // namespace kx::panels
