/*
 * Records key and button events from an X server and passes them to the sink as InputEvents. Start
 * opens two connections, enables a record context and waits until the server confirms it. From
 * then on the socket notifier runs ProcessReplies, which has Xlib call Intercepted, and that hands
 * the bytes to OnWireEvent. Stop ends the context over the control connection before both
 * connections close.
 */
#include "platform/input/x11_record_capture.h"

#include "platform/input/mouse_buttons.h"

#include <QSocketNotifier>

#include <X11/Xlib.h>
#include <X11/Xproto.h>
#include <X11/extensions/record.h>

#include <cstring>
#include <poll.h>

namespace kx {
namespace {

constexpr int kEvdevOffset = 8; // X keycodes are Linux input codes + 8
constexpr int kStartWaitMs = 2000, kStartPollMs = 20;

void Intercepted(XPointer self, XRecordInterceptData* data) {
    auto* capture = reinterpret_cast<X11RecordCapture*>(self);
    // The start marker only sets the flag that WaitForStart watches. data_len counts four-byte
    // units, so 8 stands for the 32 bytes of one event.
    if (data->category == XRecordStartOfData)
        capture->OnStartOfData();
    else if (data->category == XRecordFromServer && data->data_len > 0)
        capture->OnWireEvent(data->data, static_cast<int>(data->data_len) * 4);
    XRecordFreeData(data);
}

} // namespace

X11RecordCapture::X11RecordCapture(std::string display) : m_display(std::move(display)) {}

X11RecordCapture::~X11RecordCapture() {
    Stop();
}

bool X11RecordCapture::Start(Sink sink) {
    Stop();
    const char* name = m_display.empty() ? nullptr : m_display.c_str();
    m_control = XOpenDisplay(name);
    m_data = m_control ? XOpenDisplay(name) : nullptr;
    int major = 0, minor = 0;
    if (!m_data || !XRecordQueryVersion(m_control, &major, &minor)) {
        Close();
        return false;
    }
    XRecordRange* range = XRecordAllocRange();
    if (!range) {
        Close();
        return false;
    }
    // KeyPress to ButtonRelease are the consecutive codes 2 to 5, so the range takes in just the
    // four event types OnWireEvent handles.
    range->device_events.first = KeyPress;
    range->device_events.last = ButtonRelease;
    XRecordClientSpec clients = XRecordAllClients;
    m_context = XRecordCreateContext(m_control, 0, &clients, 1, &range, 1);
    XFree(range);
    if (!m_context) {
        Close();
        return false;
    }
    // The context must exist on the server before the data connection names it.
    XSync(m_control, False);
    m_sink = std::move(sink);
    if (!XRecordEnableContextAsync(m_data, m_context, Intercepted,
                                   reinterpret_cast<XPointer>(this))) {
        Close();
        return false;
    }
    // The data connection takes no further requests while it records, so the
    // server's start-of-data reply is what says recording runs: nothing typed
    // after Start returns is lost.
    XFlush(m_data);
    if (!WaitForStart()) {
        Stop();
        return false;
    }
    m_notifier = std::make_unique<QSocketNotifier>(ConnectionNumber(m_data), QSocketNotifier::Read);
    QObject::connect(m_notifier.get(), &QSocketNotifier::activated, [this] { ProcessReplies(); });
    // WaitForStart may have left replies already read into Xlib's buffer. The socket would not
    // turn readable for those, so they are handled now.
    ProcessReplies();
    return true;
}

// Runs the replies by hand, as no notifier exists yet, until Intercepted sets m_started. A round
// counts as 20 ms even when poll returns sooner, so it gives up after 100 rounds, about two
// seconds at the longest.
bool X11RecordCapture::WaitForStart() {
    pollfd p{ConnectionNumber(m_data), POLLIN, 0};
    for (int waited = 0; !m_started && waited < kStartWaitMs; waited += kStartPollMs) {
        if (poll(&p, 1, kStartPollMs) > 0)
            XRecordProcessReplies(m_data);
    }
    return m_started;
}

void X11RecordCapture::Stop() {
    if (!m_control)
        return;
    // The notifier watches the data connection's socket, so it goes before that socket closes.
    m_notifier.reset();
    if (m_context) {
        XRecordDisableContext(m_control, m_context);
        XRecordFreeContext(m_control, m_context);
        XSync(m_control, False);
        m_context = 0;
    }
    m_sink = nullptr; // what the data connection still holds is dropped
    Close();
}

void X11RecordCapture::Close() {
    if (m_data)
        XCloseDisplay(m_data);
    if (m_control)
        XCloseDisplay(m_control);
    m_data = m_control = nullptr;
    m_context = 0;
    m_started = false;
}

void X11RecordCapture::ProcessReplies() {
    if (m_data)
        XRecordProcessReplies(m_data);
}

void X11RecordCapture::OnWireEvent(const unsigned char* wire, int length) {
    if (!m_sink || length < static_cast<int>(sizeof(xEvent)))
        return;
    xEvent ev;
    std::memcpy(&ev, wire, sizeof ev);
    // The top bit marks an event another client sent with SendEvent; masking it leaves the plain
    // type.
    const int type = ev.u.u.type & 0x7F;
    InputEvent e;
    e.timeMs = ev.u.keyButtonPointer.time;
    e.x = ev.u.keyButtonPointer.rootX;
    e.y = ev.u.keyButtonPointer.rootY;
    e.press = type == KeyPress || type == ButtonPress;
    if (type == KeyPress || type == KeyRelease) {
        e.kind = InputEvent::Kind::Key;
        // Keycode 38 becomes 30, which is KEY_A.
        e.evdev = ev.u.u.detail - kEvdevOffset;
    } else if (type == ButtonPress || type == ButtonRelease) {
        e.kind = InputEvent::Kind::Button;
        const std::optional<MouseButton> button = ButtonOfX(ev.u.u.detail);
        // The wheel's buttons 4 to 7 have no table row and end here.
        if (!button)
            return;
        e.button = *button;
    } else {
        return;
    }
    // A held key's auto-repeat arrives as further presses; the recorder
    // counts a key's first press only.
    m_sink(e);
}

} // namespace kx
