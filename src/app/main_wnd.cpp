#include "app/main_wnd.h"

#include "app/control_creation.h"
#include "device/model/corvanta_keyboard_device.h"
#include "platform/debug_out.h"
#include "platform/installed_version.h"
#include "ui/ui_thread.h"

#include <QApplication>
#include <QThread>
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
    if (m_keyboard)
        m_keyboard->StopThreads();
}

void CMainWnd::OnDeviceArrived(int index) {
    DebugOut::Line("device arrived " + std::to_string(index));
    const DeviceIdentity entry = m_known.Entry(index);
    if (entry.deviceType == kTypeKeyboard || entry.deviceType == kTypeKeyboardReceiver)
        KeyboardArrived(index, entry);
    UpdateNoDeviceHint();
}

void CMainWnd::OnDeviceRemoved(int index) {
    DebugOut::Line("device removed " + std::to_string(index));
    KeyboardRemoved(index);
    UpdateNoDeviceHint();
}

// --- Seed of the device pages ----------------------------------------------------
// Only the keyboard's page, built on its first arrival and kept; the full
// handling of every family's page and selector entry replaces this.

namespace {

const DeviceIdentity& SupportedEntry(int index) {
    return SupportedDevices()[static_cast<std::size_t>(index)];
}

bool IsKeyboardEntry(int index) {
    if (index < 0 || index >= kSupportedDeviceCount)
        return false;
    const uint16_t type = SupportedEntry(index).deviceType;
    return type == kTypeKeyboard || type == kTypeKeyboardReceiver;
}

// The event interface kind of a notification collection: its device type.
int EventKindOf(int index) {
    return SupportedEntry(index).deviceType;
}

// Asks the receiver whether its keyboard answers, as often as the link allows.
bool WaitForWirelessLink(CReportTransport& transport) {
    for (int i = 0; i < proto::kLinkQueryAttempts; ++i) {
        if (transport.QueryWirelessLink())
            return true;
        QThread::msleep(proto::kLinkQueryIntervalMs);
    }
    return false;
}

constexpr int kConnectDelayMs = 500;

} // namespace

model::CCorvantaKeyboardDevice* CMainWnd::EnsureKeyboardPage() {
    if (m_keyboard)
        return m_keyboard;
    auto* tab = GetPaintManager().Find<ui::CContainerUI>("device_tab");
    const DeviceLayoutRow& layout = DeviceLayouts()[kPageKeyboard];
    const DevicePageRow& row = DevicePages()[kPageKeyboard];
    ui::CDialogBuilder builder;
    auto* page = dynamic_cast<model::CCorvantaKeyboardDevice*>(
        builder.Create(layout.deviceLayout, this, &GetPaintManager(), tab));
    if (!page) {
        DebugOut::Line("keyboard page not built: " + builder.GetLastError().toStdString());
        return nullptr;
    }
    page->SetHidSystem(m_hid);
    page->SetMainWindow(this);
    page->SetLayoutPath(layout.deviceLayout);
    page->SetKeyCount(layout.keyCount);
    page->SetLightCount(layout.lightCount);
    page->SetPageIndex(kPageKeyboard);
    page->SetHasPowerView(layout.hasPowerView != 0);
    page->SetFamilyName(row.family);
    page->SetIdentity(SupportedEntry(0)); // the keyboard page is the wired keyboard's
    page->SetDeviceKind(row.deviceKind);
    page->SetLightConfigName(layout.lightConfigName);
    page->BuildPage();
    m_keyboard = page;
    return page;
}

void CMainWnd::KeyboardArrived(int index, const DeviceIdentity& entry) {
    model::CCorvantaKeyboardDevice* page = EnsureKeyboardPage();
    if (!page)
        return;
    if (entry.role == kRoleSecondary) {
        page->SetEventInterface(entry.path, EventKindOf(index));
        return;
    }
    const bool receiver = entry.deviceType == kTypeKeyboardReceiver;
    if (!page->OpenCommand(entry.path, receiver ? proto::kLinkWireless : proto::kLinkWired))
        return;
    if (receiver && !WaitForWirelessLink(page->CommandTransport())) {
        DebugOut::Line("keyboard behind its receiver does not answer");
        return;
    }
    ShowPage(page);
    GetPaintManager().SetTimer(page, model::timer::kConnect, kConnectDelayMs);
}

void CMainWnd::KeyboardRemoved(int index) {
    if (!m_keyboard || !IsKeyboardEntry(index))
        return;
    if (SupportedEntry(index).role == kRoleSecondary) {
        m_keyboard->CloseEventInterface(EventKindOf(index));
        return;
    }
    m_keyboard->CloseCommand();
    ShowPage(GetPaintManager().FindControl("no_device_page"));
}

void CMainWnd::ShowPage(ui::CControlUI* page) {
    if (auto* tab = GetPaintManager().Find<ui::CTabLayoutUI>("device_tab"); tab && page)
        tab->SelectItem(page);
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
