// The discovery thread: keeps the known-device list in step with the
// collections present, and tells the listener about arrivals, removals and the
// end of the first pass on the listener's own thread (through a CallQueue).
#pragma once

#include "device/access/hid_device.h"
#include "device/access/known_device_list.h"
#include "platform/call_queue.h"

#include <atomic>
#include <chrono>
#include <set>
#include <string>
#include <thread>

namespace kx {

class DiscoveryListener {
public:
    virtual ~DiscoveryListener() = default;
    // A collection was claimed; discovery waits until this has returned.
    virtual void OnDeviceArrived(int index) = 0;
    // The claimed collection is gone; its entry is already free.
    virtual void OnDeviceRemoved(int index) = 0;
    // The first pass that enumerated has finished (sent once, without waiting).
    virtual void OnFirstPassDone() = 0;
    // A supported collection is present but may not be opened: told once per
    // node (without waiting), with why (hid::AccessHint words it).
    virtual void OnAccessDenied(const hid::AccessProblem& /*problem*/) {}
};

class Discovery {
public:
    // Listing waits for a change of the collections present (udev, the bus
    // folder); on this clock where a backend cannot tell, or to retry an open.
    static constexpr std::chrono::milliseconds kCadence{100};
    static constexpr std::chrono::milliseconds kSafetyPass{2000};

    Discovery(const hid::HidSystem& system, KnownDeviceList& list, DiscoveryListener& listener,
              CallQueue& toListener);
    ~Discovery(); // stops the thread

    void Start();
    // Stops the thread and waits for it; a hand-off under way is abandoned.
    void Stop();
    // False once the thread has ended, on its own (enumeration failed) or stopped.
    bool Running() const { return m_thread.joinable() && !m_finished; }

private:
    void Run(std::stop_token stop);
    // One pass; false when enumeration failed or the hand-off was abandoned.
    bool Pass(std::stop_token stop, bool& firstPass);
    bool Arrivals(std::stop_token stop);
    bool Removals(std::stop_token stop);
    void TellAccessProblems();

    const hid::HidSystem& m_system;
    KnownDeviceList& m_list;
    DiscoveryListener& m_listener;
    CallQueue& m_queue;
    CHidDevice m_device;
    std::atomic<bool> m_finished{false};
    bool m_retryDue = false;            // a matching collection could not be opened this pass
    std::set<std::string> m_toldDenied; // nodes whose permission problem was told
    std::jthread m_thread;
};

} // namespace kx
