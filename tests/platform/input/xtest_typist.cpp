/*
 * Injects keys, buttons and pointer moves into an X server through XTest, as an ordinary client
 * with its own connection. The constructor connects and asks for the extension; Ready must be true
 * before the other calls, which use the connection unchecked. Those calls end with XSync, so the
 * server has processed the request when they return.
 */
#include "xtest_typist.h"

#include <X11/XKBlib.h>
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>

namespace kx::test {

XTestTypist::XTestTypist(const std::string& display) {
    m_display = XOpenDisplay(display.c_str());
    int ev = 0, err = 0, major = 0, minor = 0;
    m_xtest = m_display && XTestQueryExtension(m_display, &ev, &err, &major, &minor);
}

XTestTypist::~XTestTypist() {
    if (m_display)
        XCloseDisplay(m_display);
}

bool XTestTypist::Ready() const {
    return m_xtest;
}

void XTestTypist::Key(int evdev, bool press) {
    // X keycodes are evdev codes plus 8: A is 30 and becomes 38.
    XTestFakeKeyEvent(m_display, static_cast<unsigned>(evdev + 8), press, CurrentTime);
    XSync(m_display, False);
}

void XTestTypist::Button(unsigned button, bool press) {
    XTestFakeButtonEvent(m_display, button, press, CurrentTime);
    XSync(m_display, False);
}

void XTestTypist::MoveTo(int x, int y) {
    XTestFakeMotionEvent(m_display, -1, x, y, CurrentTime);
    XSync(m_display, False);
}

bool XTestTypist::SetAutoRepeat(unsigned delayMs, unsigned intervalMs) {
    XAutoRepeatOn(m_display);
    const bool ok = XkbSetAutoRepeatRate(m_display, XkbUseCoreKbd, delayMs, intervalMs);
    XSync(m_display, False);
    return ok;
}

void XTestTypist::FocusOwnWindow() {
    const Window w =
        XCreateSimpleWindow(m_display, DefaultRootWindow(m_display), 0, 0, 200, 100, 0, 0, 0);
    XMapWindow(m_display, w);
    XSync(m_display, False);
    // The server refuses focus for a window that is not viewable, hence the XSync after mapping.
    XSetInputFocus(m_display, w, RevertToParent, CurrentTime);
    XSync(m_display, False);
}

} // namespace kx::test
