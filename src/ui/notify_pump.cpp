/*
 * Finds a handler for a notification and runs it. NotifyPump first offers the message to the pump
 * registered under the sender's virtual window name, and if that one runs nothing, Dispatch
 * searches this pump's own tables from the most specific to the least: name, numbered prefix,
 * type. Registering the same key again replaces the earlier handler.
 */
#include "ui/notify_pump.h"

#include "ui/control_ui.h"

namespace kx::ui {

void CNotifyPump::On(const QString& type, const QString& controlName, Handler handler) {
    m_byName[type].insert(controlName, std::move(handler));
}

void CNotifyPump::OnPrefix(const QString& type, const QString& prefix, IndexedHandler handler) {
    // "key" and "key_" register the same entry, because SplitIndexedName returns prefixes with the
    // underscore.
    const QString key = prefix.endsWith(u'_') ? prefix : prefix + u'_';
    m_byPrefix[type].insert(key, std::move(handler));
}

void CNotifyPump::OnType(const QString& type, Handler handler) {
    m_byType.insert(type, std::move(handler));
}

void CNotifyPump::ClearHandlers() {
    m_byName.clear();
    m_byPrefix.clear();
    m_byType.clear();
}

bool CNotifyPump::AddVirtualWnd(const QString& name, CNotifyPump* pump) {
    // A pump registered with itself would call its own NotifyPump without end.
    if (name.isEmpty() || !pump || pump == this || m_virtualWnds.contains(name))
        return false;
    m_virtualWnds.insert(name, pump);
    return true;
}

bool CNotifyPump::RemoveVirtualWnd(const QString& name) {
    return m_virtualWnds.remove(name) > 0;
}

bool CNotifyPump::SplitIndexedName(const QString& name, QString* prefix, int* number) {
    const int cut = name.lastIndexOf(u'_');
    // At most nine digits are taken, so the number fits an int: "key_12" has cut 3 and two digits,
    // while "key_" has none and fails. The outputs are written only on success.
    if (cut < 0 || cut + 1 >= name.size() || name.size() - cut - 1 > 9)
        return false;
    for (int i = cut + 1; i < name.size(); ++i) {
        if (name[i] < u'0' || name[i] > u'9')
            return false;
    }
    *prefix = name.left(cut + 1);
    *number = name.mid(cut + 1).toInt();
    return true;
}

bool CNotifyPump::NotifyPump(TNotifyUI& msg) {
    if (msg.pSender) {
        const QString wnd = msg.pSender->GetVirtualWnd();
        // An unregistered or empty name yields null here, as AddVirtualWnd refuses empty names.
        if (CNotifyPump* pump = m_virtualWnds.value(wnd); pump && pump->NotifyPump(msg))
            return true;
    }
    return Dispatch(msg);
}

bool CNotifyPump::Dispatch(TNotifyUI& msg) {
    const QString name = msg.pSender ? msg.pSender->GetName() : QString();
    if (const auto byType = m_byName.constFind(msg.sType); byType != m_byName.constEnd()) {
        if (const auto h = byType->constFind(name); h != byType->constEnd()) {
            const Handler handler = *h; // the table may change inside the handler
            handler(msg);
            return true;
        }
    }
    QString prefix;
    int number = 0;
    if (const auto byType = m_byPrefix.constFind(msg.sType);
        byType != m_byPrefix.constEnd() && SplitIndexedName(name, &prefix, &number)) {
        if (const auto h = byType->constFind(prefix); h != byType->constEnd()) {
            const IndexedHandler handler = *h;
            handler(msg, number);
            return true;
        }
    }
    if (const auto h = m_byType.constFind(msg.sType); h != m_byType.constEnd()) {
        const Handler handler = *h;
        handler(msg);
        return true;
    }
    return false;
}

} // namespace kx::ui
