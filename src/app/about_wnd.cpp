#include "app/about_wnd.h"

#include "app/window_messages.h"
#include "platform/installed_version.h"

#include <QWidget>

namespace kx {

void CAboutWnd::InitWindow() {
    ShowVersion();
}

intptr_t CAboutWnd::HandleMessage(unsigned msg, uintptr_t wParam, intptr_t lParam, bool& handled) {
    // Marked handled and answered here, so the base class does not see this message.
    if (msg == mainmsg::kLanguageChanged) {
        handled = true;
        ShowVersion();
        m_pm.NeedUpdate();
        if (GetHWND())
            GetHWND()->update();
        return 0;
    }
    return WindowImplBase::HandleMessage(msg, wParam, lParam, handled);
}

void CAboutWnd::ShowVersion() {
    ui::CControlUI* label = m_pm.FindControl("software_ver_label");
    if (!label)
        return;
    // The version text follows the label text in the current language; the
    // version is the build's own, as the main window's footer shows it.
    const QString prefix = m_pm.GetText("software_rev_text");
    label->SetText(prefix + QString::fromStdString(BuildVersionText()));
}

} // namespace kx
