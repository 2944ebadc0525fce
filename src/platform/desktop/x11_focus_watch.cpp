#include "platform/desktop/x11_focus_watch.h"

#include <QSocketNotifier>
#include <cstdlib>
#include <cstring>
#include <string>
#include <unistd.h>
#include <xcb/xcb.h>

namespace kx::desktop {
namespace {

struct Reply {
    void operator()(void* p) const { std::free(p); }
};
using PropertyReply = std::unique_ptr<xcb_get_property_reply_t, Reply>;

unsigned Atom(xcb_connection_t* x, const char* name) {
    std::unique_ptr<xcb_intern_atom_reply_t, Reply> reply(xcb_intern_atom_reply(
        x, xcb_intern_atom(x, 0, static_cast<uint16_t>(std::strlen(name)), name), nullptr));
    return reply ? reply->atom : static_cast<unsigned>(XCB_ATOM_NONE);
}

PropertyReply Property(xcb_connection_t* x, unsigned window, unsigned atom, unsigned type,
                       uint32_t longs) {
    return PropertyReply(
        xcb_get_property_reply(x, xcb_get_property(x, 0, window, atom, type, 0, longs), nullptr));
}

std::string_view Bytes(const PropertyReply& reply) {
    if (!reply || reply->format != 8)
        return {};
    return {static_cast<const char*>(xcb_get_property_value(reply.get())),
            static_cast<std::size_t>(xcb_get_property_value_length(reply.get()))};
}

std::optional<uint32_t> Cardinal(const PropertyReply& reply) {
    if (!reply || reply->format != 32 || xcb_get_property_value_length(reply.get()) < 4)
        return std::nullopt;
    return *static_cast<const uint32_t*>(xcb_get_property_value(reply.get()));
}

std::string HostName() {
    char name[256] = {};
    return ::gethostname(name, sizeof name - 1) == 0 ? std::string(name) : std::string();
}

} // namespace

std::unique_ptr<X11FocusWatch> X11FocusWatch::Start() {
    std::unique_ptr<X11FocusWatch> watch(new X11FocusWatch);
    return watch->Open() ? std::move(watch) : nullptr;
}

X11FocusWatch::~X11FocusWatch() {
    m_notifier.reset();
    if (m_x)
        xcb_disconnect(m_x);
}

bool X11FocusWatch::Open() {
    const char* display = std::getenv("DISPLAY");
    if (!display || !*display)
        return false;
    int screenNumber = 0;
    m_x = xcb_connect(nullptr, &screenNumber);
    if (xcb_connection_has_error(m_x))
        return false;
    xcb_screen_iterator_t screens = xcb_setup_roots_iterator(xcb_get_setup(m_x));
    for (int i = 0; i < screenNumber && screens.rem; ++i)
        xcb_screen_next(&screens);
    if (!screens.rem)
        return false;
    m_root = screens.data->root;
    m_activeAtom = Atom(m_x, "_NET_ACTIVE_WINDOW");
    m_pidAtom = Atom(m_x, "_NET_WM_PID");
    const uint32_t mask = XCB_EVENT_MASK_PROPERTY_CHANGE;
    xcb_change_window_attributes(m_x, m_root, XCB_CW_EVENT_MASK, &mask);
    m_notifier =
        std::make_unique<QSocketNotifier>(xcb_get_file_descriptor(m_x), QSocketNotifier::Read);
    QObject::connect(m_notifier.get(), &QSocketNotifier::activated, [this] { OnReadable(); });
    ReadActiveWindow();
    OnReadable(); // events that came with the replies above
    return true;
}

void X11FocusWatch::OnReadable() {
    // The replies ReadActiveWindow reads may bring events along, which then
    // wait in the connection's queue and not on the socket: drained again.
    for (;;) {
        bool changed = false;
        while (xcb_generic_event_t* event = xcb_poll_for_event(m_x)) {
            if ((event->response_type & 0x7F) == XCB_PROPERTY_NOTIFY) {
                const auto* property = reinterpret_cast<xcb_property_notify_event_t*>(event);
                changed |= property->window == m_root && property->atom == m_activeAtom;
            }
            std::free(event);
        }
        if (xcb_connection_has_error(m_x)) {
            // The display is gone: nothing has the focus any more.
            m_notifier->setEnabled(false);
            SetPrograms({});
            return;
        }
        if (!changed)
            return;
        ReadActiveWindow();
    }
}

void X11FocusWatch::ReadActiveWindow() {
    const std::optional<uint32_t> window =
        Cardinal(Property(m_x, m_root, m_activeAtom, XCB_ATOM_WINDOW, 1));
    if (!window || *window == XCB_WINDOW_NONE) {
        SetPrograms({});
        return;
    }
    ProgramInfo program = ProgramOf(*window);
    // The program's own window is no change of the program in use: the user
    // comes here to look at, or change, what the game's profile does.
    if (program.pid == ::getpid())
        return;
    SetPrograms({std::move(program)});
}

ProgramInfo X11FocusWatch::ProgramOf(unsigned window) {
    ProgramInfo program;
    const std::optional<uint32_t> pid =
        Cardinal(Property(m_x, window, m_pidAtom, XCB_ATOM_CARDINAL, 1));
    // The pid is the client's word, meaningful only on the client's machine.
    // Copied out at once: the bytes live in the reply, which goes with the expression.
    const std::string machine(
        Bytes(Property(m_x, window, XCB_ATOM_WM_CLIENT_MACHINE, XCB_ATOM_STRING, 64)));
    if (pid && *pid > 0 && *pid < 0x7FFFFFFF &&
        (machine.empty() || std::string(machine.substr(0, machine.find('\0'))) == HostName()))
        ReadProcessProgram(static_cast<int>(*pid), program);
    const std::string wmClassBytes(
        Bytes(Property(m_x, window, XCB_ATOM_WM_CLASS, XCB_ATOM_STRING, 64)));
    const std::string_view wmClass = wmClassBytes;
    const std::size_t split = wmClass.find('\0');
    program.windowInstance = std::string(wmClass.substr(0, split));
    if (split != std::string_view::npos) {
        const std::string_view rest = wmClass.substr(split + 1);
        program.windowClass = std::string(rest.substr(0, rest.find('\0')));
    }
    return program;
}

} // namespace kx::desktop
