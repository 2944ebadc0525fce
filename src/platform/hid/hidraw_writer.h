// Writes to a hidraw node from a thread of its own. hidraw ignores O_NONBLOCK
// for writes and always polls writable, so write() can sit in the USB driver
// for the driver's own time-out (5 s) whatever the caller asked for. Here the
// caller waits only until its time-out or its abort; a write the kernel still
// holds then finishes on its own, and nobody waits for it.
#pragma once

#include "platform/hid/hid_backend.h"
#include "platform/hid/hidraw_kernel.h"

#include <memory>
#include <thread>

namespace kx::hid {

class HidrawWriter {
public:
    explicit HidrawWriter(std::shared_ptr<HidrawFile> file);
    ~HidrawWriter(); // returns at once, even while the kernel holds a write
    HidrawWriter(const HidrawWriter&) = delete;
    HidrawWriter& operator=(const HidrawWriter&) = delete;

    // One report; one call at a time. A write still in the kernel from an
    // earlier call that gave up is waited for first, within this call's time.
    IoStatus Write(const uint8_t* report, size_t length, int timeoutMs, int abortFd);

private:
    struct State;
    static void Run(std::shared_ptr<State> state);
    std::shared_ptr<State> m_state;
    std::thread m_thread; // started by the first write
};

} // namespace kx::hid
