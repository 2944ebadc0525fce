#include "ui/paint_manager.h"

#include "ui/container_ui.h"
#include "ui/control_ui.h"
#include "ui/option_ui.h"
#include "ui/ui_attr.h"

#include <QApplication>
#include <QCursor>
#include <QDateTime>
#include <QEvent>
#include <QTimer>
#include <algorithm>

namespace kx::ui {

CPaintManagerUI::CPaintManagerUI(CResourceContext* context) : m_context(context) {
    if (m_context) {
        m_context->AddManager(this);
        m_dpi = m_context->GetDefaultDPI();
    }
}

CPaintManagerUI::~CPaintManagerUI() {
    RemoveAllTimers();
    // Controls call back while they are destroyed, as COptionUI does with RemoveOptionGroup, so
    // the root goes while the tables still exist.
    delete m_root.data();
    if (m_context)
        m_context->RemoveManager(this);
}

void CPaintManagerUI::Init(QWidget* paintWindow, const QString& name) {
    if (m_paintWindow)
        m_paintWindow->removeEventFilter(this);
    m_paintWindow = paintWindow;
    m_name = name;
    if (paintWindow)
        paintWindow->installEventFilter(this);
}

QWidget* CPaintManagerUI::GetPaintWindow() const {
    return m_paintWindow.data();
}

CControlUI* CPaintManagerUI::GetRoot() const {
    return m_root.data();
}

QString CPaintManagerUI::GetResourcePath() const {
    return m_context ? m_context->GetResourcePath() : QString();
}

bool CPaintManagerUI::AttachDialog(CControlUI* root) {
    if (!root || !m_paintWindow)
        return false;
    // The old root is deleted later, not here, so a control in it may be the one that asked for
    // the change.
    if (m_root && m_root != root)
        m_root->deleteLater();
    m_root = root;
    root->setParent(m_paintWindow);
    root->SetManager(this, nullptr, true);
    root->setGeometry(m_paintWindow->rect());
    // setParent hides a widget, so the visibility is applied again. The qualified call goes
    // straight to QWidget and past any override.
    root->QWidget::setVisible(root->IsVisible());
    NeedUpdate();
    return true;
}

void CPaintManagerUI::NeedUpdate() {
    if (auto* c = dynamic_cast<CContainerUI*>(m_root.data())) {
        c->InvalidateLayout();
        c->Relayout();
    }
    if (m_root)
        m_root->update();
}

CControlUI* CPaintManagerUI::FindControl(const QString& name) const {
    if (!m_root || name.isEmpty())
        return nullptr;
    // findChild looks only at descendants, so the root is checked on its own.
    if (m_root->GetName() == name)
        return m_root;
    return m_root->findChild<CControlUI*>(name);
}

CControlUI* CPaintManagerUI::FindSubControlByName(CControlUI* parent, const QString& name) const {
    if (!parent || name.isEmpty())
        return nullptr;
    return parent->findChild<CControlUI*>(name);
}

void CPaintManagerUI::SendNotify(CControlUI* control, const QString& type, uintptr_t wParam,
                                 intptr_t lParam, bool async) {
    TNotifyUI msg;
    msg.sType = type;
    msg.pSender = control;
    msg.wParam = wParam;
    msg.lParam = lParam;
    SendNotify(msg, async);
}

void CPaintManagerUI::SendNotify(TNotifyUI& msg, bool async) {
    // blockSignals on a control silences its notifications too.
    if (msg.pSender && msg.pSender->signalsBlocked())
        return;
    msg.dwTimestamp = static_cast<quint64>(QDateTime::currentMSecsSinceEpoch());
    if (m_paintWindow)
        msg.ptMouse = m_paintWindow->mapFromGlobal(QCursor::pos());
    if (!async) {
        Deliver(msg);
        return;
    }
    QPointer<CControlUI> sender(msg.pSender);
    // Tells a message that had no sender from one whose sender was destroyed while it waited; only
    // the latter is dropped. The time and mouse position stay those of the sending.
    const bool hadSender = msg.pSender != nullptr;
    QMetaObject::invokeMethod(
        this,
        [this, msg, sender, hadSender] {
            if (!hadSender || sender)
                Deliver(msg);
        },
        Qt::QueuedConnection);
}

void CPaintManagerUI::Deliver(TNotifyUI msg) {
    QPointer<CPaintManagerUI> self(this);
    QPointer<CControlUI> sender(msg.pSender);
    const bool hadSender = msg.pSender != nullptr;
    // A copy, because a handler may add or remove notifiers. One added during the loop waits for
    // the next message, and one removed is skipped by the search below.
    const std::vector<INotifyUI*> notifiers = m_notifiers;
    for (INotifyUI* n : notifiers) {
        if (!self || (hadSender && !sender))
            return; // a handler destroyed the window or the sender
        if (std::find(m_notifiers.begin(), m_notifiers.end(), n) == m_notifiers.end())
            continue;
        n->Notify(msg);
    }
}

bool CPaintManagerUI::AddNotifier(INotifyUI* notifier) {
    if (!notifier ||
        std::find(m_notifiers.begin(), m_notifiers.end(), notifier) != m_notifiers.end())
        return false;
    m_notifiers.push_back(notifier);
    return true;
}

bool CPaintManagerUI::RemoveNotifier(INotifyUI* notifier) {
    const auto it = std::find(m_notifiers.begin(), m_notifiers.end(), notifier);
    if (it == m_notifiers.end())
        return false;
    m_notifiers.erase(it);
    return true;
}

// Starts or restarts the repeating timer of a control and id. A second call with the same pair
// reuses the QTimer and begins the new interval from now.
bool CPaintManagerUI::SetTimer(CControlUI* control, int id, int elapseMs) {
    if (!control || elapseMs < 0)
        return false;
    const TimerKey key{control, id};
    auto it = m_timers.find(key);
    if (it == m_timers.end()) {
        auto* timer = new QTimer(this);
        connect(timer, &QTimer::timeout, this, [this, control, id] { OnTimer(control, id); });
        it = m_timers.emplace(key, timer).first;
    }
    it->second->start(elapseMs);
    return true;
}

void CPaintManagerUI::OnTimer(CControlUI* control, int id) {
    if (!HasTimer(control, id))
        return;
    TEventUI e;
    e.Type = UiEvent::Timer;
    e.pSender = control;
    e.wParam = static_cast<uintptr_t>(id);
    e.dwTimestamp = static_cast<quint64>(QDateTime::currentMSecsSinceEpoch());
    control->DoEvent(e);
}

bool CPaintManagerUI::KillTimer(CControlUI* control, int id) {
    const auto it = m_timers.find(TimerKey{control, id});
    if (it == m_timers.end() || !it->second->isActive())
        return false;
    // Stopped, not destroyed: a handler that kills and re-arms its timer on every
    // tick must not cost an object each time.
    it->second->stop();
    return true;
}

// Unlike the overload with an id, this removes the entries. deleteLater is needed because the call
// can come from inside a timeout of the same timer.
void CPaintManagerUI::KillTimer(CControlUI* control) {
    for (auto it = m_timers.begin(); it != m_timers.end();) {
        if (it->first.control == control) {
            it->second->stop();
            it->second->deleteLater();
            it = m_timers.erase(it);
        } else {
            ++it;
        }
    }
}

void CPaintManagerUI::RemoveAllTimers() {
    for (auto& [key, timer] : m_timers) {
        timer->stop();
        timer->deleteLater();
    }
    m_timers.clear();
}

bool CPaintManagerUI::HasTimer(CControlUI* control, int id) const {
    const auto it = m_timers.find(TimerKey{control, id});
    // A stopped timer keeps its entry, so finding the key isn't enough to call it running.
    return it != m_timers.end() && it->second->isActive();
}

// Clears what is held for a control: its timers, stopped ones included, and its places in the
// option groups. Entries of options already gone are dropped as well.
void CPaintManagerUI::ReapObjects(CControlUI* control) {
    KillTimer(control);
    for (auto& group : m_optionGroups) {
        group.erase(std::remove_if(group.begin(), group.end(),
                                   [control](const QPointer<COptionUI>& o) {
                                       return !o || static_cast<CControlUI*>(o.data()) == control;
                                   }),
                    group.end());
    }
}

void CPaintManagerUI::AddOptionGroup(const QString& group, COptionUI* option) {
    auto& list = m_optionGroups[group];
    if (std::find(list.begin(), list.end(), option) == list.end())
        list.append(option);
}

void CPaintManagerUI::RemoveOptionGroup(const QString& group, COptionUI* option) {
    auto it = m_optionGroups.find(group);
    if (it != m_optionGroups.end())
        it->removeAll(option);
}

// Returns a copy with plain pointers, so the caller can loop over it while the group changes. An
// unknown group gives an empty list and creates no entry.
QVector<COptionUI*> CPaintManagerUI::GetOptionGroup(const QString& group) const {
    QVector<COptionUI*> out;
    for (const QPointer<COptionUI>& o : m_optionGroups.value(group)) {
        if (o)
            out.append(o.data());
    }
    return out;
}

bool CPaintManagerUI::eventFilter(QObject* watched, QEvent* event) {
    // A window resized while hidden may be shown without a resize event of its
    // own: the root takes the window's size when it shows, too.
    const bool ours = watched == m_paintWindow && m_paintWindow && m_root;
    if (ours && (event->type() == QEvent::Resize ||
                 (event->type() == QEvent::Show && m_root->size() != m_paintWindow->size()))) {
        m_root->setGeometry(m_paintWindow->rect());
        SendNotify(m_root, notify::kWindowSize);
    }
    return QObject::eventFilter(watched, event);
}

} // namespace kx::ui
