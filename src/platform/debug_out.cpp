/*
 * Writes diagnostic lines to a capture if one is set, otherwise to stderr and an appended file as
 * the environment chose when the sink was first used. Line and Enabled read the atomic flag first,
 * so a disabled sink costs no lock; the mutex then keeps lines from mixing and guards the capture.
 */
#include "platform/debug_out.h"

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>

namespace kx {
namespace {

struct Sink {
    std::mutex mutex;
    DebugOut::Capture capture;
    FILE* file = nullptr;
    bool toStderr = false;
    std::atomic<bool> enabled{false};

    Sink() {
        const char* flag = std::getenv("KESTRELIX_DEBUG");
        // Unset, empty and "0" leave stderr off; another value, such as "1", turns it on.
        toStderr = flag && std::strcmp(flag, "0") != 0 && *flag;
        if (const char* path = std::getenv("KESTRELIX_DEBUG_FILE"); path && *path)
            file = std::fopen(path, "a");
        enabled = toStderr || file;
    }
    ~Sink() {
        if (file)
            std::fclose(file);
    }
};

Sink& TheSink() {
    static Sink sink; // process-wide like the system debug channel it replaces
    return sink;
}

} // namespace

bool DebugOut::Enabled() {
    return TheSink().enabled.load(std::memory_order_relaxed);
}

void DebugOut::Line(std::string_view line) {
    Sink& sink = TheSink();
    if (!sink.enabled.load(std::memory_order_relaxed))
        return;
    std::lock_guard lock(sink.mutex);
    if (sink.capture) {
        // Runs with the mutex held, so a capture must not call Line or SetCapture.
        sink.capture(line);
        return;
    }
    if (sink.toStderr)
        std::fprintf(stderr, "%.*s\n", static_cast<int>(line.size()), line.data());
    if (sink.file) {
        std::fprintf(sink.file, "%.*s\n", static_cast<int>(line.size()), line.data());
        std::fflush(sink.file);
    }
}

void DebugOut::SetCapture(Capture capture) {
    Sink& sink = TheSink();
    std::lock_guard lock(sink.mutex);
    sink.capture = std::move(capture);
    sink.enabled = sink.capture || sink.toStderr || sink.file;
}

} // namespace kx
