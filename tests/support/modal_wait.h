// Acts on the first modal window of a type once it is open: a modal dialog
// runs its own event loop, so the test polls for it from a timer.
#pragma once

#include <QApplication>
#include <QTimer>
#include <functional>

namespace kx::test {

template <class Dialog> void WhenModalOpens(std::function<void(Dialog*)> act) {
    auto* poll = new QTimer;
    QObject::connect(poll, &QTimer::timeout, [poll, act] {
        if (auto* dialog = qobject_cast<Dialog*>(QApplication::activeModalWidget())) {
            poll->stop();
            poll->deleteLater();
            act(dialog);
        }
    });
    poll->start(5);
}

} // namespace kx::test
