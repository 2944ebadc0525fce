// The offscreen platform's screen at another size, as a display change would
// set it (the platform's private configuration interface), and back to what it
// was when the object goes. The offscreen screen's available area is the whole
// screen. Ok() is false on another platform or where the interface is missing;
// the test then skips.
#pragma once

#include <QCoreApplication>
#include <QGuiApplication>
#include <QJsonArray>
#include <QJsonObject>
#include <QScreen>
#include <qpa/qplatformnativeinterface.h>

namespace kx::test {

class OffscreenScreen {
public:
    OffscreenScreen(int width, int height) {
        QScreen* screen = QGuiApplication::primaryScreen();
        if (!screen || QGuiApplication::platformName() != QLatin1String("offscreen"))
            return;
        m_saved = screen->geometry();
        m_ok = Set(QRect(0, 0, width, height));
    }
    ~OffscreenScreen() {
        if (m_ok)
            Set(m_saved);
    }
    OffscreenScreen(const OffscreenScreen&) = delete;
    OffscreenScreen& operator=(const OffscreenScreen&) = delete;

    bool Ok() const { return m_ok; }

private:
    static bool Set(const QRect& r) {
        QPlatformNativeInterface* native = QGuiApplication::platformNativeInterface();
        auto set = native
                       ? reinterpret_cast<void (*)(const QJsonObject&, QPlatformNativeInterface*)>(
                             native->nativeResourceForIntegration("setConfiguration"))
                       : nullptr;
        if (!set)
            return false;
        const QJsonObject screen{{"name", QGuiApplication::primaryScreen()->name()},
                                 {"x", r.x()},
                                 {"y", r.y()},
                                 {"width", r.width()},
                                 {"height", r.height()},
                                 {"logicalDpi", 96},
                                 {"logicalBaseDpi", 96},
                                 {"dpr", 1}};
        set(QJsonObject{{"screens", QJsonArray{screen}}}, native);
        QCoreApplication::processEvents(); // the platform tells the change as an event
        return QGuiApplication::primaryScreen()->availableGeometry() == r;
    }

    QRect m_saved;
    bool m_ok = false;
};

} // namespace kx::test
