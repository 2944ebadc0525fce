/*
 * Builds a frameless window from a layout and takes it through showing, modal running, messages
 * and closing. Create registers the window as a notifier, so what its controls report comes back
 * through Notify to the pump and then OnClick. Closing has two steps: Close marks and hides the
 * window at once, and the host's destroyed signal later leads to OnHostDestroyed. Between the two,
 * IsWindow is already false while m_host is still set. Queued calls go through m_mailbox, so they
 * are dropped with the window object.
 */
#include "ui/window_impl_base.h"

#include "platform/debug_out.h"
#include "ui/control_ui.h"
#include "ui/image_cache.h"
#include "ui/window_host.h"

#include <QEventLoop>
#include <QGuiApplication>
#include <QIcon>
#include <QScreen>

namespace kx::ui {

bool PlatformRaisesWindows() {
    const QString platform = QGuiApplication::platformName();
    return platform != QLatin1String("offscreen") && platform != QLatin1String("minimal");
}

WindowImplBase::WindowImplBase(CResourceContext* context) : m_pm(context) {}

WindowImplBase::~WindowImplBase() {
    m_destroying = true;
    if (m_loop)
        m_loop->exit(m_closeCode);
    if (m_host) {
        // Detach and the disconnect keep the dying host from calling back. A window object deleted
        // directly therefore sends no kWmDestroy and gets no OnFinalMessage; the derived overrides
        // are already gone here.
        m_host->Detach();
        QObject::disconnect(m_host, nullptr, &m_mailbox, nullptr);
        delete m_host;
        m_host = nullptr;
    }
}

CControlUI* WindowImplBase::CreateControl(const QString&) {
    return nullptr;
}

void WindowImplBase::Notify(TNotifyUI& msg) {
    // The window's own handlers are gone once it is being destroyed: a focus
    // leaving an edit as the host closes must not reach them.
    if (m_destroying)
        return;
    if (NotifyPump(msg))
        return;
    if (msg.sType == notify::kClick)
        OnClick(msg);
}

void WindowImplBase::OnClick(TNotifyUI& msg) {
    if (!msg.pSender || !m_host)
        return;
    const QString name = msg.pSender->GetName();
    if (name == QStringLiteral("closebtn")) {
        // The button closes with the default code 1 and the window system's request with 0, so a
        // caller of ShowModal can tell them apart.
        Close();
    } else if (name == QStringLiteral("minbtn")) {
        m_host->showMinimized();
    } else if (name == QStringLiteral("maxbtn") || name == QStringLiteral("restorebtn")) {
        ToggleMaximized();
    }
}

void WindowImplBase::ToggleMaximized() {
    if (!IsWindow())
        return;
    if (m_host->isMaximized() || m_host->isFullScreen())
        m_host->showNormal();
    else
        m_host->showMaximized();
}

void WindowImplBase::OnHostStateChanged() {
    if (!m_host)
        return;
    // The caption offers what a click would do next.
    const bool maximized = m_host->isMaximized() || m_host->isFullScreen();
    if (CControlUI* max = m_pm.FindControl(QStringLiteral("maxbtn")))
        max->SetVisible(!maximized);
    if (CControlUI* restore = m_pm.FindControl(QStringLiteral("restorebtn")))
        restore->SetVisible(maximized);
    // Minimised is tested first because Qt keeps the maximised flag on a window minimised from
    // that state: maximized is then true, yet wParam has to be kStateMinimized.
    SendMessage(msg::kWmWindowState, m_host->isMinimized() ? msg::kStateMinimized
                                     : maximized           ? msg::kStateMaximized
                                                           : msg::kStateNormal);
}

intptr_t WindowImplBase::HandleMessage(unsigned, uintptr_t, intptr_t, bool& handled) {
    handled = false;
    return 0;
}

bool WindowImplBase::Create(QWidget* parent, const QString& title, unsigned style, int x, int y,
                            int cx, int cy) {
    if (m_host)
        return false;
    m_host = new CWindowHost(this, parent);
    Qt::WindowFlags flags = Qt::Window | Qt::FramelessWindowHint;
    if (style & wndstyle::kTool)
        flags |= Qt::Tool;
    if (style & wndstyle::kTopMost)
        flags |= Qt::WindowStaysOnTopHint;
    m_host->setWindowFlags(flags);
    m_host->setAttribute(Qt::WA_ShowWithoutActivating, (style & wndstyle::kNoActivate) != 0);
    m_host->setWindowTitle(title);
    m_host->setObjectName(GetWindowClassName());
    QObject::connect(m_host, &QObject::destroyed, &m_mailbox, [this] { OnHostDestroyed(); });
    m_pm.Init(m_host, GetWindowClassName());

    CDialogBuilder builder;
    CControlUI* root = builder.Create(GetSkinFile(), this, &m_pm);
    if (!root) {
        m_createError = builder.GetLastError();
        DebugOut::Line("window not created, layout failed: " + GetSkinFile().toStdString());
        m_host->Detach();
        delete m_host;
        m_host = nullptr;
        return false;
    }
    // Both cx and cy must be positive to count: 500 by 0 takes the layout's size. A size of 500 by
    // 400 at scale 1.5 becomes 750 by 600.
    const QSize size = cx > 0 && cy > 0 ? QSize(cx, cy) : m_pm.GetInitSize();
    m_host->resize(size.isEmpty() ? QSize(400, 300) : size * m_pm.GetDPIScale());
    m_host->move(x, y);
    m_pm.ApplySizeLimits();
    m_pm.AttachDialog(root);
    m_pm.AddNotifier(this);
    InitWindow();
    // Queued from here, so InitWindow is done before handlers see "windowinit"; a window closed by
    // then gets none.
    QMetaObject::invokeMethod(
        &m_mailbox, [this] { SendWindowInit(); }, Qt::QueuedConnection);
    if (style & wndstyle::kVisible)
        ShowWindow(true, !(style & wndstyle::kNoActivate));
    return true;
}

void WindowImplBase::SendWindowInit() {
    if (m_initSent || !IsWindow() || !m_pm.GetRoot())
        return;
    m_initSent = true;
    m_pm.SendNotify(m_pm.GetRoot(), notify::kWindowInit);
}

void WindowImplBase::ShowWindow(bool show, bool takeFocus) {
    if (!IsWindow())
        return;
    if (!show) {
        m_host->hide();
        return;
    }
    m_host->show();
    if (takeFocus)
        BringToFront();
}

void WindowImplBase::BringToFront() {
    if (!IsWindow())
        return;
    if (PlatformRaisesWindows())
        m_host->raise();
    m_host->activateWindow();
}

int WindowImplBase::ShowModal() {
    if (!m_host)
        return -1;
    // A window already closed, for example from InitWindow, has nothing left to end the loop, so
    // the stored code is returned without entering one.
    if (m_closing)
        return m_closeCode;
    // Set before the show because Qt applies a changed modality only when the window is next
    // shown.
    m_host->setWindowModality(m_host->parentWidget() ? Qt::WindowModal : Qt::ApplicationModal);
    QEventLoop loop;
    m_loop = &loop;
    ShowWindow(true);
    const int code = loop.exec();
    m_loop = nullptr;
    return code;
}

void WindowImplBase::Close(int code) {
    if (!IsWindow())
        return;
    bool handled = false;
    HandleMessage(msg::kWmClose, static_cast<uintptr_t>(code), 0, handled);
    if (handled)
        return;
    // From here IsWindow is false, so a second Close or a late ShowWindow returns early while the
    // host waits to be deleted.
    m_closing = true;
    m_closeCode = code;
    m_pm.RemoveAllTimers();
    m_host->hide();
    if (m_loop)
        m_loop->exit(code);
    m_host->deleteLater(); // never inside the handler that asked for the close
}

void WindowImplBase::OnHostCloseRequest(bool* accept) {
    // The window system asked (for example Alt+F4): same path as Close(0).
    *accept = false;
    Close(0);
}

void WindowImplBase::OnHostDestroyed() {
    // Cleared before the handlers run, so GetHWND already answers null in them.
    m_host = nullptr;
    if (m_destroying)
        return;
    bool handled = false;
    HandleMessage(msg::kWmDestroy, 0, 0, handled);
    // Must stay last: an override may delete this object, and no member can be touched afterwards.
    OnFinalMessage();
}

void WindowImplBase::CenterWindow() {
    if (!m_host)
        return;
    QRect area;
    if (QWidget* owner = m_host->parentWidget())
        area = owner->window()->geometry();
    else if (QScreen* screen =
                 m_host->screen() ? m_host->screen() : QGuiApplication::primaryScreen())
        area = screen->availableGeometry();
    if (area.isEmpty())
        return;
    // In an area of 1920 by 1080 at 0,0 the centre is 959,539, so a frame of 400 by 300 goes to
    // 760,390.
    QRect g = m_host->frameGeometry();
    g.moveCenter(area.center());
    m_host->move(g.topLeft());
}

void WindowImplBase::SetIcon(const QString& image) {
    CResourceContext* ctx = m_pm.GetResourceContext();
    if (m_host && ctx)
        m_host->setWindowIcon(IconFromFile(ctx->ResolveImage(image)));
}

QWidget* WindowImplBase::GetHWND() const {
    return m_host;
}

intptr_t WindowImplBase::SendMessage(unsigned msg, uintptr_t wParam, intptr_t lParam) {
    // The flag is dropped here: a sender gets the returned value but not whether the message was
    // handled.
    bool handled = false;
    return HandleMessage(msg, wParam, lParam, handled);
}

bool WindowImplBase::PostMessage(unsigned msg, uintptr_t wParam, intptr_t lParam) {
    // The result tells only whether the call was queued. A pointer packed into lParam has to stay
    // valid until the call runs.
    return QMetaObject::invokeMethod(
        &m_mailbox, [this, msg, wParam, lParam] { SendMessage(msg, wParam, lParam); },
        Qt::QueuedConnection);
}

} // namespace kx::ui
