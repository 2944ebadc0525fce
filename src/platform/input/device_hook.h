// The input hook: while a macro is recorded or a key is captured for a key
// assignment, every key and mouse button change is reported as the message
// of the hook's mode. It captures desktop-wide where the display allows and
// otherwise inside the program's own windows; either way the program's own
// controls do not see the keys meanwhile.
#pragma once

#include "platform/input/evdev_capture.h"
#include "platform/input/input_capture.h"
#include "platform/input/window_input_filter.h"

#include <QObject>

#include <memory>
#include <string>

namespace kx {

// The hook's messages, one per mode (keys) and per recording mode (buttons).
enum class HookMessage {
    None,
    KeySingleKey,       // mode 1: capture one key for a key assignment
    KeyHitKey,          // mode 2
    KeyKbMacro,         // mode 4: record, append
    KeyKbMacroPrevious, // mode 8: record before the selected row
    KeyKbMacroLater,    // mode 16: record after the selected row
    KeyKbMacroSingle,   // mode 32: replace the selected row
    MouSingleKey,       // mode 256
    MouHitKey,          // mode 512
    MouKbMacro,         // mode 1024
    KeyMsMacro,         // buttons, mode 4
    KeyMsMacroPrevious, // buttons, mode 8
    KeyMsMacroLater,    // buttons, mode 16
    KeyMsMacroSingle,   // buttons, mode 32
};
HookMessage KeyMessageOfMode(int mode);
HookMessage ButtonMessageOfMode(int mode);

namespace hookmode {
inline constexpr int kKeyCapture = 1;
inline constexpr int kAppend = 4;
inline constexpr int kBefore = 8;
inline constexpr int kAfter = 16;
inline constexpr int kReplace = 32;
} // namespace hookmode

class CDeviceHook : public QObject {
    Q_OBJECT
public:
    // Shown when no capture could start, and beside a recording that only
    // sees the program's own windows.
    static constexpr const char* kUnavailableTextId = "macro_record_unavailable_text";
    static constexpr const char* kWindowOnlyTextId = "macro_record_window_only_text";

    explicit CDeviceHook(QObject* parent = nullptr);
    ~CDeviceHook() override;

    // The X display to capture on (tests); empty means $DISPLAY.
    void SetDisplay(std::string display) { m_display = std::move(display); }
    // Where false, only the program's own windows are watched.
    void SetDesktopCapture(bool allowed) { m_desktopAllowed = allowed; }
    // The family's products, whose input nodes are read where the display
    // server shows no other program's input.
    void SetOwnProducts(std::vector<UsbProduct> products) { m_products = std::move(products); }

    // Replaces a running capture. False, with nothing running, where no
    // capture can start at all.
    bool Install(int mode);
    void Uninstall();
    bool Installed() const { return m_capture != nullptr; }
    int Mode() const { return m_mode; }
    CaptureScope Scope() const;
    // The text id the recording panel shows beside a recording, or null.
    const char* ScopeTextId() const;

signals:
    void KeyMessage(kx::HookMessage message, int evdev, bool press, quint32 timeMs);
    void ButtonMessage(kx::HookMessage message, kx::MouseButton button, bool press, quint32 timeMs,
                       int x, int y);

private:
    std::unique_ptr<InputCapture> OpenCapture();
    void Deliver(const InputEvent& event);

    std::string m_display;
    bool m_desktopAllowed = true;
    std::vector<UsbProduct> m_products;
    int m_mode = 0;
    std::unique_ptr<InputCapture> m_capture;
    // Holds keys back from the program's controls while desktop capture runs.
    WindowInputFilter m_guard;
};

} // namespace kx
