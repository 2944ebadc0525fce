// What a script changes on a device goes through the device page's own
// controls: the control is set as the user would leave it and the page's
// notification is handed to the device, so the profile, the record and the
// page follow exactly as for a click. Reading takes what the controls show.
#pragma once

#include "app/device_api_host.h"

namespace kx::ui {
class CControlUI;
class CPaintManagerUI;
} // namespace kx::ui
namespace kx::model {
class CCorvantaUSBDevice;
}

namespace kx::api {

enum class SettingKind { Choice, Switch, Level };

// A system setting by the name scripts use, and the page control(s) behind it:
// a choice is the option group `control` + 0, 1, ...; its values are the
// options' texts less `textPrefix`.
struct SettingRow {
    const char* name;
    SettingKind kind;
    const char* control;
    const char* textPrefix = "";
};

class PageControls {
public:
    PageControls(const ui::CPaintManagerUI& pm, model::CCorvantaUSBDevice& device)
        : m_pm(pm), m_device(device) {}

    // The settings this page has (rows whose controls it holds).
    QVariantMap Settings() const;
    QMap<QString, QString> DescribeSettings() const;
    Outcome SetSetting(const QString& name, const QVariant& value);

    std::optional<DpiView> Dpi() const;
    Outcome SetDpiStage(int stage, int dpi, bool enabled);
    Outcome SetActiveDpiStage(int stage);

private:
    ui::CControlUI* Find(const QString& name) const;
    QList<ui::CControlUI*> Choices(const SettingRow& row) const;
    QStringList ChoiceNames(const SettingRow& row) const;
    QVariant ValueOf(const SettingRow& row) const;
    void Deliver(ui::CControlUI* control, const char* type);

    const ui::CPaintManagerUI& m_pm;
    model::CCorvantaUSBDevice& m_device;
};

} // namespace kx::api
