/*
 * Watches key and mouse button events on their way to the program's windows, reports them to the
 * sink if there is one, and decides whether they go further. Start puts the filter on the
 * application object and Stop takes it off; in between, eventFilter swallows keys except the three
 * lock keys and lets mouse events through. An empty sink changes only the reporting, not the
 * blocking.
 */
#include "platform/input/window_input_filter.h"

#include <QGuiApplication>
#include <QKeyEvent>
#include <QMouseEvent>

namespace kx {
namespace {

constexpr int kEvdevOffset = 8; // native scan codes on xcb and Wayland are X keycodes

struct ButtonOfQt {
    Qt::MouseButton qt;
    MouseButton button;
};
constexpr ButtonOfQt kButtons[] = {{Qt::LeftButton, MouseButton::Left},
                                   {Qt::RightButton, MouseButton::Right},
                                   {Qt::MiddleButton, MouseButton::Middle},
                                   {Qt::BackButton, MouseButton::Back},
                                   {Qt::ForwardButton, MouseButton::Forward}};

constexpr int kEvdevCapsLock = 58, kEvdevNumLock = 69, kEvdevScrollLock = 70;

bool PassesThrough(int evdev) {
    return evdev == kEvdevCapsLock || evdev == kEvdevNumLock || evdev == kEvdevScrollLock;
}

} // namespace

WindowInputFilter::~WindowInputFilter() {
    Stop();
}

bool WindowInputFilter::Start(Sink sink) {
    // Stopping first makes a second Start replace the sink instead of stacking on the old run.
    Stop();
    // Without a GUI application there are no windows to watch.
    if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
        return false;
    m_sink = std::move(sink);
    QCoreApplication::instance()->installEventFilter(this);
    m_running = true;
    return true;
}

void WindowInputFilter::Stop() {
    if (!m_running)
        return;
    // The application object may already be gone if the filter is destroyed late.
    if (QCoreApplication* app = QCoreApplication::instance())
        app->removeEventFilter(this);
    m_sink = nullptr;
    m_running = false;
}

bool WindowInputFilter::eventFilter(QObject* watched, QEvent* event) {
    // Input reaches a top-level window first and is then passed on to its
    // controls; taking it at the window sees each event once.
    if (!watched->isWindowType())
        return false;
    switch (event->type()) {
    case QEvent::KeyPress:
    case QEvent::KeyRelease: {
        const auto* key = static_cast<QKeyEvent*>(event);
        // Scan code 38 becomes input code 30. An event without a scan code gives -8, which the
        // evdev > 0 test below keeps from the sink.
        const int evdev = static_cast<int>(key->nativeScanCode()) - kEvdevOffset;
        if (m_sink && !key->isAutoRepeat() && evdev > 0) {
            InputEvent e;
            e.kind = InputEvent::Kind::Key;
            e.press = event->type() == QEvent::KeyPress;
            e.evdev = evdev;
            e.timeMs = static_cast<std::uint32_t>(key->timestamp());
            m_sink(e);
        }
        // Applies to every key event, including auto-repeats and keys that were not reported, so a
        // held key does not type into a control either.
        return !PassesThrough(evdev);
    }
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease: {
        const auto* mouse = static_cast<QMouseEvent*>(event);
        // A button outside the table matches no row and goes unreported, but still reaches the
        // window.
        for (const ButtonOfQt& b : kButtons) {
            if (m_sink && b.qt == mouse->button()) {
                InputEvent e;
                e.kind = InputEvent::Kind::Button;
                e.press = event->type() == QEvent::MouseButtonPress;
                e.button = b.button;
                e.timeMs = static_cast<std::uint32_t>(mouse->timestamp());
                // The position is global because the sink expects screen coordinates, not ones
                // relative to the window.
                const QPoint global = mouse->globalPosition().toPoint();
                e.x = global.x();
                e.y = global.y();
                m_sink(e);
            }
        }
        return false; // the stop button must still take its click
    }
    default:
        return false;
    }
}

} // namespace kx
