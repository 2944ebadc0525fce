#include "platform/input/evdev_capture.h"

#include "platform/debug_out.h"
#include "platform/input/mouse_buttons.h"

#include <QCursor>
#include <QSocketNotifier>

#include <libevdev/libevdev.h>
#include <libudev.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <unistd.h>

namespace kx {

namespace {

std::optional<std::uint16_t> HexId(const char* text) {
    if (!text || !*text)
        return std::nullopt;
    char* end = nullptr;
    const unsigned long v = std::strtoul(text, &end, 16);
    return *end == 0 && v <= 0xFFFF ? std::optional(static_cast<std::uint16_t>(v)) : std::nullopt;
}

// The USB device a node belongs to: its ids and its physical path without
// the interface ("usb-dummy_hcd.0-1/input1" -> "usb-dummy_hcd.0-1").
std::string UnitOf(libevdev* dev) {
    const char* phys = libevdev_get_phys(dev);
    std::string unit = phys ? phys : "";
    unit = unit.substr(0, unit.rfind("/input"));
    return std::to_string(libevdev_get_id_vendor(dev)) + ":" +
           std::to_string(libevdev_get_id_product(dev)) + " " + unit;
}

// Another interface's report of the same key comes within this; a keyboard
// that moves a key to another interface does so after a longer pause.
constexpr std::int32_t kSameKeyMs = 1000;

} // namespace

std::optional<InputEvent> FromEvdev(const input_event& ev) {
    if (ev.type != EV_KEY || ev.value == 2) // 2: auto-repeat
        return std::nullopt;
    InputEvent e;
    e.press = ev.value == 1;
    e.timeMs = static_cast<std::uint32_t>(ev.input_event_sec * 1000 + ev.input_event_usec / 1000);
    if (const std::optional<MouseButton> button = ButtonOfEvdev(ev.code)) {
        e.kind = InputEvent::Kind::Button;
        e.button = *button;
        return e;
    }
    // Other buttons (wheel tilt, joystick, tool codes) are no keys of a macro.
    if (ev.code >= BTN_MISC && ev.code < KEY_OK)
        return std::nullopt;
    e.kind = InputEvent::Kind::Key;
    e.evdev = ev.code;
    return e;
}

struct EvdevCapture::Node {
    int fd = -1;
    libevdev* dev = nullptr;
    std::string unit;
    std::unique_ptr<QSocketNotifier> notifier;
    ~Node() {
        notifier.reset();
        if (dev)
            libevdev_free(dev);
        if (fd >= 0)
            close(fd);
    }
};

EvdevCapture::EvdevCapture(std::vector<UsbProduct> products) : m_products(std::move(products)) {}

EvdevCapture::~EvdevCapture() {
    Stop();
}

std::vector<std::string> EvdevCapture::NodesOf(const std::vector<UsbProduct>& products) {
    std::vector<std::string> nodes;
    udev* u = udev_new();
    if (!u)
        return nodes;
    udev_enumerate* e = udev_enumerate_new(u);
    udev_enumerate_add_match_subsystem(e, "input");
    udev_enumerate_add_match_sysname(e, "event*");
    udev_enumerate_scan_devices(e);
    udev_list_entry* entry = nullptr;
    udev_list_entry_foreach(entry, udev_enumerate_get_list_entry(e)) {
        udev_device* d = udev_device_new_from_syspath(u, udev_list_entry_get_name(entry));
        if (!d)
            continue;
        // The input device above the node carries the product's ids (those
        // of the USB device it belongs to).
        udev_device* input = udev_device_get_parent_with_subsystem_devtype(d, "input", nullptr);
        const std::optional<std::uint16_t> vid =
            input ? HexId(udev_device_get_sysattr_value(input, "id/vendor")) : std::nullopt;
        const std::optional<std::uint16_t> pid =
            input ? HexId(udev_device_get_sysattr_value(input, "id/product")) : std::nullopt;
        const char* node = udev_device_get_devnode(d);
        if (vid && pid && node &&
            std::find(products.begin(), products.end(), UsbProduct{*vid, *pid}) != products.end())
            nodes.emplace_back(node);
        udev_device_unref(d);
    }
    udev_enumerate_unref(e);
    udev_unref(u);
    std::sort(nodes.begin(), nodes.end());
    return nodes;
}

bool EvdevCapture::Start(Sink sink) {
    Stop();
    for (const std::string& path : NodesOf(m_products)) {
        auto node = std::make_unique<Node>();
        node->fd = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
        if (node->fd < 0) {
            DebugOut::Line("input hook: " + path +
                           " is not readable (the optional udev rule "
                           "grants it)");
            continue;
        }
        if (libevdev_new_from_fd(node->fd, &node->dev) < 0 ||
            !libevdev_has_event_type(node->dev, EV_KEY))
            continue;
        node->unit = UnitOf(node->dev);
        Node* raw = node.get();
        node->notifier = std::make_unique<QSocketNotifier>(node->fd, QSocketNotifier::Read);
        QObject::connect(node->notifier.get(), &QSocketNotifier::activated,
                         [this, raw] { ReadNode(*raw); });
        m_nodes.push_back(std::move(node));
    }
    if (m_nodes.empty())
        return false;
    m_sink = std::move(sink);
    return true;
}

void EvdevCapture::Stop() {
    // A stop may come from the sink, inside a notifier's own signal.
    for (auto& node : m_nodes)
        if (node->notifier)
            node->notifier.release()->deleteLater();
    m_nodes.clear();
    m_owners.clear();
    m_sink = nullptr;
    ++m_generation;
}

void EvdevCapture::ReadNode(Node& node) {
    input_event ev{};
    unsigned flags = LIBEVDEV_READ_FLAG_NORMAL;
    for (;;) {
        const int r = libevdev_next_event(node.dev, flags, &ev);
        if (r == LIBEVDEV_READ_STATUS_SYNC) {
            // Events were dropped: what the resync reports is the keys' state
            // now, not presses the user made; drain it without recording.
            flags = LIBEVDEV_READ_FLAG_SYNC;
            continue;
        }
        if (r != LIBEVDEV_READ_STATUS_SUCCESS) {
            if (r == -EAGAIN && flags == LIBEVDEV_READ_FLAG_SYNC) {
                flags = LIBEVDEV_READ_FLAG_NORMAL;
                continue;
            }
            if (r != -EAGAIN) // the device went away
                node.notifier->setEnabled(false);
            return;
        }
        if (flags == LIBEVDEV_READ_FLAG_SYNC || !m_sink)
            continue;
        std::optional<InputEvent> e = FromEvdev(ev);
        if (e && !Duplicate(node, ev.code, e->timeMs)) {
            if (e->kind == InputEvent::Kind::Button) {
                // Where the pointer is, as the window system tells the program.
                const QPoint at = QCursor::pos();
                e->x = at.x();
                e->y = at.y();
            }
            const unsigned generation = m_generation;
            m_sink(*e);
            if (generation != m_generation)
                return; // stopped: the node is gone
        }
    }
}

// Nodes are read one after the other, so the other interface's copy of a
// press may come after the release: the time stamps tell them apart.
bool EvdevCapture::Duplicate(const Node& node, int code, std::uint32_t timeMs) {
    KeyOwner& owner = m_owners[{node.unit, code}];
    const std::int32_t apart = static_cast<std::int32_t>(timeMs - owner.lastMs);
    if (owner.node && owner.node != &node && std::abs(apart) < kSameKeyMs)
        return true;
    owner = {&node, timeMs};
    return false;
}

} // namespace kx
