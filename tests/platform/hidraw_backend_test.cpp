// The hidraw backend against a model of the kernel's hidraw side.
#include "support/hidraw_kernel_model.h"

#include "app/list_devices_command.h"
#include "descriptors.h"
#include "device/access/discovery.h"
#include "device/access/hid_device.h"
#include "platform/debug_out.h"
#include "platform/hid/hidraw_backend.h"

#include <gtest/gtest.h>

#include <future>
#include <sstream>
#include <thread>

namespace kx::hid {
namespace {

using namespace std::chrono_literals;
using emu::DeviceModel;
using Clock = std::chrono::steady_clock;
namespace desc = emu::descriptors;

// The tests drive HidSystem and CHidDevice over a HidrawBackend whose kernel side is a model, so
// plugging, denial, stalled writes and overflow happen on demand. A node is plugged into the
// model, PathOf enumerates and picks the path of one collection, and CHidDevice opens that path.
// Reports given to the model's Input come back through ReadReport, and a written command comes
// back as its own echo through the firmware callback. The fixture and the backend share one model,
// so a test can change the node's state while a device is open.
constexpr const char* kNode = "/dev/hidraw3";
constexpr const char* kRuleCopy = "/opt/kx/data/udev/60-kestrelix.rules";
// A finite wait for calls that should succeed: a lost report then fails the test, where kInfinite
// would hang it.
constexpr uint32_t kShortTimeout = 300;

// Byte 0 is the report id and byte 1 the command code; the rest stays zero. The full 64 bytes
// matter because the tests compare the whole echo with the request.
std::vector<uint8_t> Command(uint8_t code) {
    std::vector<uint8_t> report(64, 0);
    report[0] = desc::kCommandReportId;
    report[1] = code;
    return report;
}

// The usage goes low byte first, so 0x00E9 becomes the bytes E9 00 after the report id, three
// bytes in total.
std::vector<uint8_t> Consumer(uint16_t usage) {
    return {desc::kEventReportId, static_cast<uint8_t>(usage), static_cast<uint8_t>(usage >> 8)};
}

class HidrawBackendTest : public ::testing::Test {
protected:
    void SetUp() override {
        // No rule installed, a copy of it at hand (the causes have their own test).
        auto backend = std::make_unique<HidrawBackend>(kernel, [](const HidrawNodeInfo&) {
            return AccessFacts{"", kRuleCopy};
        });
        m_backend = backend.get();
        system.Add(std::move(backend));
        // The command collection answers every command with its echo.
        kernel->SetFirmware([k = kernel.get()](const std::string& node, const auto& written) {
            if (!written.empty() && written[0] == desc::kCommandReportId)
                k->Input(node, written);
        });
    }
    void TearDown() override {
        // The capture is not tied to the fixture, so it is cleared here to keep a test's lambda
        // from being called in later tests.
        DebugOut::SetCapture(nullptr);
        kernel->StallWrites(false); // lets go of writes still held
    }

    // The path of one collection of the node (col 0: the untagged one).
    std::string PathOf(const std::string& node, int col) {
        std::vector<std::string> paths;
        EXPECT_TRUE(system.Enumerate(paths));
        char tag[16];
        std::snprintf(tag, sizeof tag, "&col%02x#", col);
        for (const std::string& p : paths)
            if (p.rfind(node + "#", 0) == 0 && (col == 0 || p.find(tag) != std::string::npos))
                return p;
        ADD_FAILURE() << "no collection " << col << " on " << node;
        return {};
    }
    // The counter sets one plugging apart from another on the same node and interface. The test of
    // reused node numbers depends on it.
    void PlugKeyboard(const std::string& node = kNode, int interfaceNo = 1, int counter = 7) {
        kernel->Plug(node, test::InterfaceNode(DeviceModel::Keyboard, interfaceNo, counter));
    }

    // Declared before the system, so the fixture's reference to the model is released after the
    // system and its backend are destroyed.
    std::shared_ptr<test::HidrawKernelModel> kernel = std::make_shared<test::HidrawKernelModel>();
    HidSystem system;
    HidrawBackend* m_backend = nullptr;
};

TEST_F(HidrawBackendTest, ReplyFindsRoomAfterTheQueueFilledWithOtherCollectionsReports) {
    PlugKeyboard();
    CHidDevice command(system);
    ASSERT_TRUE(command.Open(PathOf(kNode, 4), true, true, true, false));
    for (int i = 0; i < 100; ++i) // media keys while nobody reads the command collection
        kernel->Input(kNode, Consumer(0xE9));
    // Without this check the test could pass on a queue that still had room, which is not the case
    // it is about.
    ASSERT_GT(kernel->Dropped(), 0) << "the ring must have overflowed";

    const std::vector<uint8_t> request = Command(0x8F);
    // The echo goes into the node's queue, which is full at this point. Unless the write makes
    // room first, the echo is dropped and the read below runs into its time-out.
    ASSERT_TRUE(command.WriteReport(request.data(), 64, nullptr, kShortTimeout));
    std::vector<uint8_t> reply(64, 0);
    uint32_t received = 0;
    ASSERT_TRUE(command.ReadReport(reply.data(), 64, &received, kShortTimeout));
    EXPECT_EQ(received, 64u);
    // The first read already gives the echo: the 0xE9 reports belong to the events collection and
    // must not come out of the command collection.
    EXPECT_EQ(reply, request);
}

TEST_F(HidrawBackendTest, OwnReportsQueuedBeforeAWriteAreStillReadInOrder) {
    // The headset has one collection for events and commands: its events are its own.
    kernel->Plug("/dev/hidraw5", test::InterfaceNode(DeviceModel::Headset, 3, 9));
    CHidDevice headset(system);
    ASSERT_TRUE(headset.Open(PathOf("/dev/hidraw5", 0), true, true, true, false));
    kernel->Input("/dev/hidraw5", Consumer(0x00E9));
    kernel->Input("/dev/hidraw5", Consumer(0x00EA));
    const std::vector<uint8_t> request = Command(0x11);
    ASSERT_TRUE(headset.WriteReport(request.data(), 64, nullptr, kShortTimeout));

    // Making room for a reply must not cost this collection its own reports: the two events queued
    // before the write come first, then the echo.
    const std::vector<std::vector<uint8_t>> expected = {Consumer(0xE9), Consumer(0xEA), request};
    for (const auto& want : expected) {
        std::vector<uint8_t> got(64, 0);
        uint32_t n = 0;
        ASSERT_TRUE(headset.ReadReport(got.data(), 64, &n, kShortTimeout));
        // Events are three bytes and the echo 64. Cutting the buffer to the received length makes
        // the comparison cover the length as well as the content.
        got.resize(n);
        EXPECT_EQ(got, want);
    }
}

TEST_F(HidrawBackendTest, PermissionFailureIsToldOnceWithTheRuleToInstall) {
    PlugKeyboard();
    kernel->Deny(kNode, true);
    std::vector<std::string> lines;
    // Set before the first listing, so the count further down covers both the listing and the
    // later open attempt.
    DebugOut::SetCapture([&](std::string_view l) { lines.emplace_back(l); });

    std::ostringstream out, err;
    EXPECT_EQ(RunListDevices(system, out, err), 1);
    EXPECT_EQ(out.str(), "") << "nothing could be opened";
    const std::string told = err.str();
    for (const char* part : {kNode, "320f:5055", kRuleCopy, "/etc/udev/rules.d/",
                             "udevadm control --reload", "replug"})
        EXPECT_NE(told.find(part), std::string::npos) << part << " in: " << told;
    EXPECT_EQ(std::count(told.begin(), told.end(), '\n'), 1) << "one line per node";

    // A second attempt on the same denied node, through another route than the listing. It must
    // fail again without adding another line to the debug output.
    CHidDevice again(system);
    EXPECT_FALSE(again.Open(PathOf(kNode, 4), true, true, true, false));
    // Only lines that name the rule copy are counted, so unrelated debug output does not disturb
    // the result.
    const auto logged = std::count_if(lines.begin(), lines.end(), [](const std::string& l) {
        return l.find(kRuleCopy) != std::string::npos;
    });
    EXPECT_EQ(logged, 1) << "the debug output tells it once";

    kernel->Deny(kNode, false); // the rule installed and the device replugged
    // The same object is tried again after the denial is lifted: an earlier refusal must not
    // stick, and the problem must leave the list of access problems too.
    EXPECT_TRUE(again.Open(PathOf(kNode, 4), true, true, true, false));
    EXPECT_TRUE(system.AccessProblems().empty());
    std::ostringstream out2, err2;
    EXPECT_EQ(RunListDevices(system, out2, err2), 0);
    EXPECT_EQ(err2.str(), "");
}

// Turns each reported problem into its hint text on arrival, so the test can look for the node's
// name in it. There is no lock: the test pumps the CallQueue on its own thread and looks at these
// fields between the pumps.
class HintRecorder : public DiscoveryListener {
public:
    void OnDeviceArrived(int) override {}
    void OnDeviceRemoved(int) override {}
    void OnFirstPassDone() override { firstPass = true; }
    void OnAccessDenied(const AccessProblem& problem) override {
        hints.push_back(AccessHint(problem));
    }
    bool firstPass = false;
    std::vector<std::string> hints;
};

TEST_F(HidrawBackendTest, DiscoveryTellsItsListenerOncePerDeniedNode) {
    PlugKeyboard();
    kernel->Deny(kNode, true);
    KnownDeviceList list;
    HintRecorder recorder;
    CallQueue queue;
    Discovery discovery(system, list, recorder, queue);
    discovery.Start();
    // Both loops count from this one deadline: the first pass has until 3 s, the second denial
    // until 6 s after this point. A missing callback ends in a failed assertion, not in an endless
    // loop.
    const auto end = Clock::now() + 3s;
    while (!recorder.firstPass && Clock::now() < end)
        queue.WaitAndRunPending(20ms);
    // A second device added makes another pass; the first node is not told again.
    kernel->Plug("/dev/hidraw4", test::InterfaceNode(DeviceModel::Mouse, 1, 8));
    kernel->Deny("/dev/hidraw4", true);
    while (recorder.hints.size() < 2 && Clock::now() < end + 3s)
        queue.WaitAndRunPending(20ms);
    // Stopped before the assertions, because a failing ASSERT leaves the function at once. The
    // hints are then final, so a size of exactly two also shows that the first node was not
    // reported again.
    discovery.Stop();
    queue.Close();
    ASSERT_TRUE(recorder.firstPass);
    ASSERT_EQ(recorder.hints.size(), 2u);
    EXPECT_NE(recorder.hints[0].find(kNode), std::string::npos);
    EXPECT_NE(recorder.hints[1].find("/dev/hidraw4"), std::string::npos);
    // A node that could not be opened must not take up a device index.
    EXPECT_TRUE(list.ClaimedIndexes().empty());
}

TEST_F(HidrawBackendTest, StalledWriteIsReleasedByItsTimeOutAndByClose) {
    PlugKeyboard();
    CHidDevice command(system);
    ASSERT_TRUE(command.Open(PathOf(kNode, 4), true, true, true, false));
    kernel->StallWrites(true); // the driver holds it for its 5 s
    const std::vector<uint8_t> request = Command(0x8F);

    auto start = Clock::now();
    // The wait given is 100 against the driver's 5 s, so a return within 2 s can only come from
    // the caller's own time-out.
    EXPECT_FALSE(command.WriteReport(request.data(), 64, nullptr, 100));
    EXPECT_LT(Clock::now() - start, 2s) << "the caller's time-out, not the driver's";

    auto blocked = std::async(std::launch::async, [&] {
        return command.WriteReport(request.data(), 64, nullptr, CHidDevice::kInfinite);
    });
    // Shows that the write is really waiting before Close is called; without this, Close might
    // come first and the release of a blocked write would go untested.
    EXPECT_EQ(blocked.wait_for(100ms), std::future_status::timeout);
    start = Clock::now();
    command.Close();
    EXPECT_LT(Clock::now() - start, 2s) << "Close does not wait for the driver";
    // Checked before get(), which would itself wait for a write that was never released.
    ASSERT_EQ(blocked.wait_for(2s), std::future_status::ready);
    EXPECT_FALSE(blocked.get());
    EXPECT_TRUE(kernel->Written().empty()) << "nothing went out while stalled";
}

TEST_F(HidrawBackendTest, CloseReleasesEveryReadEvenOneStartingWhileItCloses) {
    PlugKeyboard();
    const std::string path = PathOf(kNode, 3);
    CHidDevice events(system);
    // The case in question is a read that begins just as Close runs. One round may miss that
    // moment, so the open, read and close cycle is repeated with three readers at a time.
    for (int round = 0; round < 40; ++round) {
        ASSERT_TRUE(events.Open(path, true, true, true, false));
        std::atomic<bool> stop{false};
        std::atomic<int> ended{0};
        std::vector<std::thread> readers;
        for (int t = 0; t < 3; ++t) // readers that call again at once, as a busy event loop does
            readers.emplace_back([&] {
                uint8_t report[64];
                while (!stop)
                    events.ReadReport(report, sizeof report, nullptr, CHidDevice::kInfinite);
                ++ended;
            });
        std::this_thread::sleep_for(1ms);
        events.Close();
        // Set after Close on purpose: until then the readers keep calling ReadReport, so some
        // calls start during or after the close and have to return as well.
        stop = true;
        const auto end = Clock::now() + 2s;
        while (ended < 3 && Clock::now() < end)
            std::this_thread::sleep_for(1ms);
        // Noted before the next loop, which frees stuck readers and would otherwise hide that they
        // had been stuck.
        const bool hung = ended < 3;
        while (ended < 3) { // a read left waiting: free it so the test can end
            kernel->Input(kNode, Consumer(0xE9));
            std::this_thread::sleep_for(10ms);
        }
        // The threads must be joined before the assertion below: it returns on failure, and
        // destroying a joinable std::thread ends the program.
        for (auto& r : readers)
            r.join();
        ASSERT_FALSE(hung) << "a read outlived Close in round " << round;
    }
}

TEST_F(HidrawBackendTest, ANodeNumberGivenToAnotherDeviceNoLongerPassesForTheOldOne) {
    PlugKeyboard(kNode, 1, 7);
    const std::string path = PathOf(kNode, 4);
    // Shows that the path is good while its device is present, so the refusals that follow come
    // from the change of device.
    EXPECT_TRUE(system.Probe(path));
    struct Case {
        const char* what;
        int interfaceNo;
        int counter;
    };
    const Case cases[] = {
        {"the same keyboard's other interface", 0, 8},
        {"the same interface of a keyboard plugged in again", 1, 9},
    };
    // The node name is the same throughout. In the second case the product and interface are
    // unchanged too and just the counter differs, 9 against 7, so the path has to be matched on
    // more than the node name and USB ids.
    for (const Case& c : cases) {
        kernel->Unplug(kNode);
        PlugKeyboard(kNode, c.interfaceNo, c.counter);
        EXPECT_FALSE(system.Probe(path)) << c.what;
        EXPECT_EQ(system.Open(path, {}), nullptr) << c.what;
    }
    // The device now on the node can be opened by a freshly enumerated path, so the old path was
    // refused for being stale and not because the node was unusable.
    EXPECT_NE(system.Open(PathOf(kNode, 4), {}), nullptr) << "its own path opens";
}

TEST_F(HidrawBackendTest, ReadsStopAtTheFirstErrorOnceTheDeviceIsGone) {
    PlugKeyboard();
    CHidDevice events(system);
    ASSERT_TRUE(events.Open(PathOf(kNode, 3), true, true, true, false));
    kernel->Input(kNode, Consumer(0xE9));
    uint8_t report[64];
    uint32_t n = 0;
    // One successful read first, so that DeviceGone is shown to be false on a working device and
    // to change with the unplug.
    ASSERT_TRUE(events.ReadReport(report, sizeof report, &n, kShortTimeout));
    EXPECT_FALSE(events.DeviceGone());

    // The lambda writes to the test's own report and n, so neither may be touched here until get()
    // has returned.
    auto waiting = std::async(std::launch::async, [&] {
        return events.ReadReport(report, sizeof report, &n, CHidDevice::kInfinite);
    });
    // Gives the read time to start waiting, so that the unplug has a wait to end.
    std::this_thread::sleep_for(20ms);
    kernel->Unplug(kNode);
    ASSERT_EQ(waiting.wait_for(2s), std::future_status::ready) << "the unplug ends the wait";
    EXPECT_FALSE(waiting.get());
    EXPECT_TRUE(events.DeviceGone());
    const std::vector<uint8_t> request = Command(1);
    EXPECT_FALSE(events.WriteReport(request.data(), 64, nullptr, kShortTimeout));
}

// Every supported product, with the descriptors its interfaces return: the
// collection numbering the program relies on (col03 events, col04 commands).
TEST_F(HidrawBackendTest, InterfaceDescriptorsOfEachProductGiveTheExpectedCollections) {
    for (const emu::ModelInfo& m : emu::Models()) {
        SCOPED_TRACE(m.name);
        for (const int mi : {0, 1, 3}) {
            const hid::HidrawNodeInfo info = test::InterfaceNode(m.model, mi, 1);
            // An empty descriptor means that the model has no such interface, so there is nothing
            // to compare.
            if (info.descriptor.empty())
                continue;
            std::vector<std::string> expected;
            for (const emu::CollectionDesc& c : emu::CollectionsOf(m.model, "0")) {
                if (c.interfaceNo != mi)
                    continue;
                char tail[16] = "";
                // A negative collection number leaves the tail empty. For vendor 320f, product
                // 5055, interface 1 and collection 4 the path begins
                // "/dev/hidraw3#vid_320f&pid_5055&mi_01&col04#" and ends with the HID name;
                // without a tail, "#" follows the interface directly.
                if (c.collection >= 0)
                    std::snprintf(tail, sizeof tail, "&col%02x", c.collection);
                char base[64];
                std::snprintf(base, sizeof base, "%s#vid_%04x&pid_%04x&mi_%02x%s#%s", kNode,
                              m.vendorId, m.productId, mi, tail, info.hidName.c_str());
                expected.emplace_back(base);
            }
            // Comparing whole vectors checks the order and the number of paths as well as their
            // text.
            EXPECT_EQ(HidrawCollectionPaths(kNode, info), expected) << "mi " << mi;
        }
        // The headset is plugged in by its interface 3, the other models by interface 1. The table
        // below follows the same split: one untagged collection for the headset, col03 and col04
        // for the rest.
        kernel->Plug(kNode,
                     test::InterfaceNode(m.model, m.model == DeviceModel::Headset ? 3 : 1, 2));
        struct Expect {
            int col;
            uint16_t page, usage;
        };
        const std::vector<Expect> wanted =
            m.model == DeviceModel::Headset
                ? std::vector<Expect>{{0, 0x0C, 0x01}}
                : std::vector<Expect>{{3, 0x0C, 0x01}, {4, desc::kVendorPage, desc::kVendorUsage}};
        for (const Expect& e : wanted) {
            // Local to the loop body, so each device is closed before the node is unplugged and
            // used again for the next model.
            CHidDevice d(system);
            ASSERT_TRUE(d.Open(PathOf(kNode, e.col), true, true, true, false)) << e.col;
            EXPECT_EQ(d.GetCaps().usagePage, e.page) << "col " << e.col;
            EXPECT_EQ(d.GetCaps().usage, e.usage) << "col " << e.col;
            EXPECT_EQ(d.GetMI(), m.model == DeviceModel::Headset ? 3u : 1u);
        }
        kernel->Unplug(kNode);
    }
}

TEST_F(HidrawBackendTest, DescriptorsTheKernelTakesAreCountedAndRefusedOnesAreLogged) {
    // A data item before the first report id (report 0 to the kernel), then the commands.
    std::vector<uint8_t> early = {0x06, 0x00, 0xFF, 0x09, 0x01, 0xA1, 0x01, 0x15, 0x00, 0x26,
                                  0xFF, 0x00, 0x75, 0x08, 0x95, 0x01, 0x81, 0x02, 0xC0};
    const std::vector<uint8_t> commands = desc::VendorCommands(desc::kCommandReportId);
    // The command collection comes second in the joined descriptor, so it has to be opened as
    // col02 below. If the leading collection were not counted, the commands would have a different
    // number.
    early.insert(early.end(), commands.begin(), commands.end());
    hid::HidrawNodeInfo info = test::InterfaceNode(DeviceModel::Keyboard, 1, 4);
    info.descriptor = early;
    kernel->Plug(kNode, info);
    CHidDevice d(system);
    ASSERT_TRUE(d.Open(PathOf(kNode, 2), true, true, true, false));
    EXPECT_EQ(d.GetCaps().usagePage, desc::kVendorPage);
    // The length of the command report, which shows that col02 is the command collection and not
    // the short one before it.
    EXPECT_EQ(d.GetCaps().inputReportByteLength, 64);

    std::vector<std::string> lines;
    // Set after the first node has been plugged in and opened, so the lines counted below start
    // with the damaged descriptor.
    DebugOut::SetCapture([&](std::string_view l) { lines.emplace_back(l); });
    info = test::InterfaceNode(DeviceModel::Mouse, 1, 5);
    info.descriptor.pop_back(); // the last collection never closes
    kernel->Plug("/dev/hidraw6", info);
    std::vector<std::string> paths;
    // Each enumeration meets the bad descriptor again. It must succeed every time and still leave
    // a single line in the log.
    for (int pass = 0; pass < 3; ++pass)
        ASSERT_TRUE(system.Enumerate(paths));
    ASSERT_EQ(lines.size(), 1u) << "logged once, not every pass";
    EXPECT_NE(lines[0].find("/dev/hidraw6"), std::string::npos) << lines[0];
    EXPECT_NE(lines[0].find("collection not closed"), std::string::npos) << lines[0];
}

} // namespace
} // namespace kx::hid
