// Capture from the kernel's input nodes of this family's own keyboard and
// mouse (libevdev), where the display server shows no other program's input
// (a Wayland session). Only the event nodes of the products handed in are
// opened, and only those the user may read: an optional udev rule grants the
// seat's user that. Events are read on the UI thread as their nodes turn
// readable; reading does not take the devices from the desktop.
#pragma once

#include "platform/input/input_capture.h"

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

struct input_event;
class QSocketNotifier;

namespace kx {

struct UsbProduct {
    std::uint16_t vendorId = 0;
    std::uint16_t productId = 0;
    bool operator==(const UsbProduct&) const = default;
};

// One kernel input event as the recorder takes it: key presses and releases
// (auto-repeat dropped) and the macro's mouse buttons; nothing else.
std::optional<InputEvent> FromEvdev(const input_event& ev);

class EvdevCapture : public InputCapture {
public:
    explicit EvdevCapture(std::vector<UsbProduct> products);
    ~EvdevCapture() override;
    EvdevCapture(const EvdevCapture&) = delete;
    EvdevCapture& operator=(const EvdevCapture&) = delete;

    // False when no node of the products can be read.
    bool Start(Sink sink) override;
    void Stop() override;
    CaptureScope Scope() const override { return CaptureScope::Desktop; }

    // The event nodes of the products udev knows now ("/dev/input/eventN").
    static std::vector<std::string> NodesOf(const std::vector<UsbProduct>& products);
    std::size_t OpenNodes() const { return m_nodes.size(); }

private:
    struct Node;
    void ReadNode(Node& node);
    bool Duplicate(const Node& node, int code, std::uint32_t timeMs);

    // A key's node, per USB device: a keyboard may report each key on two of
    // its interfaces (boot and full key bitmap), and the kernel gives each
    // its own node.
    struct KeyOwner {
        const Node* node = nullptr;
        std::uint32_t lastMs = 0;
    };
    std::map<std::pair<std::string, int>, KeyOwner> m_owners;

    std::vector<UsbProduct> m_products;
    std::vector<std::unique_ptr<Node>> m_nodes;
    Sink m_sink;
    unsigned m_generation = 0; // counts stops: a sink may stop the capture
};

} // namespace kx
