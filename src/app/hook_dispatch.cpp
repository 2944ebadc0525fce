/*
 * Routes key and button messages from the input hook either to a macro recorder or to a key
 * capture callback. Starting a recording or a capture installs the hook in the matching mode, and
 * OnKey then sorts messages by their kind. The recorder pointer doubles as the recording state:
 * while it is null, macro messages are dropped.
 */
#include "app/hook_dispatch.h"

#include "macro/macro_key_table.h"

namespace kx {

HookDispatch::HookDispatch(CDeviceHook& hook) : m_hook(hook) {
    m_keys = QObject::connect(&hook, &CDeviceHook::KeyMessage,
                              [this](HookMessage m, int evdev, bool press, quint32 time) {
                                  OnKey(m, evdev, press, time);
                              });
    m_buttons = QObject::connect(&hook, &CDeviceHook::ButtonMessage,
                                 [this](HookMessage m, MouseButton b, bool press, quint32 time,
                                        int x, int y) { OnButton(m, b, press, time, x, y); });
}

// The lambdas hold this and were connected without a receiver object, so Qt would not drop them by
// itself. The hook may live on and would call into a destroyed object.
HookDispatch::~HookDispatch() {
    QObject::disconnect(m_keys);
    QObject::disconnect(m_buttons);
}

HookDispatch::RecordingStart HookDispatch::StartRecording(MacroRecorder& recorder,
                                                          RecordingTrigger trigger,
                                                          std::string_view fixedDelayText) {
    RecordingStart start;
    // The delay text is taken before the hook is tried, so the panel gets its value back even when
    // installing fails.
    if (trigger.delay == DelayMode::Fixed)
        start.fixedDelay = recorder.TakeFixedDelay(fixedDelayText);
    m_recorder = nullptr;
    start.installed = m_hook.Install(HookModeOf(trigger.placement));
    if (!start.installed) {
        // Nothing would be recorded: the panel says so instead of waiting.
        start.textId = CDeviceHook::kUnavailableTextId;
        return start;
    }
    // The recorder is started before m_recorder points to it, so OnKey and OnButton cannot feed
    // one that is not yet running.
    recorder.Start(trigger);
    m_recorder = &recorder;
    start.textId = m_hook.ScopeTextId();
    return start;
}

void HookDispatch::StopRecording() {
    if (m_recorder)
        m_recorder->Stop();
    m_recorder = nullptr;
    m_hook.Uninstall();
}

// With desktop capture and a ratio of 1.5, x = 101 becomes 151.5 and rounds to 152, and a width of
// 40 becomes 60. The scope is read from the hook, so ask while the capture is installed.
ScreenRect HookDispatch::CaptureRectOf(const QRect& global, qreal devicePixelRatio) const {
    const qreal scale = m_hook.Scope() == CaptureScope::Desktop ? devicePixelRatio : 1.0;
    const QRect r(qRound(global.x() * scale), qRound(global.y() * scale),
                  qRound(global.width() * scale), qRound(global.height() * scale));
    return {r.x(), r.y(), r.width(), r.height()};
}

bool HookDispatch::StartKeyCapture() {
    // A key whose release was missed by the last capture would otherwise still count as held, and
    // its next press would be ignored.
    m_capturedHeld.clear();
    return m_hook.Install(hookmode::kKeyCapture);
}

void HookDispatch::StopKeyCapture() {
    // The mode test leaves the hook alone when it is installed for something else, such as a macro
    // recording.
    if (m_hook.Mode() == hookmode::kKeyCapture)
        m_hook.Uninstall();
}

void HookDispatch::OnKey(HookMessage message, int evdev, bool press, quint32 timeMs) {
    if (m_accepting && !m_accepting())
        return;
    if (message == HookMessage::KeySingleKey) {
        // One key per press: its release and its auto-repeat add nothing.
        if (!press) {
            m_capturedHeld.erase(evdev);
            return;
        }
        const int row = MacroKeyRowOfEvdev(evdev);
        // The insert succeeds only for a key not yet held: press, repeat, release, press reports
        // the key twice. It comes first in the condition so that keys without a table row are
        // tracked too.
        if (m_capturedHeld.insert(evdev).second && row >= 0 && m_keyCaptured)
            m_keyCaptured(row);
        return;
    }
    // The other modes' messages have no handler.
    const bool recording =
        message == HookMessage::KeyKbMacro || message == HookMessage::KeyKbMacroPrevious ||
        message == HookMessage::KeyKbMacroLater || message == HookMessage::KeyKbMacroSingle;
    if (!m_recorder || !recording)
        return;
    const MacroRecorder::Outcome outcome = m_recorder->OnKey(evdev, press, timeMs);
    if (outcome != MacroRecorder::Outcome::Ignored && m_rowsChanged)
        m_rowsChanged(outcome);
}

void HookDispatch::OnButton(HookMessage, MouseButton button, bool press, quint32 timeMs, int x,
                            int y) {
    if (!m_recorder || (m_accepting && !m_accepting()))
        return;
    const MacroRecorder::Outcome outcome = m_recorder->OnButton(button, press, timeMs, x, y);
    if (outcome != MacroRecorder::Outcome::Ignored && m_rowsChanged)
        m_rowsChanged(outcome);
}

} // namespace kx
