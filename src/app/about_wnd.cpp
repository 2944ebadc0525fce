#include "app/about_wnd.h"

#include "device/access/supported_devices.h"

namespace kx {

void CAboutWnd::InitWindow() {
    ui::CControlUI* label = m_pm.FindControl("software_ver_label");
    if (!label)
        return;
    // The version text follows the label text in the current language.
    const QString prefix = m_pm.GetText("software_rev_text");
    label->SetText(prefix + QString::fromLatin1(DeviceInfos()[kProgramInfoRow].version));
}

} // namespace kx
