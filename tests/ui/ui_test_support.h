// Helpers shared by the UI tests: a resource context on the fixture skin and
// a notifier that records what it receives.
#pragma once

#include "ui/kx_ui.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QTest>
#include <QTimer>
#include <QWidget>
#include <memory>
#include <vector>

namespace kx::ui::test {

inline std::unique_ptr<CResourceContext> FixtureContext() {
    auto ctx = std::make_unique<CResourceContext>();
    ctx->SetResourcePath(QStringLiteral(KX_UI_FIXTURES));
    return ctx;
}

struct Received {
    QString type;
    QString sender;
    uintptr_t wParam;
    intptr_t lParam;
};

class Recorder : public INotifyUI {
public:
    void Notify(TNotifyUI& msg) override {
        log.push_back(
            {msg.sType, msg.pSender ? msg.pSender->GetName() : QString(), msg.wParam, msg.lParam});
    }
    int Count(const QString& type, const QString& sender = QString()) const {
        int n = 0;
        for (const Received& r : log)
            n += r.type == type && (sender.isEmpty() || r.sender == sender);
        return n;
    }
    std::vector<Received> log;
};

// A paint manager on a plain widget with a layout built into it.
struct BuiltWindow {
    explicit BuiltWindow(CResourceContext* ctx, const QString& layout,
                         IDialogBuilderCallback* callback = nullptr)
        : pm(ctx) {
        host.resize(400, 300);
        pm.Init(&host);
        CDialogBuilder builder;
        root = builder.Create(layout, callback, &pm);
        if (root)
            pm.AttachDialog(root);
        pm.AddNotifier(&recorder);
    }
    void Settle() {
        for (int i = 0; i < 3; ++i)
            QCoreApplication::sendPostedEvents();
    }
    QWidget host;
    CPaintManagerUI pm;
    CControlUI* root = nullptr;
    Recorder recorder;
};

// Runs the event loop for ms milliseconds.
inline void Spin(int ms) {
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

} // namespace kx::ui::test
