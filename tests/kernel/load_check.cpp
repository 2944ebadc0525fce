// kx-kernel-check load: on the real hidraw nodes, every claimed device runs
// command exchanges while an event reader waits on its notification
// collection; the emulator meanwhile sends events (and types on the
// keyboard). Passes when no exchange failed and every device's reader got
// exactly the events that were sent, in order.
#include "kernel_check.h"

#include "device/access/discover_once.h"
#include "device/protocol/report_transport.h"
#include "platform/hid/hidraw_backend.h"

#include <atomic>
#include <chrono>
#include <cstdio>
#include <iostream>
#include <map>
#include <thread>
#include <vector>

namespace kx::kernel_check {
namespace {

using namespace std::chrono_literals;

// One product's share of the run. The exchange thread writes the two counters and the reader
// thread alone fills the event list, which needs no lock because the main thread looks at it only
// after joining both. The atomics make the struct impossible to copy, so it is built in place
// inside the map.
struct Device {
    int index = 0; // command entry
    DeviceIdentity command;
    std::string eventPath;
    std::atomic<int> ok{0}, failed{0};
    std::vector<uint16_t> events;
};

bool Wireless(const DeviceIdentity& d) {
    return d.deviceType == kTypeKeyboardReceiver || d.deviceType == kTypeMouseReceiver;
}

void Exchanges(const hid::HidSystem& system, Device& d, int count) {
    CReportTransport t(system);
    CHidDevice& handle = Wireless(d.command) ? t.WirelessDevice() : t.WiredDevice();
    if (!handle.Open(d.command.path, true, true, true, false)) {
        // Without a handle no exchange can run, so the whole count is booked as failed and the
        // final comparison fails for this device.
        d.failed = count;
        return;
    }
    t.SetLinkType(Wireless(d.command) ? proto::kLinkWireless : proto::kLinkWired);
    t.SetOpen(true);
    // Only a receiver is asked for its link, and the first answer ends the loop. The exchanges run
    // even if no query succeeded; they then show up in the counters by their own results.
    for (int i = 0; Wireless(d.command) && i < proto::kLinkQueryAttempts; ++i)
        if (t.QueryWirelessLink())
            break;
    uint8_t info[proto::kInfoSize];
    for (int i = 0; i < count; ++i)
        (t.ReadDeviceInfo(info) == proto::kResultOk ? d.ok : d.failed)++;
}

void Events(const hid::HidSystem& system, Device& d, int expected, std::atomic<bool>& stop) {
    CHidDevice reader(system);
    if (!reader.Open(d.eventPath, true, true, true, false))
        return;
    uint8_t report[64];
    while (!stop && static_cast<int>(d.events.size()) < expected) {
        uint32_t n = 0;
        // An event counts only with report id 3 and at least three bytes. The code is
        // little-endian after the id: 03 34 12 gives 0x1234.
        if (reader.ReadReport(report, sizeof report, &n, 200) && n >= 3 && report[0] == 3)
            d.events.push_back(static_cast<uint16_t>(report[1] | report[2] << 8));
    }
}

} // namespace

// load EXCHANGES EVENTS FIRST_CODE
int RunLoad(const std::vector<std::string>& args) {
    if (args.size() != 3)
        return Usage();
    const int exchanges = std::stoi(args[0]);
    const int expected = std::stoi(args[1]);
    const auto first = static_cast<uint16_t>(std::stoul(args[2], nullptr, 16));
    hid::HidSystem system;
    system.Add(std::make_unique<hid::HidrawBackend>());

    std::map<uint16_t, Device> devices; // by product id
    for (const auto& [index, id] : DiscoverOnce(system)) {
        Device& d = devices[id.productId];
        if (id.role == kRoleCommand) {
            d.index = index;
            d.command = id;
        }
        if (id.role != kRoleCommand || id.deviceType == kTypeHeadset)
            d.eventPath = id.path; // the headset's one collection carries both
    }
    std::atomic<bool> stop{false};
    std::vector<std::thread> threads;
    for (auto& [pid, d] : devices) {
        // std::ref is needed because std::thread copies its arguments. The references stay valid
        // because map nodes do not move and nothing is inserted from here on.
        threads.emplace_back(Events, std::cref(system), std::ref(d), expected, std::ref(stop));
        threads.emplace_back(Exchanges, std::cref(system), std::ref(d), exchanges);
    }
    std::this_thread::sleep_for(300ms); // the readers are waiting
    std::cout << "ready " << devices.size() << std::endl;
    const auto deadline = std::chrono::steady_clock::now() + 60s;
    // Raises the flag after 60 seconds so that readers still short of events give up and can be
    // joined. The exchange threads do not look at it; they end by their count.
    std::thread watchdog([&] {
        while (!stop && std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(50ms);
        stop = true;
    });
    for (std::thread& t : threads)
        t.join();
    // Must come before the join: it lets the watchdog leave its loop at the next 50 ms step
    // instead of running to the deadline.
    stop = true;
    watchdog.join();

    bool pass = !devices.empty();
    for (auto& [pid, d] : devices) {
        bool inOrder = static_cast<int>(d.events.size()) == expected;
        // Codes must count up by one from the first: with first 0x10 and three events, 0x10, 0x11,
        // 0x12 passes. A wrong total has already cleared the flag, so the loop is then skipped.
        for (size_t i = 0; inOrder && i < d.events.size(); ++i)
            inOrder = d.events[i] == first + i;
        std::printf("entry %d %04x: exchanges %d ok %d failed, events %zu of %d%s\n", d.index, pid,
                    d.ok.load(), d.failed.load(), d.events.size(), expected,
                    inOrder ? " in order" : " (lost or out of order)");
        pass = pass && d.failed == 0 && d.ok == exchanges && inOrder;
    }
    return pass ? 0 : 1;
}

} // namespace kx::kernel_check
