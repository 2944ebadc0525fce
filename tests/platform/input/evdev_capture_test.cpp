// Recording from the kernel's input nodes: what one input event becomes, and
// a real kernel input device (uinput) with the keyboard's ids recorded through
// the hook into the same macro rows that X RECORD gives for the same typing.
#include "app/hook_dispatch.h"
#include "platform/input/evdev_capture.h"
#include "platform/input/mouse_buttons.h"

#include <QCoreApplication>
#include <QElapsedTimer>

#include <gtest/gtest.h>
#include <libevdev/libevdev-uinput.h>
#include <libevdev/libevdev.h>

#include <algorithm>
#include <unistd.h>

namespace kx {
namespace {

// Two table tests check how one input_event is translated and whether the X and kernel button
// tables agree; the hook tests send events through real kernel nodes. There a UinputDevice writes
// a key, CDeviceHook reads it from the node, HookDispatch passes it on and MacroRecorder turns it
// into rows, while Pump keeps the Qt event loop running. A device's node has to be listed by
// NodesOf before recording starts. Where /dev/uinput is not writable, the hook tests are skipped.
constexpr UsbProduct kKeyboard{0x320f, 0x5055};

input_event Event(int type, int code, int value, long sec = 12, long usec = 345678) {
    input_event ev{};
    ev.type = static_cast<unsigned short>(type);
    ev.code = static_cast<unsigned short>(code);
    ev.value = value;
    ev.input_event_sec = sec;
    ev.input_event_usec = usec;
    return ev;
}

TEST(EvdevEvents, KeysAndTheMacroButtonsOnlyWithoutRepeats) {
    struct Case {
        input_event ev;
        bool taken;
        InputEvent::Kind kind;
        bool press;
        int evdev;
        MouseButton button;
    };
    using K = InputEvent::Kind;
    // Rows that are not taken leave the remaining fields blank, since the loop goes no further for
    // them. For the others just the field that fits the kind is compared: the key code for keys,
    // the button for buttons.
    const Case cases[] = {
        {Event(EV_KEY, KEY_A, 1), true, K::Key, true, KEY_A, {}},
        {Event(EV_KEY, KEY_A, 0), true, K::Key, false, KEY_A, {}},
        {Event(EV_KEY, KEY_A, 2), false, {}, {}, {}, {}}, // auto-repeat
        {Event(EV_KEY, KEY_RIGHTALT, 1), true, K::Key, true, KEY_RIGHTALT, {}},
        {Event(EV_KEY, BTN_LEFT, 1), true, K::Button, true, 0, MouseButton::Left},
        {Event(EV_KEY, BTN_RIGHT, 0), true, K::Button, false, 0, MouseButton::Right},
        {Event(EV_KEY, BTN_MIDDLE, 1), true, K::Button, true, 0, MouseButton::Middle},
        {Event(EV_KEY, BTN_SIDE, 1), true, K::Button, true, 0, MouseButton::Back},
        {Event(EV_KEY, BTN_EXTRA, 1), true, K::Button, true, 0, MouseButton::Forward},
        {Event(EV_KEY, BTN_TASK, 1), false, {}, {}, {}, {}},
        {Event(EV_KEY, BTN_TOUCH, 1), false, {}, {}, {}, {}},
        {Event(EV_REL, REL_X, 5), false, {}, {}, {}, {}},
        {Event(EV_MSC, MSC_SCAN, 0x70004), false, {}, {}, {}, {}},
        {Event(EV_SYN, SYN_REPORT, 0), false, {}, {}, {}, {}},
    };
    for (const Case& c : cases) {
        const std::optional<InputEvent> e = FromEvdev(c.ev);
        ASSERT_EQ(e.has_value(), c.taken) << c.ev.type << ":" << c.ev.code << "=" << c.ev.value;
        if (!e)
            continue;
        EXPECT_EQ(e->kind, c.kind) << c.ev.code;
        EXPECT_EQ(e->press, c.press) << c.ev.code;
        // From the default time of Event: 12 s give 12000 ms and 345678 µs give 345 ms. The
        // fraction is cut off; rounding would give 12346.
        EXPECT_EQ(e->timeMs, 12345u) << c.ev.code;
        if (c.kind == K::Key)
            EXPECT_EQ(e->evdev, c.evdev);
        else
            EXPECT_EQ(e->button, c.button) << c.ev.code;
    }
}

// X RECORD's button numbers and the kernel's codes name the same buttons.
TEST(EvdevEvents, TheButtonTableAgreesWithTheXButtons) {
    const std::pair<int, int> same[] = {
        {1, BTN_LEFT}, {2, BTN_MIDDLE}, {3, BTN_RIGHT}, {8, BTN_SIDE}, {9, BTN_EXTRA}};
    for (auto [x, code] : same) {
        // Two empty optionals compare equal, so without this a button missing from both tables
        // would count as agreement.
        ASSERT_TRUE(ButtonOfX(x).has_value()) << x;
        EXPECT_EQ(ButtonOfX(x), ButtonOfEvdev(code)) << x;
    }
    // X reports wheel steps as buttons 4 to 7, and these must not turn into macro buttons.
    for (int wheel = 4; wheel <= 7; ++wheel)
        EXPECT_FALSE(ButtonOfX(wheel).has_value()) << wheel;
}

// Gives one string per row so that a whole recording can be compared at once, such as
// "keyboard_key_H:down". A row without an event is given by its name alone.
std::vector<std::string> Describe(const MacroRecorder& r) {
    std::vector<std::string> out;
    for (const MacroActionRow& row : r.Rows())
        out.push_back(row.event ? row.nameKey + (row.event->down ? ":down" : ":up") : row.nameKey);
    return out;
}

// Runs the event loop until the condition holds or the time is up, then evaluates it once more for
// the result. With a condition that is never true it is a plain wait during which events are still
// handled.
template <typename Pred> bool Pump(Pred done, int ms = 3000) {
    QElapsedTimer t;
    t.start();
    while (!done() && t.elapsed() < ms)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    return done();
}

// A kernel input device made through uinput, with the ids it is given.
class UinputDevice {
public:
    UinputDevice(UsbProduct ids, const char* name) {
        libevdev* dev = libevdev_new();
        libevdev_set_name(dev, name);
        libevdev_set_id_bustype(dev, BUS_USB);
        libevdev_set_id_vendor(dev, ids.vendorId);
        libevdev_set_id_product(dev, ids.productId);
        libevdev_enable_event_type(dev, EV_KEY);
        // The kernel drops events whose code was not enabled on the device, so a test that sends
        // another key has to add it here first.
        for (int code : {KEY_LEFTSHIFT, KEY_H, KEY_I, KEY_A, BTN_LEFT, BTN_SIDE})
            libevdev_enable_event_code(dev, EV_KEY, static_cast<unsigned>(code), nullptr);
        // The libevdev object is just the template for the new device and is freed either way. On
        // failure m_ui stays null, which Ready reports and the destructor allows for.
        if (libevdev_uinput_create_from_device(dev, LIBEVDEV_UINPUT_OPEN_MANAGED, &m_ui) != 0)
            m_ui = nullptr;
        libevdev_free(dev);
    }
    ~UinputDevice() {
        if (m_ui)
            libevdev_uinput_destroy(m_ui);
    }
    bool Ready() const { return m_ui != nullptr; }
    std::string Node() const {
        const char* n = m_ui ? libevdev_uinput_get_devnode(m_ui) : nullptr;
        return n ? n : "";
    }
    // Needs a device that is Ready. The SYN_REPORT closes the packet, so each call reaches the
    // readers as a complete change.
    void Key(int code, int value) {
        libevdev_uinput_write_event(m_ui, EV_KEY, static_cast<unsigned>(code), value);
        libevdev_uinput_write_event(m_ui, EV_SYN, SYN_REPORT, 0);
    }

private:
    libevdev_uinput* m_ui = nullptr;
};

class EvdevHook : public ::testing::Test {
protected:
    void SetUp() override {
        if (access("/dev/uinput", W_OK) != 0)
            GTEST_SKIP() << "/dev/uinput is not writable here: no kernel input device can be made";
        m_keyboard = std::make_unique<UinputDevice>(kKeyboard, "kx test keyboard");
        m_foreign = std::make_unique<UinputDevice>(UsbProduct{0x1234, 0x5678}, "kx test other");
        ASSERT_TRUE(m_keyboard->Ready() && m_foreign->Ready());
        // udev announces the node a moment after the kernel makes it.
        ASSERT_TRUE(Pump([&] {
            const auto nodes = EvdevCapture::NodesOf({kKeyboard});
            return std::find(nodes.begin(), nodes.end(), m_keyboard->Node()) != nodes.end();
        })) << m_keyboard->Node()
            << " never listed";
        m_hook.SetDisplay("kx-no-display:99"); // no RECORD: the nodes are read
        m_hook.SetOwnProducts({kKeyboard});
        m_dispatch = std::make_unique<HookDispatch>(m_hook);
    }
    void TearDown() override {
        // The dispatcher was built on m_hook, so it goes before the hook is uninstalled. After a
        // skipped SetUp it is still null and the reset does nothing.
        m_dispatch.reset();
        m_hook.Uninstall();
    }
    std::unique_ptr<UinputDevice> m_keyboard, m_foreign;
    CDeviceHook m_hook;
    std::unique_ptr<HookDispatch> m_dispatch;
};

// The typing of the X RECORD test, with an auto-repeat and a side button,
// gives its rows; another product's keys are never read.
TEST_F(EvdevHook, TheKeyboardsOwnTypingGivesTheRowsOfXRecord) {
    MacroRecorder recorder;
    const auto start =
        m_dispatch->StartRecording(recorder, *RecordingTriggerOf("macro_btn_starredio", false), "");
    ASSERT_TRUE(start.installed);
    // Capture covers the whole desktop although no X display can be reached, so it comes from the
    // input nodes.
    EXPECT_EQ(m_hook.Scope(), CaptureScope::Desktop);
    EXPECT_EQ(start.textId, nullptr);
    // Sent after recording has started, so if this product's node were read, rows for the A key
    // would appear in the result.
    m_foreign->Key(KEY_A, 1);
    m_foreign->Key(KEY_A, 0);
    // Nine events for eight rows: the second KEY_H entry has value 2, an auto-repeat, and gives no
    // row.
    for (auto [key, value] : {std::pair{KEY_LEFTSHIFT, 1},
                              {KEY_H, 1},
                              {KEY_H, 2},
                              {KEY_H, 0},
                              {KEY_LEFTSHIFT, 0},
                              {KEY_I, 1},
                              {KEY_I, 0},
                              {BTN_SIDE, 1},
                              {BTN_SIDE, 0}})
        m_keyboard->Key(key, value);
    ASSERT_TRUE(Pump([&] { return recorder.Rows().size() >= 8; }));
    // The loop above stops at eight rows. Going on for a moment lets surplus rows arrive, which
    // the exact comparison then catches.
    Pump([] { return false; }, 60);
    m_dispatch->StopRecording();
    EXPECT_EQ(Describe(recorder),
              (std::vector<std::string>{"keyboard_key_LShift:down", "keyboard_key_H:down",
                                        "keyboard_key_H:up", "keyboard_key_LShift:up",
                                        "keyboard_key_I:down", "keyboard_key_I:up",
                                        "mouse_key_back:down", "mouse_key_back:up"}));
    // Typing after the stop reaches no recorder.
    m_keyboard->Key(KEY_A, 1);
    m_keyboard->Key(KEY_A, 0);
    Pump([] { return false; }, 100);
    EXPECT_EQ(recorder.Rows().size(), 8u);
}

// A keyboard that reports each key on two interfaces, read on two nodes one
// after the other: each press and release is recorded once.
TEST_F(EvdevHook, AKeyReportedOnTwoInterfacesIsRecordedOnce) {
    // Has the same ids as the fixture's keyboard, so the hook takes both nodes as belonging to one
    // product.
    UinputDevice second(kKeyboard, "kx test keyboard bitmap");
    ASSERT_TRUE(second.Ready());
    ASSERT_TRUE(Pump([&] {
        const auto nodes = EvdevCapture::NodesOf({kKeyboard});
        return std::find(nodes.begin(), nodes.end(), second.Node()) != nodes.end();
    })) << second.Node()
        << " never listed";
    MacroRecorder recorder;
    ASSERT_TRUE(
        m_dispatch->StartRecording(recorder, *RecordingTriggerOf("macro_btn_starredio", false), "")
            .installed);
    // The second device sends its press after the first has already released the key, so the
    // duplicate has to be recognised even when the two reports do not overlap.
    for (UinputDevice* d : {m_keyboard.get(), &second}) {
        d->Key(KEY_A, 1);
        d->Key(KEY_A, 0);
    }
    // Now the reports overlap: both nodes press H before either releases it, and the releases come
    // in the opposite order. One press and one release must remain, whichever node reports first.
    for (UinputDevice* d : {m_keyboard.get(), &second})
        d->Key(KEY_H, 1);
    for (UinputDevice* d : {&second, m_keyboard.get()})
        d->Key(KEY_H, 0);
    ASSERT_TRUE(Pump([&] { return recorder.Rows().size() >= 4; }));
    // Four rows are enough to end the wait above, so late duplicates get this extra time to show
    // up before the comparison.
    Pump([] { return false; }, 100);
    m_dispatch->StopRecording();
    EXPECT_EQ(Describe(recorder),
              (std::vector<std::string>{"keyboard_key_A:down", "keyboard_key_A:up",
                                        "keyboard_key_H:down", "keyboard_key_H:up"}));
}

} // namespace
} // namespace kx
