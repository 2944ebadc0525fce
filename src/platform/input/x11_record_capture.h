// Desktop-wide capture on an X display (and XWayland) through the RECORD
// extension: one connection controls the recording context, the other
// carries its data, read on the UI thread when its socket turns readable.
// RECORD only observes; the input still reaches the other programs.
#pragma once

#include "platform/input/input_capture.h"

#include <memory>
#include <string>

class QSocketNotifier;
struct _XDisplay;

namespace kx {

class X11RecordCapture : public InputCapture {
public:
    // display: an X display name; empty means $DISPLAY.
    explicit X11RecordCapture(std::string display = {});
    ~X11RecordCapture() override;
    X11RecordCapture(const X11RecordCapture&) = delete;
    X11RecordCapture& operator=(const X11RecordCapture&) = delete;

    bool Start(Sink sink) override;
    void Stop() override;
    CaptureScope Scope() const override { return CaptureScope::Desktop; }

    // Reads what the data connection holds; the socket notifier calls it.
    void ProcessReplies();
    // One intercepted protocol event (32 bytes of the wire format).
    void OnWireEvent(const unsigned char* event, int length);
    void OnStartOfData() { m_started = true; }

private:
    bool WaitForStart();
    void Close();

    std::string m_display;
    _XDisplay* m_control = nullptr;
    _XDisplay* m_data = nullptr;
    unsigned long m_context = 0;
    bool m_started = false;
    std::unique_ptr<QSocketNotifier> m_notifier;
    Sink m_sink;
};

} // namespace kx
