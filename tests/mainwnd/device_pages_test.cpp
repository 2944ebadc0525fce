// Devices arriving and leaving: pages, selector entries, the no-device hint
// and the switch between the wired and the 2.4 GHz link.
#include "main_wnd_fixture.h"

#include "firmware/keyboard/keyboard_core.h"

#include <optional>

namespace kx::test {
namespace {

using emu::DeviceModel;

// The keyboard's page exists before any device does; only its selector entry is hidden. That is
// why other tests may use Keyboard() without a null check.
TEST_F(MainWndTest, StartsWithTheKeyboardPageHiddenAndTheHintShown) {
    ASSERT_NE(Keyboard(), nullptr);
    EXPECT_FALSE(EntryShown());
    EXPECT_TRUE(HintShown());
    EXPECT_EQ(m_wnd->SelectedDevice(), nullptr);
}

TEST_F(MainWndTest, WiredKeyboardIsShownSelectedAndConnectedThenHiddenWhenUnplugged) {
    EmulatedDevice kb = Emulate(DeviceModel::Keyboard);
    ASSERT_TRUE(WaitUntil([this] { return KeyboardLive(); }));
    EXPECT_FALSE(HintShown());
    EXPECT_EQ(m_wnd->SelectedDevice(), Keyboard());
    EXPECT_FALSE(Keyboard()->CommandTransport().IsWireless());
    EXPECT_TRUE(WaitUntil([this] { return Keyboard()->EventThreadRunning(kTypeKeyboard); }));

    // Unplugging must also close the transport and clear the selection, not just hide the entry,
    // so that the replug below starts from a closed link on the same page.
    kb.device->Unplug();
    ASSERT_TRUE(WaitUntil([this] { return !EntryShown(); }));
    EXPECT_TRUE(HintShown());
    EXPECT_FALSE(Keyboard()->CommandTransport().IsOpen());
    EXPECT_EQ(m_wnd->SelectedDevice(), nullptr);

    ASSERT_TRUE(kb.device->Replug());
    EXPECT_TRUE(WaitUntil([this] { return KeyboardLive(); })) << "the page is reused";
}

TEST_F(MainWndTest, ReceiverBesideTheWiredKeyboardLeavesItWiredUntilTheCableGoes) {
    EmulatedDevice kb = Emulate(DeviceModel::Keyboard);
    ASSERT_TRUE(WaitUntil([this] { return KeyboardLive(); }));
    // Sharing the core makes the cable and the receiver two links to one keyboard, instead of two
    // keyboards.
    EmulatedDevice receiver = Emulate(DeviceModel::KeyboardReceiver, kb.core);
    // Nothing visible should change when the receiver arrives, so the wait is on the claimed
    // indexes. Processing the queued events afterwards gives a wrong switch to wireless the chance
    // to show itself.
    ASSERT_TRUE(WaitUntil([this] { return m_wnd->KnownDevices().ClaimedIndexes().size() == 4; }));
    QCoreApplication::processEvents();
    EXPECT_FALSE(Keyboard()->CommandTransport().IsWireless());
    EXPECT_TRUE(EntryShown());

    model::CCorvantaKeyboardDevice* page = Keyboard();
    kb.device->Unplug();
    ASSERT_TRUE(WaitUntil([page] { return page->CommandTransport().IsWireless(); }));
    EXPECT_EQ(Keyboard(), page) << "the same page serves both links";
    EXPECT_TRUE(page->CommandTransport().IsOpen());
    EXPECT_TRUE(WaitUntil([this] { return EntryShown() && !HintShown(); }));
    // The receiver answers for the keyboard on the new link.
    std::optional<bool> up;
    // The answer comes through a callback. The optional keeps "not answered yet" apart from
    // "answered that the link is down", which a plain bool could not.
    page->CheckLink([&up](bool u) { up = u; });
    ASSERT_TRUE(WaitUntil([&] { return up.has_value(); }));
    EXPECT_TRUE(*up);
}

TEST_F(MainWndTest, SleepingWirelessKeyboardIsRetriedAndShownWhenItWakes) {
    auto core = std::make_shared<emu::KeyboardCore>();
    // Put to sleep before the receiver is plugged in, so that the first link check already fails.
    core->SetAwake(false);
    EmulatedDevice receiver = Emulate(DeviceModel::KeyboardReceiver, core);
    ASSERT_TRUE(WaitUntil([this] { return Entry() && Entry()->LinkFailures() > 0; }));
    EXPECT_FALSE(EntryShown());
    EXPECT_TRUE(HintShown());
    // The wireless link is chosen and kept although the keyboard does not answer; only the entry
    // waits for it.
    EXPECT_TRUE(Keyboard()->CommandTransport().IsWireless());

    // Nothing is plugged in again: the retry has to notice the waking by itself, hence the longer
    // limit of 6000 ms. Success also sets the failure count back to 0.
    core->SetAwake(true);
    EXPECT_TRUE(WaitUntil([this] { return KeyboardLive(); }, 6000));
    EXPECT_EQ(Entry()->LinkFailures(), 0);
}

TEST_F(MainWndTest, ArrivalsWhileSuspendedAreAppliedOnResume) {
    m_wnd->OnSuspend();
    EmulatedDevice kb = Emulate(DeviceModel::Keyboard);
    // The device list goes on claiming indexes while suspended; only the page's reaction is held
    // back until the resume. Without this wait the checks below could pass merely because the
    // keyboard had not arrived.
    ASSERT_TRUE(WaitUntil([this] { return !m_wnd->KnownDevices().ClaimedIndexes().empty(); }));
    QCoreApplication::processEvents();
    EXPECT_FALSE(EntryShown());
    EXPECT_FALSE(Keyboard()->GetSoftwareLightControl());

    m_wnd->OnResume();
    EXPECT_TRUE(WaitUntil([this] { return KeyboardLive(); }));
    EXPECT_TRUE(Keyboard()->GetSoftwareLightControl());
}

TEST_F(MainWndTest, FirstDeviceIsSelectedASecondOnlyShownAndRemovalMovesTheSelection) {
    EmulatedDevice kb = Emulate(DeviceModel::Keyboard);
    ASSERT_TRUE(WaitUntil([this] { return KeyboardLive(); }));
    emu::VirtualDevice& mouse = Plug(DeviceModel::Mouse);
    const int mouseEntry = m_wnd->EntryOfPage(kPageMouse);
    // The index must be checked before use, since a page without an entry gives a negative one.
    ASSERT_GE(mouseEntry, 0);
    ASSERT_TRUE(WaitUntil([&] { return m_wnd->Entry(mouseEntry)->IsShown(); }));
    EXPECT_FALSE(m_wnd->Entry(mouseEntry)->IsEntrySelected());
    EXPECT_EQ(m_wnd->SelectedDevice(), Keyboard());
    EXPECT_EQ(m_wnd->ConnectedEntries(), 2);

    // Removing the selected device hands the selection to the one still connected. The hint
    // returns only when the last one leaves.
    kb.device->Unplug();
    ASSERT_TRUE(WaitUntil([this] { return !EntryShown(); }));
    EXPECT_EQ(m_wnd->SelectedDevice(), m_wnd->Entry(mouseEntry)->GetDevice());
    EXPECT_FALSE(HintShown());
    mouse.Unplug();
    ASSERT_TRUE(WaitUntil([this] { return m_wnd->ConnectedEntries() == 0; }));
    EXPECT_TRUE(HintShown());
    EXPECT_EQ(m_wnd->SelectedDevice(), nullptr);
}

class StartWithDevicesTest : public MainWndTest {
protected:
    // The headset is listed before the keyboard on purpose: the selection must follow the order of
    // the bar and not the order in which the devices are given.
    StartWithDevicesTest() : MainWndTest(0, {DeviceModel::Headset, DeviceModel::Keyboard}) {}
};

TEST_F(StartWithDevicesTest, TheWindowOpensOnTheFirstDeviceOfTheBar) {
    const int headset = m_wnd->EntryOfPage(kPageHeadset);
    ASSERT_GE(headset, 0);
    ASSERT_LT(KeyboardEntry(), headset) << "the bar holds the keyboard before the headset";
    EXPECT_EQ(m_wnd->ConnectedEntries(), 2);
    EXPECT_TRUE(Entry()->IsEntrySelected());
    EXPECT_FALSE(m_wnd->Entry(headset)->IsEntrySelected());
    EXPECT_EQ(m_wnd->SelectedDevice(), Keyboard());
}

TEST_F(MainWndTest, HeadsetPageIsCreatedOnItsFirstArrivalAndReused) {
    EXPECT_LT(m_wnd->EntryOfPage(kPageHeadset), 0);
    // The count is taken before the first arrival and compared after both: starting from 3
    // entries, the first arrival makes 4 and the replug must leave it at 4.
    const int entries = m_wnd->EntryCount();
    emu::VirtualDevice& headset = Plug(DeviceModel::Headset);
    ASSERT_TRUE(WaitUntil([this] { return m_wnd->EntryOfPage(kPageHeadset) >= 0; }));
    EXPECT_EQ(m_wnd->EntryCount(), entries + 1);
    headset.Unplug();
    ASSERT_TRUE(WaitUntil([this] { return m_wnd->ConnectedEntries() == 0; }));
    ASSERT_TRUE(headset.Replug());
    ASSERT_TRUE(WaitUntil([this] { return m_wnd->ConnectedEntries() == 1; }));
    EXPECT_EQ(m_wnd->EntryCount(), entries + 1);
    EXPECT_EQ(m_wnd->Family(kPageHeadset).size(), 1u);
}

TEST_F(MainWndTest, OutOfRangeAndForeignIndexesAreIgnored) {
    // Calls the handlers directly with indexes no plugged device stands behind, from a negative
    // one up to 1073741824, each as an arrival and then as a removal.
    for (int index : {-1, 11, 1000, 1 << 30}) {
        m_wnd->OnDeviceArrived(index);
        m_wnd->OnDeviceRemoved(index);
    }
    EXPECT_FALSE(EntryShown());
    EXPECT_TRUE(HintShown());
}

} // namespace
} // namespace kx::test

namespace kx::test {
namespace {

TEST_F(MainWndTest, ThePushRestsWhileNobodyLooksAndResumesWhenTheWindowIsBack) {
    EmulatedDevice kb = Emulate(emu::DeviceModel::Keyboard);
    ASSERT_TRUE(WaitUntil([this] { return KeyboardLive(); }));
    ui::CPaintManagerUI& pm = m_wnd->GetPaintManager();
    auto pushing = [&] { return pm.HasTimer(Entry(), model::timer::kLivePush); };
    ASSERT_TRUE(WaitUntil(pushing));
    m_wnd->GetHWND()->show();
    // The window is shown first so that the minimise is a real change of state. Stopping may take
    // up to 2000 ms.
    m_wnd->GetHWND()->showMinimized(); // as the desktop's minimise does
    EXPECT_TRUE(WaitUntil([&] { return !pushing(); }, 2000)) << "the push ran while minimised";
    m_wnd->ComeToFront();
    // Checked without a wait: ComeToFront must have the timer running again by the time it
    // returns.
    EXPECT_TRUE(pushing());
    // Frames of the music modes do not depend on the push: they come from the preview.
    EXPECT_TRUE(Keyboard()->PreviewRunning());
}

} // namespace
} // namespace kx::test
