// The main window follows its screens: a change of DPI, of the screen it is
// on, or of the displays and their work areas re-fits it to its monitor.
#include "app/main_wnd.h"

#include "platform/debug_out.h"

#include <QEvent>
#include <QGuiApplication>
#include <QPointer>
#include <QScreen>
#include <QTimer>
#include <QWidget>

namespace kx {
namespace {

// Watches the window widget for its screen and the pointer; several screen
// signals of one change are fitted once, after they all arrived.
class WindowWatch : public QObject {
public:
    WindowWatch(QWidget* window, std::function<void(bool dpi)> onScreen,
                std::function<void(bool inside)> onHover)
        : QObject(window), m_onScreen(std::move(onScreen)), m_onHover(std::move(onHover)) {
        m_screen = window->screen();
        window->installEventFilter(this);
        auto* app = qGuiApp;
        connect(app, &QGuiApplication::screenAdded, this, [this](QScreen* s) {
            Watch(s);
            Changed(false);
        });
        connect(app, &QGuiApplication::screenRemoved, this, [this] { Changed(false); });
        connect(app, &QGuiApplication::primaryScreenChanged, this, [this] { Changed(false); });
        for (QScreen* s : QGuiApplication::screens())
            Watch(s);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        switch (event->type()) {
        case QEvent::ScreenChangeInternal:
            // Also sent when nothing moved (a show); only another screen counts.
            if (auto* w = qobject_cast<QWidget*>(watched); w && w->screen() != m_screen) {
                m_screen = w->screen();
                Changed(true);
            }
            break;
        case QEvent::Enter:
            m_onHover(true);
            break;
        case QEvent::Leave:
            m_onHover(false);
            break;
        default:
            break;
        }
        return QObject::eventFilter(watched, event);
    }

private:
    void Watch(QScreen* s) {
        connect(s, &QScreen::logicalDotsPerInchChanged, this, [this] { Changed(true); });
        connect(s, &QScreen::geometryChanged, this, [this] { Changed(false); });
        connect(s, &QScreen::availableGeometryChanged, this, [this] { Changed(false); });
    }
    void Changed(bool dpi) {
        m_dpi = m_dpi || dpi;
        if (m_pending)
            return;
        m_pending = true;
        QTimer::singleShot(0, this, [this] {
            m_pending = false;
            const bool dpi = m_dpi;
            m_dpi = false;
            m_onScreen(dpi);
        });
    }

    std::function<void(bool)> m_onScreen;
    std::function<void(bool)> m_onHover;
    bool m_pending = false;
    bool m_dpi = false;
    QPointer<QScreen> m_screen;
};

} // namespace

void CMainWnd::WatchWindow() {
    if (QWidget* w = GetHWND())
        new WindowWatch(
            w, [this](bool dpi) { OnScreenChange(dpi); }, [this](bool inside) { OnHover(inside); });
}

void CMainWnd::OnScreenChange(bool dpi) {
    DebugOut::Line(dpi ? "界面 DPI 发生变化" : "显示器分辨率发生变化");
    if (m_stopped)
        return;
    FitToMonitor();
    if (ui::CControlUI* root = GetPaintManager().GetRoot())
        root->NeedUpdate();
}

} // namespace kx
