#include "platform/input/device_hook.h"

#include "platform/debug_out.h"
#include "platform/input/x11_record_capture.h"

#include <QGuiApplication>

#include <cstdlib>
#include <string_view>

namespace kx {
namespace {

struct ModeMessages {
    int mode;
    HookMessage key;
    HookMessage button; // what the mouse side reports in this mode
};

constexpr ModeMessages kModes[] = {
    {1, HookMessage::KeySingleKey, HookMessage::None},
    {2, HookMessage::KeyHitKey, HookMessage::None},
    {4, HookMessage::KeyKbMacro, HookMessage::KeyMsMacro},
    {8, HookMessage::KeyKbMacroPrevious, HookMessage::KeyMsMacroPrevious},
    {16, HookMessage::KeyKbMacroLater, HookMessage::KeyMsMacroLater},
    {32, HookMessage::KeyKbMacroSingle, HookMessage::KeyMsMacroSingle},
    {256, HookMessage::MouSingleKey, HookMessage::None},
    {512, HookMessage::MouHitKey, HookMessage::None},
    {1024, HookMessage::MouKbMacro, HookMessage::None},
};

// Modes are compared for equality and not as bit flags: 4 and 8 each have a row, but 12 matches
// none and yields null.
const ModeMessages* ModeRow(int mode) {
    for (const ModeMessages& m : kModes)
        if (m.mode == mode)
            return &m;
    return nullptr;
}

// A Wayland client's own windows are invisible to XWayland's RECORD, and so
// are the other Wayland programs; an X client of a Wayland session sees only
// the other X clients. (A display given by name is an X server to record.)
bool RecordBlind(const std::string& display) {
    if (QGuiApplication::platformName().startsWith(QLatin1String("wayland")))
        return true;
    const char* session = std::getenv("XDG_SESSION_TYPE");
    return display.empty() && session && std::string_view(session) == "wayland";
}

} // namespace

HookMessage KeyMessageOfMode(int mode) {
    const ModeMessages* m = ModeRow(mode);
    return m ? m->key : HookMessage::None;
}

HookMessage ButtonMessageOfMode(int mode) {
    const ModeMessages* m = ModeRow(mode);
    return m ? m->button : HookMessage::None;
}

CDeviceHook::CDeviceHook(QObject* parent) : QObject(parent) {}

// The capture's sink holds this, so the capture has to stop before the members go.
CDeviceHook::~CDeviceHook() {
    Uninstall();
}

std::unique_ptr<InputCapture> CDeviceHook::OpenCapture() {
    auto sink = [this](const InputEvent& e) { Deliver(e); };
    if (m_desktopAllowed && !RecordBlind(m_display)) {
        auto record = std::make_unique<X11RecordCapture>(m_display);
        if (record->Start(sink))
            return record;
        DebugOut::Line("input hook: no RECORD extension");
    }
    if (m_desktopAllowed && !m_products.empty()) {
        auto devices = std::make_unique<EvdevCapture>(m_products);
        if (devices->Start(sink)) {
            DebugOut::Line("input hook: reading the family's own input devices");
            return devices;
        }
    }
    DebugOut::Line("input hook: capturing inside the window only");
    auto window = std::make_unique<WindowInputFilter>();
    if (window->Start(sink))
        return window;
    return nullptr;
}

bool CDeviceHook::Install(int mode) {
    Uninstall();
    m_capture = OpenCapture();
    if (!m_capture) {
        DebugOut::Line("input hook: no capture available");
        return false;
    }
    // Uninstall left the mode at 0, which has no row, so events delivered while the capture was
    // still starting emit nothing.
    m_mode = mode;
    // RECORD only observes, so the guard must hold keys back from the controls. A window capture
    // already does that itself.
    if (m_capture->Scope() == CaptureScope::Desktop)
        m_guard.Start({});
    return true;
}

void CDeviceHook::Uninstall() {
    m_guard.Stop();
    if (m_capture)
        m_capture->Stop();
    m_capture.reset();
    m_mode = 0;
}

CaptureScope CDeviceHook::Scope() const {
    // With nothing installed this reports Desktop, so ScopeTextId gives null then.
    return m_capture ? m_capture->Scope() : CaptureScope::Desktop;
}

const char* CDeviceHook::ScopeTextId() const {
    return Scope() == CaptureScope::OwnWindows ? kWindowOnlyTextId : nullptr;
}

void CDeviceHook::Deliver(const InputEvent& e) {
    if (e.kind == InputEvent::Kind::Key) {
        const HookMessage message = KeyMessageOfMode(m_mode);
        if (message != HookMessage::None)
            emit KeyMessage(message, e.evdev, e.press, e.timeMs);
        return;
    }
    // Modes without a button message, such as 1 or 256, drop button events here.
    const HookMessage message = ButtonMessageOfMode(m_mode);
    if (message != HookMessage::None)
        emit ButtonMessage(message, e.button, e.press, e.timeMs, e.x, e.y);
}

} // namespace kx
