/*
 * Runs one background thread that alternates a pass over the HID collections with a poll on an
 * eventfd and the change watches. A pass claims list entries for new collections, then frees those
 * whose path no longer probes. Arrivals and removals go to the listener with Send, which waits,
 * while access problems and the end of the first pass use Post, which does not. An abandoned Send
 * or a failed enumeration ends the loop.
 */
#include "device/access/discovery.h"
#include "platform/thread_name.h"

#include "platform/debug_out.h"

#include <algorithm>
#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

namespace kx {

Discovery::Discovery(const hid::HidSystem& system, KnownDeviceList& list,
                     DiscoveryListener& listener, CallQueue& toListener)
    : m_system(system), m_list(list), m_listener(listener), m_queue(toListener), m_device(system) {}

Discovery::~Discovery() {
    Stop();
}

void Discovery::Start() {
    // A thread that ended by itself stays joinable, so Stop must be called before Start can begin
    // another.
    if (m_thread.joinable())
        return;
    m_finished = false;
    m_thread = std::jthread([this](std::stop_token stop) {
        NameThisThread("kx discovery");
        Run(stop);
    });
}

void Discovery::Stop() {
    if (!m_thread.joinable())
        return;
    m_thread.request_stop();
    m_thread.join();
}

void Discovery::Run(std::stop_token stop) {
    // Stopping wakes the wait below at once.
    const int stopFd = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    // If stop was requested before this line, the callback runs inside the constructor, so the
    // first poll still finds the eventfd readable.
    std::stop_callback onStop(stop, [stopFd] {
        const std::uint64_t one = 1;
        (void)!write(stopFd, &one, sizeof one);
    });
    const std::vector<std::unique_ptr<hid::ChangeWatch>> watches = m_system.WatchChanges();
    const bool allWatched =
        !watches.empty() && std::all_of(watches.begin(), watches.end(),
                                        [](const auto& w) { return w && w->Fd() >= 0; });
    bool firstPass = true;
    while (!stop.stop_requested()) {
        // Cleared here because a pass over a full list skips Arrivals, and an old flag would then
        // keep the short wait.
        m_retryDue = false;
        if (!Pass(stop, firstPass))
            break;
        // Between changes nothing is listed; a collection that could not be
        // opened is tried again on the clock, and a slow pass catches whatever
        // a watch may have missed.
        const auto wait = !allWatched || m_retryDue ? kCadence : kSafetyPass;
        std::vector<pollfd> fds{{stopFd, POLLIN, 0}};
        for (const auto& w : watches)
            if (w && w->Fd() >= 0)
                fds.push_back({w->Fd(), POLLIN, 0});
        // A timeout or an interrupted poll simply leads to the next pass. Watches are drained
        // before that pass, so a change during it still wakes the next poll.
        if (poll(fds.data(), fds.size(), static_cast<int>(wait.count())) > 0)
            for (const auto& w : watches)
                if (w)
                    w->Drain();
    }
    close(stopFd);
    if (stop.stop_requested())
        DebugOut::Line("抓取设备线程设定退出");
    m_finished = true;
}

bool Discovery::Pass(std::stop_token stop, bool& firstPass) {
    // With every entry claimed, nothing can arrive, so only removals are checked and firstPass
    // stays as it is.
    if (m_list.HasFreeEntry()) {
        if (!m_device.Enumerate())
            return false;
        const bool handedOff = Arrivals(stop);
        TellAccessProblems();
        if (firstPass && handedOff) {
            firstPass = false;
            // Captures the listener and not this, since the call runs later and nobody waits for
            // it.
            m_queue.Post([listener = &m_listener] { listener->OnFirstPassDone(); });
        }
        m_device.FreePathList();
        if (!handedOff)
            return false;
    }
    return Removals(stop);
}

bool Discovery::Arrivals(std::stop_token stop) {
    while (const std::string* path = m_device.NextPath()) {
        DeviceIdentity candidate;
        candidate.vendorId = VendorIdFromPath(*path);
        candidate.productId = ProductIdFromPath(*path);
        candidate.collection = CollectionFromPath(*path);
        candidate.interfaceNo = InterfaceFromPath(*path);
        candidate.path = *path;
        // Filters on the ids in the path, so unrelated collections are never opened.
        if (!m_list.PreMatch(candidate))
            continue;
        if (!m_device.Open(*path, true, false, true, false)) {
            // Tried again soon; a permission only changes with a rule, a replug
            // or a new session, which a change event or the slow pass sees.
            if (!m_system.AccessDenied(*path))
                m_retryDue = true;
            continue;
        }
        // The opened device's own values replace those read from the path before Claim compares
        // them.
        candidate.vendorId = m_device.GetAttributes().vendorId;
        candidate.productId = m_device.GetAttributes().productId;
        candidate.usagePage = m_device.GetCaps().usagePage;
        candidate.usage = m_device.GetCaps().usage;
        m_device.Close();
        if (auto index = m_list.Claim(candidate)) {
            const int i = *index;
            if (!m_queue.Send([this, i] { m_listener.OnDeviceArrived(i); }, stop))
                return false;
        }
    }
    return true;
}

void Discovery::TellAccessProblems() {
    std::set<std::string> present;
    for (const hid::AccessProblem& problem : m_system.AccessProblems()) {
        present.insert(problem.node);
        if (!m_toldDenied.insert(problem.node).second)
            continue;
        m_queue.Post([listener = &m_listener, problem] { listener->OnAccessDenied(problem); });
    }
    // Forgetting nodes no longer reported lets a node that is denied again later be told again.
    std::erase_if(m_toldDenied, [&](const std::string& node) { return !present.count(node); });
}

bool Discovery::Removals(std::stop_token stop) {
    for (int index : m_list.ClaimedIndexes()) {
        if (m_system.Probe(m_list.Entry(index).path))
            continue;
        // Only this thread claims entries, and Send waits, so the index is not reused before the
        // listener has heard of the removal.
        m_list.Free(index);
        if (!m_queue.Send([this, index] { m_listener.OnDeviceRemoved(index); }, stop))
            return false;
    }
    return true;
}

} // namespace kx
