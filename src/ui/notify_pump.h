// CNotifyPump: notifications dispatched through tables of handlers.
//
// A handler is found by (type, control name), else by (type, name prefix) for
// names that end in "_" and a decimal number ("key_12" has prefix "key_" and
// number 12), else by type alone. Only the first match runs. A control whose
// virtual window name (attribute virtualwnd, inherited from its parents) names
// a pump added with AddVirtualWnd is dispatched to that pump first.
#pragma once

#include "ui/ui_types.h"

#include <QHash>
#include <QString>
#include <functional>

namespace kx::ui {

class CNotifyPump {
public:
    using Handler = std::function<void(TNotifyUI& msg)>;
    using IndexedHandler = std::function<void(TNotifyUI& msg, int number)>;

    virtual ~CNotifyPump() = default;

    void On(const QString& type, const QString& controlName, Handler handler);
    void OnPrefix(const QString& type, const QString& prefix, IndexedHandler handler);
    void OnType(const QString& type, Handler handler);
    void ClearHandlers();

    // The pump must outlive its registration. False for an empty name, a null
    // pump or a name already taken.
    bool AddVirtualWnd(const QString& name, CNotifyPump* pump);
    bool RemoveVirtualWnd(const QString& name);
    // True when a handler ran.
    bool NotifyPump(TNotifyUI& msg);

    // "key_12" -> ("key_", 12). False when the name does not end in "_" + digits.
    static bool SplitIndexedName(const QString& name, QString* prefix, int* number);

private:
    bool Dispatch(TNotifyUI& msg);

    QHash<QString, QHash<QString, Handler>> m_byName;
    QHash<QString, QHash<QString, IndexedHandler>> m_byPrefix;
    QHash<QString, Handler> m_byType;
    QHash<QString, CNotifyPump*> m_virtualWnds;
};

} // namespace kx::ui
