// Hands the input hook's messages to whoever they are for: the macro editor
// that is recording, or the key assignment's capture box. The main window
// owns one; the recording panel and the key assignment panel start and stop
// their captures through it.
#pragma once

#include "macro/macro_recorder.h"
#include "platform/input/device_hook.h"

#include <QRect>

#include <functional>
#include <set>
#include <string_view>

namespace kx {

class HookDispatch {
public:
    struct RecordingStart {
        bool installed = false;
        // What the panel shows: the failure, or that only the program's own
        // windows are recorded; null when neither applies.
        const char* textId = nullptr;
        FixedDelayInput fixedDelay; // with a fixed delay: what the box is to show
    };

    explicit HookDispatch(CDeviceHook& hook);
    ~HookDispatch();
    HookDispatch(const HookDispatch&) = delete;
    HookDispatch& operator=(const HookDispatch&) = delete;

    // The recorder is the current device's editor; it must outlive the recording.
    RecordingStart StartRecording(MacroRecorder& recorder, RecordingTrigger trigger,
                                  std::string_view fixedDelayText = {});
    void StopRecording();
    bool Recording() const { return m_recorder != nullptr; }
    // Told after each event that changed the recorder's rows.
    void SetRowsChanged(std::function<void(MacroRecorder::Outcome)> changed) {
        m_rowsChanged = std::move(changed);
    }

    // Key capture for the key assignment box; each key pressed arrives once
    // as its row of the key table.
    bool StartKeyCapture();
    void StopKeyCapture();
    void SetKeyCaptured(std::function<void(int row)> captured) {
        m_keyCaptured = std::move(captured);
    }

    // Messages arriving while this says no (the computer suspending) are dropped.
    void SetAccepting(std::function<bool()> accepting) { m_accepting = std::move(accepting); }

    CDeviceHook& Hook() { return m_hook; }
    // A control's screen rectangle (the stop button's) in the coordinates the
    // running capture reports: the X screen's pixels for the desktop capture,
    // the toolkit's logical ones inside the program's own windows.
    ScreenRect CaptureRectOf(const QRect& global, qreal devicePixelRatio) const;

private:
    void OnKey(HookMessage message, int evdev, bool press, quint32 timeMs);
    void OnButton(HookMessage message, MouseButton button, bool press, quint32 timeMs, int x,
                  int y);

    CDeviceHook& m_hook;
    MacroRecorder* m_recorder = nullptr;
    std::set<int> m_capturedHeld;
    std::function<void(MacroRecorder::Outcome)> m_rowsChanged;
    std::function<void(int)> m_keyCaptured;
    std::function<bool()> m_accepting;
    QMetaObject::Connection m_keys, m_buttons;
};

} // namespace kx
