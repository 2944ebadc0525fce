// An application-wide event filter on the program's own windows. It captures
// the keys and buttons that reach them, where nothing wider can be captured,
// and while a capture runs it keeps keys from the program's own controls, so
// typing a macro does not also type into the window.
#pragma once

#include "platform/input/input_capture.h"

#include <QObject>

namespace kx {

class WindowInputFilter : public QObject, public InputCapture {
public:
    WindowInputFilter() = default;
    ~WindowInputFilter() override;

    // With a sink the filter captures; with none it only holds keys back.
    bool Start(Sink sink) override;
    void Stop() override;
    CaptureScope Scope() const override { return CaptureScope::OwnWindows; }
    bool Running() const { return m_running; }

    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    Sink m_sink;
    bool m_running = false;
};

} // namespace kx
