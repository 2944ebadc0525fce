#include "app/main_wnd.h"

#include "app/control_creation.h"
#include "platform/debug_out.h"
#include "platform/installed_version.h"
#include "ui/ui_thread.h"

#include <QApplication>
#include <QWidget>

namespace kx {

CMainWnd::CMainWnd(ui::CResourceContext* context, const hid::HidSystem& hid)
    : WindowImplBase(context), m_hid(hid) {
    // Hand-offs from the discovery thread run on this window's thread.
    m_calls.SetWakeup(
        [this] { ui::PostToUiThread(GetCallTarget(), [this] { m_calls.RunPending(); }); });
}

CMainWnd::~CMainWnd() {
    StopThreads();
}

void CMainWnd::InitWindow() {
    DebugOut::Line("InitWindow");
    GetPaintManager().GetResourceContext()->Resources().LoadLanguage("lan_en.xml");
    if (ui::CControlUI* version = GetPaintManager().FindControl("version_label"))
        version->SetText(GetPaintManager().GetText("software_rev_text") +
                         QString::fromStdString(BuildVersionText()));
}

void CMainWnd::Notify(ui::TNotifyUI& msg) {
    if (msg.sType == QLatin1String("windowinit") && !m_discovery) {
        // Start-up hides the window; the first discovery pass shows it.
        ShowWindow(false);
        m_discovery = std::make_unique<Discovery>(m_hid, m_known, *this, m_calls);
        m_discovery->Start();
    }
    WindowImplBase::Notify(msg);
}

ui::CControlUI* CMainWnd::CreateControl(const QString& className) {
    return CreateProgramControl(className, this, &GetPaintManager());
}

void CMainWnd::OnFinalMessage() {
    StopThreads();
    QApplication::quit();
}

void CMainWnd::StopThreads() {
    // Closing the queue first releases a discovery hand-off that waits on us.
    m_calls.Close();
    if (m_discovery)
        m_discovery->Stop();
}

void CMainWnd::OnDeviceArrived(int index) {
    DebugOut::Line("device arrived " + std::to_string(index));
    UpdateNoDeviceHint();
}

void CMainWnd::OnDeviceRemoved(int index) {
    DebugOut::Line("device removed " + std::to_string(index));
    UpdateNoDeviceHint();
}

void CMainWnd::OnFirstPassDone() {
    m_firstPassDone = true;
    ComeToFront();
    if (m_firstShown)
        m_firstShown();
}

void CMainWnd::ComeToFront() {
    UpdateNoDeviceHint();
    ShowWindow(true);
    if (QWidget* w = GetHWND()) {
        w->showNormal();
        w->raise();
        w->activateWindow();
    }
}

void CMainWnd::UpdateNoDeviceHint() {
    const bool none = m_known.ClaimedIndexes().empty();
    for (const char* name : {"No_device_Link", "no_device_hint", "no_device_image"})
        if (ui::CControlUI* c = GetPaintManager().FindControl(name))
            c->SetVisible(none);
}

} // namespace kx
