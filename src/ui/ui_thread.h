// Handing work to the UI thread. Only the UI thread touches controls; a worker
// posts a call to a window (or any QObject living on the UI thread). The call
// runs on that object's thread at the next event-loop turn and is dropped if
// the object is destroyed first.
#pragma once

#include <QMetaObject>
#include <QObject>
#include <utility>

namespace kx::ui {

template <class Fn> bool PostToUiThread(QObject* context, Fn&& fn) {
    if (!context)
        return false;
    return QMetaObject::invokeMethod(context, std::forward<Fn>(fn), Qt::QueuedConnection);
}

} // namespace kx::ui
