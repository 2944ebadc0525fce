/*
 * Runs a Discovery on a private list until its first pass is reported, then returns the claimed
 * entries. The calling thread has to serve the queue itself, because the discovery thread waits
 * there for its arrival calls to finish.
 */
#include "device/access/discover_once.h"

#include "device/access/discovery.h"

namespace kx {
namespace {

class FirstPassWaiter : public DiscoveryListener {
public:
    void OnDeviceArrived(int) override {}
    void OnDeviceRemoved(int) override {}
    void OnFirstPassDone() override { done = true; }
    bool done = false;
};

} // namespace

std::vector<std::pair<int, DeviceIdentity>> DiscoverOnce(const hid::HidSystem& system) {
    KnownDeviceList list;
    FirstPassWaiter waiter;
    CallQueue queue;
    Discovery discovery(system, list, waiter, queue);
    discovery.Start();
    // Discovery ends on its own if enumeration fails; stop waiting then too.
    while (!waiter.done && discovery.Running()) {
        queue.WaitAndRunPending(std::chrono::milliseconds(20));
    }
    // Joining the thread first means the list no longer changes while it is read below.
    discovery.Stop();
    queue.Close();
    std::vector<std::pair<int, DeviceIdentity>> claimed;
    for (int index : list.ClaimedIndexes())
        claimed.emplace_back(index, list.Entry(index));
    return claimed;
}

} // namespace kx
