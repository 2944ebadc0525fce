// The settings window's SDK server section: the switch, the port and the
// address, applied as soon as the user leaves a field or presses Enter, and a
// status line saying what the server does then.
#include "app/set_wnd.h"

#include "ui/kx_ui.h"

#include <algorithm>

namespace kx {

bool CSetWnd::SdkNotify(const ui::TNotifyUI& msg) {
    const QString name = msg.pSender ? msg.pSender->GetName() : QString();
    const bool edit =
        name == QLatin1String("sdk_port_edit") || name == QLatin1String("sdk_address_edit");
    if ((msg.sType == ui::notify::kSelectChanged && name == QLatin1String("sdk_server_check")) ||
        (edit && (msg.sType == ui::notify::kReturn || msg.sType == ui::notify::kKillFocus))) {
        OnSdkChanged();
        return true;
    }
    return false;
}

void CSetWnd::ShowSdk() {
    const SdkSettings& s = m_setup.sdk;
    if (auto* check = m_pm.Find<ui::COptionUI>(QStringLiteral("sdk_server_check")))
        check->Selected(s.on, false);
    if (auto* port = m_pm.Find<ui::CEditUI>(QStringLiteral("sdk_port_edit")))
        port->SetText(QString::number(s.port));
    if (auto* address = m_pm.Find<ui::CEditUI>(QStringLiteral("sdk_address_edit")))
        address->SetText(s.address);
    ShowSdkStatus();
}

// A port out of range is clamped and shown as used; an empty one is the default.
void CSetWnd::OnSdkChanged() {
    auto* check = m_pm.Find<ui::COptionUI>(QStringLiteral("sdk_server_check"));
    auto* port = m_pm.Find<ui::CEditUI>(QStringLiteral("sdk_port_edit"));
    auto* address = m_pm.Find<ui::CEditUI>(QStringLiteral("sdk_address_edit"));
    if (!check || !port || !address)
        return;
    SdkSettings s;
    s.on = check->IsSelected();
    bool ok = false;
    const int typed = port->GetText().trimmed().toInt(&ok);
    s.port = ok ? std::clamp(typed, 1, 65535) : sdk::kDefaultPort;
    if (port->GetText() != QString::number(s.port))
        port->SetText(QString::number(s.port));
    s.address = address->GetText().trimmed();
    if (s.on == m_setup.sdk.on && s.port == m_setup.sdk.port && s.address == m_setup.sdk.address)
        return;
    m_setup.sdk = s;
    if (m_setup.applySdk)
        m_setup.sdkStatus = m_setup.applySdk(s);
    ShowSdkStatus();
}

void CSetWnd::ShowSdkStatus() {
    const SdkStatus& s = m_setup.sdkStatus;
    auto text = [this](const char* id) { return m_pm.GetText(QString::fromLatin1(id)); };
    QString line;
    if (!s.failed.empty()) {
        line = text("sdk_status_failed_text") + QString::fromStdString(s.failed);
    } else if (!s.on || !s.running) {
        line = text("sdk_status_off_text");
    } else {
        const QString host = QString::fromStdString(s.address);
        const QString at = (host.contains(QLatin1Char(':')) ? '[' + host + ']' : host) + ':' +
                           QString::number(s.port);
        line = s.refused.empty()
                   ? text("sdk_status_on_text") + at
                   : text("sdk_address_refused_text") + QString::fromStdString(s.refused);
    }
    if (ui::CControlUI* label = m_pm.FindControl("sdk_status_text"))
        label->SetText(line);
}

} // namespace kx
