/*
 * Runs Discovery over a virtual HID bus and checks which table rows are claimed, freed and
 * announced, and in what order. Discovery works on its own thread and hands each event to a
 * CallQueue; the Receiver's thread runs that queue and records the events, while the test thread
 * waits for them with WaitFor. A hand-off blocks discovery until the receiver has run it, which is
 * why the handlers can inspect the KnownDeviceList entry in the state that belongs to the event.
 * Event counts are cumulative over a test, so a device that leaves and returns is expected to
 * raise the number of arrivals from 2 to 4.
 */
#include "device/access/discovery.h"

#include "platform/hid/vhid_wire.h"
#include "support/virtual_bus_fixture.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <set>
#include <thread>

namespace kx {
namespace {

using namespace std::chrono_literals;
using emu::DeviceModel;
using Clock = std::chrono::steady_clock;

struct Event {
    enum Kind { Arrived, Removed, FirstPass } kind;
    // The table row, or -1 for the first-pass notice, which belongs to no row.
    int index;
    std::thread::id thread;
};

// The receiving side: a thread of its own that runs the queue, as the UI thread will.
class Receiver : public DiscoveryListener {
public:
    explicit Receiver(KnownDeviceList& list) : m_list(list) {
        m_thread = std::jthread([this](std::stop_token stop) {
            m_id = std::this_thread::get_id();
            while (!stop.stop_requested()) {
                // Parked is set only by this thread after it has seen m_running false. Since
                // m_running never becomes true again, the queue is not run by this thread once
                // m_parked is true.
                m_parked = !m_running;
                if (m_running)
                    queue.WaitAndRunPending(5ms);
                else
                    std::this_thread::sleep_for(5ms);
            }
        });
        // The tests compare event threads with Id(), so the constructor returns only after the
        // thread has stored its id.
        while (m_id == std::thread::id())
            std::this_thread::yield();
    }
    // The queue is closed first; then m_thread, the last member, is destroyed before the others.
    // Its destructor requests the stop and joins, so the loop ends while the queue, the mutex and
    // the flags still exist.
    ~Receiver() override { queue.Close(); }

    void OnDeviceArrived(int index) override {
        // The entry is claimed and bound to its path while the handler runs.
        EXPECT_EQ(m_list.Entry(index).inUse, 1);
        EXPECT_FALSE(m_list.Entry(index).path.empty());
        Record({Event::Arrived, index, std::this_thread::get_id()});
    }
    void OnDeviceRemoved(int index) override {
        // The entry is already free when the removal is announced, so its old path can't be read
        // here; a listener has only the index to go by.
        EXPECT_TRUE(m_list.Entry(index).IsFree());
        Record({Event::Removed, index, std::this_thread::get_id()});
    }
    void OnFirstPassDone() override { Record({Event::FirstPass, -1, std::this_thread::get_id()}); }

    // Waits until `pred` holds over the events seen so far.
    template <typename Pred> bool WaitFor(Pred pred, std::chrono::milliseconds limit = 3s) {
        std::unique_lock lock(m_mutex);
        // The predicate runs with m_mutex held, so it must work on the vector it is given. Calling
        // Events, Indexes or Count from it would lock the same mutex twice.
        return m_changed.wait_for(lock, limit, [&] { return pred(m_events); });
    }
    std::vector<Event> Events() {
        std::lock_guard lock(m_mutex);
        return m_events;
    }
    std::set<int> Indexes(Event::Kind kind) {
        std::set<int> out;
        for (const Event& e : Events())
            if (e.kind == kind)
                out.insert(e.index);
        return out;
    }
    int Count(Event::Kind kind) {
        int n = 0;
        for (const Event& e : Events())
            n += e.kind == kind;
        return n;
    }
    // Returns once the receiving thread has stopped running the queue.
    void Pause() {
        m_running = false;
        while (!m_parked)
            std::this_thread::sleep_for(1ms);
    }
    std::thread::id Id() const { return m_id; }

    CallQueue queue;

private:
    void Record(Event e) {
        std::lock_guard lock(m_mutex);
        m_events.push_back(e);
        m_changed.notify_all();
    }
    KnownDeviceList& m_list;
    std::mutex m_mutex;
    std::condition_variable m_changed;
    std::vector<Event> m_events;
    std::atomic<bool> m_running{true};
    std::atomic<bool> m_parked{false};
    std::atomic<std::thread::id> m_id{};
    std::jthread m_thread;
};

// Builds a predicate for WaitFor that asks for at least n events of a kind. It captures by value,
// so it stays valid after this function returns, and "at least" keeps it true if more events
// arrive before the waiter wakes.
auto CountOf(Event::Kind kind, size_t n) {
    return [=](const std::vector<Event>& events) {
        size_t c = 0;
        for (const Event& e : events)
            c += e.kind == kind;
        return c >= n;
    };
}

class DiscoveryTest : public test::VirtualBusFixture {
protected:
    DiscoveryTest()
        : m_receiver(m_list), m_discovery(m_system, m_list, m_receiver, m_receiver.queue) {}
    void Start() { m_discovery.Start(); }

    // Declaration order matters: discovery refers to the receiver and the list, and the receiver
    // to the list. Destruction runs the other way round, so discovery is gone before what it uses.
    KnownDeviceList m_list;
    Receiver m_receiver;
    Discovery m_discovery;
};

TEST_F(DiscoveryTest, WiredKeyboardClaimsRowsZeroAndOneAndRemovalFreesBoth) {
    emu::VirtualDevice& kb = Plug(DeviceModel::Keyboard);
    Start();
    // The first-pass notice comes after the arrivals of that pass, so both rows are recorded once
    // it is here.
    ASSERT_TRUE(m_receiver.WaitFor(CountOf(Event::FirstPass, 1)));
    EXPECT_EQ(m_receiver.Indexes(Event::Arrived), (std::set<int>{0, 1}));
    EXPECT_EQ(m_list.Entry(0).path, kb.CommandCollection()->Path());
    EXPECT_EQ(m_list.Entry(1).path, kb.NotificationCollection()->Path());
    EXPECT_EQ(m_list.Entry(0).deviceType, kTypeKeyboard);
    EXPECT_EQ(m_list.Entry(1).role, kRoleSecondary);
    for (const Event& e : m_receiver.Events())
        EXPECT_EQ(e.thread, m_receiver.Id()) << "handed to the receiver's own thread";

    kb.Unplug();
    ASSERT_TRUE(m_receiver.WaitFor(CountOf(Event::Removed, 2)));
    EXPECT_EQ(m_receiver.Indexes(Event::Removed), (std::set<int>{0, 1}));
    EXPECT_TRUE(m_list.ClaimedIndexes().empty());

    kb.Replug(); // the same device comes back and is announced again
    // Two arrivals from the first plugging plus two from the return.
    ASSERT_TRUE(m_receiver.WaitFor(CountOf(Event::Arrived, 4)));
}

TEST_F(DiscoveryTest, EveryModelLandsOnItsRowsAndTheHeadsetWithoutCollectionTag) {
    Plug(DeviceModel::Keyboard);
    Plug(DeviceModel::KeyboardReceiver);
    Plug(DeviceModel::Mouse);
    Plug(DeviceModel::MouseReceiver);
    Plug(DeviceModel::MousePad);
    emu::VirtualDevice& headset = Plug(DeviceModel::Headset);
    Start();
    // Each table row is claimed once: 11 rows, the headset taking only row 10.
    ASSERT_TRUE(m_receiver.WaitFor(CountOf(Event::Arrived, 11)));
    EXPECT_EQ(m_list.ClaimedIndexes().size(), 11u);
    for (int i = 0; i < kSupportedDeviceCount; ++i) {
        const DeviceIdentity e = m_list.Entry(i);
        EXPECT_EQ(ProductIdFromPath(e.path), SupportedDevices()[i].productId) << i;
        // The headset's path has no collection tag and parses to 0, and its row holds 0 as well.
        EXPECT_EQ(CollectionFromPath(e.path), SupportedDevices()[i].collection) << i;
    }
    EXPECT_EQ(m_list.Entry(10).path, headset.CommandCollection()->Path());
    EXPECT_EQ(m_list.Entry(10).path.find("&col"), std::string::npos);
}

// An interface with only the consumer collection has no "&col" tag, so its
// path names collection 0, which no table row has.
TEST_F(DiscoveryTest, ConsumerCollectionAloneIsNeverClaimed) {
    auto desc = emu::CollectionsOf(DeviceModel::Keyboard, "lonely")[3];
    desc.collection = -1;
    // Published directly rather than through Plug, so that this one collection exists without its
    // siblings.
    ASSERT_TRUE(m_bus.Publish(desc, nullptr));
    Start();
    ASSERT_TRUE(m_receiver.WaitFor(CountOf(Event::FirstPass, 1)));
    std::this_thread::sleep_for(250ms); // a few more passes
    EXPECT_EQ(m_receiver.Count(Event::Arrived), 0);
    EXPECT_TRUE(m_list.ClaimedIndexes().empty());
}

// A collection whose path names a supported slot but whose descriptor
// declares another usage is not claimed: claim needs the table's usage.
TEST_F(DiscoveryTest, CollectionWithForeignUsageIsNotClaimed) {
    auto desc = emu::CollectionsOf(DeviceModel::Keyboard, "odd")[4];
    desc.reportDescriptor = emu::CollectionsOf(DeviceModel::Keyboard, "odd")[1].reportDescriptor;
    ASSERT_TRUE(m_bus.Publish(desc, nullptr));
    Start();
    ASSERT_TRUE(m_receiver.WaitFor(CountOf(Event::FirstPass, 1)));
    EXPECT_EQ(m_receiver.Count(Event::Arrived), 0);
}

TEST_F(DiscoveryTest, SecondIdenticalKeyboardIsIgnoredUntilTheFirstLeaves) {
    emu::VirtualDevice& first = Plug(DeviceModel::Keyboard);
    Start();
    ASSERT_TRUE(m_receiver.WaitFor(CountOf(Event::Arrived, 2)));
    emu::VirtualDevice& second = Plug(DeviceModel::Keyboard);
    // Long enough for further passes, in which the second keyboard is present but finds its rows
    // taken.
    std::this_thread::sleep_for(300ms);
    EXPECT_EQ(m_receiver.Count(Event::Arrived), 2);
    EXPECT_EQ(m_list.Entry(0).path, first.CommandCollection()->Path());

    first.Unplug();
    // Nothing new is plugged in here. The freed rows alone let the second keyboard in, giving two
    // more arrivals.
    ASSERT_TRUE(m_receiver.WaitFor(CountOf(Event::Arrived, 4)));
    EXPECT_EQ(m_list.Entry(0).path, second.CommandCollection()->Path());
}

// Counts enumerations, passing everything else to the real virtual-bus backend.
class CountingBackend : public hid::VirtualBusBackend {
public:
    using VirtualBusBackend::VirtualBusBackend;
    bool Enumerate(std::vector<std::string>& paths) override {
        ++enumerations;
        return VirtualBusBackend::Enumerate(paths);
    }
    // Atomic because discovery's thread increments it while the test thread reads it.
    std::atomic<int> enumerations{0};
};

TEST_F(DiscoveryTest, WithEveryEntryClaimedNoEnumerationYetRemovalIsSeenQuickly) {
    hid::HidSystem counted;
    auto backend = std::make_unique<CountingBackend>(m_dir.Path());
    // The pointer is taken before the move. The backend then belongs to the HidSystem, which is
    // declared before discovery and so outlives it.
    CountingBackend* counter = backend.get();
    counted.Add(std::move(backend));
    KnownDeviceList list;
    Receiver receiver(list);
    // A separate discovery with its own list and receiver; the fixture's own one is never started
    // here.
    Discovery discovery(counted, list, receiver, receiver.queue);
    for (DeviceModel m : {DeviceModel::Keyboard, DeviceModel::KeyboardReceiver, DeviceModel::Mouse,
                          DeviceModel::MouseReceiver, DeviceModel::MousePad})
        Plug(m);
    emu::VirtualDevice& headset = Plug(DeviceModel::Headset);
    discovery.Start();
    ASSERT_TRUE(receiver.WaitFor(CountOf(Event::Arrived, 11)));
    EXPECT_FALSE(list.HasFreeEntry());
    // Lets a pass that was already under way when the last row was claimed come to its end, so it
    // can't raise the count after it is read.
    std::this_thread::sleep_for(150ms);
    const int before = counter->enumerations;
    std::this_thread::sleep_for(300ms);
    EXPECT_EQ(counter->enumerations, before) << "no enumeration while nothing is free";

    const auto unplugged = Clock::now();
    headset.Unplug();
    ASSERT_TRUE(receiver.WaitFor(CountOf(Event::Removed, 1)));
    EXPECT_LT(Clock::now() - unplugged, 1000ms) << "the probe runs every cadence";
    // Removal is noticed although nothing is enumerated, so it has to come from probing the
    // claimed entries.
    EXPECT_EQ(receiver.Indexes(Event::Removed), (std::set<int>{10}));
    discovery.Stop();
}

TEST_F(DiscoveryTest, FirstPassNoticeComesExactlyOnceAfterTheFirstArrivals) {
    Plug(DeviceModel::Mouse);
    Start();
    ASSERT_TRUE(m_receiver.WaitFor(CountOf(Event::FirstPass, 1)));
    // Several passes go by, any of which would send a second notice if it weren't limited to the
    // first.
    std::this_thread::sleep_for(350ms);
    Plug(DeviceModel::MousePad);
    ASSERT_TRUE(m_receiver.WaitFor(CountOf(Event::Arrived, 4)));
    EXPECT_EQ(m_receiver.Count(Event::FirstPass), 1);
    const auto events = m_receiver.Events();
    // The mouse was present before the start, so its two arrivals precede the notice.
    EXPECT_EQ(events[0].kind, Event::Arrived);
    EXPECT_EQ(events[1].kind, Event::Arrived);
    EXPECT_EQ(events[2].kind, Event::FirstPass);
}

TEST_F(DiscoveryTest, StopDoesNotDeadlockWhileTheReceiverNoLongerRunsTheQueue) {
    // Pausing before Start guarantees that no hand-off is picked up by the receiver's thread.
    m_receiver.Pause();
    Plug(DeviceModel::Keyboard);
    Start();
    std::this_thread::sleep_for(200ms); // discovery is now waiting in its hand-off
    const auto asked = Clock::now();
    m_discovery.Stop();
    EXPECT_LT(Clock::now() - asked, 1000ms);
    EXPECT_FALSE(m_discovery.Running());
    // Runs whatever is still queued, on the test thread. An arrival left in the queue would be
    // recorded now and show up in the count.
    m_receiver.queue.RunPending();
    EXPECT_EQ(m_receiver.Count(Event::Arrived), 0) << "an abandoned hand-off never runs later";
}

} // namespace
} // namespace kx
