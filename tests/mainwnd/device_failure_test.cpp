// What a user sees when a device does not take a change: on either link, for
// each way a write can fail (refused, rejected, unanswered, the wireless
// keyboard asleep), the device keeps what it had, the window tells the user,
// the profile keeps the change marked unsent, and once the device answers
// again the next connect sends the change instead of reading the old one back.
#include "main_wnd_fixture.h"

#include "app/msg_wnd.h"
#include "device/model/keyboard/keyboard_record.h"
#include "panels/light_control_ui.h"
#include "platform/debug_out.h"
#include "profile/json_helpers.h"
#include "support/user_input.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>

namespace kx::test {
namespace {

using emu::DeviceModel;
namespace record = model::record;

// The first three faults act on one command in the firmware, while Asleep acts on the keyboard
// core as a whole and so touches whatever is sent to it.
enum class Fault { Refused, Rejected, Silent, Asleep };

struct FaultCase {
    const char* name;
    DeviceModel model;
    Fault fault;
};

// The case name becomes the last part of the test's name, as in
// Faults/LightWriteFailureTest.ThePresetColourStaysTheUsersAndReachesTheKeyboardLater/WiredRefused.
// GoogleTest accepts only letters, digits and underscores there, and each name must be unique
// within its suite.
std::string CaseName(const ::testing::TestParamInfo<FaultCase>& info) {
    return info.param.name;
}

class DeviceFailureTest : public MainWndTest {
protected:
    void ShowWindow() {
        m_wnd->ShowWindow(true);
        ASSERT_TRUE(WaitUntil([this] { return m_wnd->GetHWND()->isVisible(); }));
    }
    // The search starts at the keyboard's page, not at the window's root. The result is null both
    // when the name is not found and when the control is not a T.
    template <class T = ui::CControlUI> T* Control(const char* name) const {
        return dynamic_cast<T*>(
            m_wnd->GetPaintManager().FindSubControlByName(Keyboard(), QString::fromLatin1(name)));
    }
    static void Break(const EmulatedDevice& d, std::uint8_t command, Fault fault) {
        switch (fault) {
        case Fault::Refused:
            return d.firmware->SetStatusFault(command, 0xFF);
        case Fault::Rejected:
            return d.firmware->SetStatusFault(command, 0xFE);
        case Fault::Silent:
            return d.firmware->SetSilent(command);
        // The command is ignored here: sleep is not a per-command fault, so the same call works
        // for writes and for reads.
        case Fault::Asleep:
            return d.core->SetAwake(false);
        }
    }
    // Undoes both kinds of fault without being told which one Break set, so a test can call it
    // whatever its parameter was.
    static void Mend(const EmulatedDevice& d) {
        d.firmware->ClearFaults();
        d.core->SetAwake(true);
    }
    // Copies the first 64 bytes straight from the emulated memory, so no command is sent and the
    // record can be read while the device is broken. The area must hold at least 64 bytes.
    static std::vector<std::uint8_t> Record(const EmulatedDevice& d) {
        const std::vector<std::uint8_t> area = d.core->Area(emu::MemoryArea::Profile);
        return {area.begin(), area.begin() + 64};
    }
    // The device's notice, as the user sees it: its text and a button that closes it.
    std::string NoticeText() const {
        // An empty result covers no notice, a notice not yet visible and a notice without its text
        // control, so waiting for a non-empty text waits for all three to be settled.
        CMsgWnd* notice = m_wnd->OpenNotice();
        if (!notice || !notice->GetHWND()->isVisible())
            return {};
        ui::CControlUI* text = notice->GetPaintManager().FindControl("MessageText");
        return text ? text->GetText().toStdString() : std::string();
    }
    // Looks the text up by its key in the window's own table, so the comparison holds whatever
    // wording the skin gives it.
    std::string FailureText() const {
        return m_wnd->GetPaintManager()
            .GetText(QString::fromLatin1(model::CCorvantaUSBDevice::kWriteFailedText))
            .toStdString();
    }
    // Closes the notice through its button and waits until the window no longer reports it. A
    // later check for a null notice then speaks only of notices opened since.
    void CloseNotice() {
        CMsgWnd* notice = m_wnd->OpenNotice();
        ASSERT_NE(notice, nullptr);
        ASSERT_TRUE(ClickLikeAUser(notice->GetPaintManager().FindControl("confirm_btn")));
        ASSERT_TRUE(WaitUntil([this] { return m_wnd->OpenNotice() == nullptr; }));
    }
    // Parses the file anew on each call, so it shows what was really saved and not what the
    // profile object holds in memory.
    Json::Value ProfileOnDisk() const {
        return json::ParseJsonFile(Keyboard()->Profile().GetProfilePath());
    }
    // Unplugged and plugged in again, until the connect has read the record.
    void Reconnect(EmulatedDevice& d) {
        d.device->Unplug();
        ASSERT_TRUE(WaitUntil([this] { return !EntryShown(); }));
        // Counted after the entry has gone and before the replug, so only a read made by the new
        // connect ends the wait: with 3 reads so far, it waits for the fourth.
        const std::uint64_t reads = d.firmware->RequestCount(proto::kCmdReadProfileData);
        ASSERT_TRUE(d.device->Replug());
        ASSERT_TRUE(WaitUntil(
            [&] { return d.firmware->RequestCount(proto::kCmdReadProfileData) > reads; }, 10000));
        Settle();
    }
};

// Each test class carries its own list of faults, because a suite is instantiated by class name;
// the shared helpers stay in the base.
class LightWriteFailureTest : public DeviceFailureTest,
                              public ::testing::WithParamInterface<FaultCase> {};

TEST_P(LightWriteFailureTest, ThePresetColourStaysTheUsersAndReachesTheKeyboardLater) {
    const FaultCase& c = GetParam();
    EmulatedDevice kb = Emulate(c.model);
    ASSERT_TRUE(WaitUntil([this] { return KeyboardLive(); }, 10000));
    ShowWindow();
    panels::CLightControlUI* panel = m_wnd->LightPanelOf(Keyboard());
    ASSERT_NE(panel, nullptr);
    const quint32 preset = panel->GetPresetColor(2);
    const std::vector<std::uint8_t> before = Record(kb);
    // If the preset's green equalled the stored one, an unchanged record would not show that the
    // write had failed, and a changed one would not show that it came through later.
    ASSERT_NE(before[record::kGreen], panels::GreenOf(preset)) << "pick a preset that changes";

    // The fault is set only once the keyboard is live, so the connect itself runs undisturbed and
    // the click makes the first write that meets it.
    Break(kb, proto::kCmdWriteProfileData, c.fault);
    std::vector<std::string> lines;
    DebugOut::SetCapture([&](std::string_view line) { lines.emplace_back(line); });
    ASSERT_TRUE(ClickLikeAUser(Control("color_option_2")));
    // An unanswered receiver takes two wireless read time-outs.
    ASSERT_TRUE(Keyboard()->WaitForCommands(30000));
    // The capture appends to the vector by reference, so it is taken off before the lines are
    // searched.
    DebugOut::SetCapture(nullptr);
    // Matches the start of a line only: rfind with position 0 cannot find the text further in. The
    // result code after the prefix is therefore left open, as it differs from fault to fault.
    const auto logged = [&](const std::string& start) {
        return std::any_of(lines.begin(), lines.end(),
                           [&](const std::string& l) { return l.rfind(start, 0) == 0; });
    };
    EXPECT_TRUE(logged("keyboard: profile record not written (result "));
    if (c.fault != Fault::Asleep) {
        EXPECT_TRUE(logged("command 06 at offset 0 failed: ")) << "the debug output names it";
    }

    EXPECT_EQ(Record(kb), before) << "the keyboard keeps its record";
    ASSERT_TRUE(WaitUntil([&] { return !NoticeText().empty(); })) << "no failure was shown";
    EXPECT_EQ(NoticeText(), FailureText());
    EXPECT_EQ(Keyboard()->Profile().ReadLightInfo().green, panels::GreenOf(preset))
        << "the profile keeps the user's change";
    // The flag has to be in the file and not only in memory, since it is what marks the change as
    // still to be sent.
    EXPECT_TRUE(json::ToBool(ProfileOnDisk()["Device"][0]["RecordUnsent"]))
        << "the saved profile says the change did not reach the keyboard";
    CloseNotice();

    // The order matters: the device must answer again before it is plugged in, or the connect
    // would meet the same fault and the change would stay unsent.
    Mend(kb);
    Reconnect(kb);
    const std::vector<std::uint8_t> after = Record(kb);
    EXPECT_EQ(after[record::kRed], panels::RedOf(preset)) << "sent when it connected again";
    EXPECT_EQ(after[record::kGreen], panels::GreenOf(preset));
    EXPECT_EQ(after[record::kBlue], panels::BlueOf(preset));
    EXPECT_EQ(Keyboard()->Profile().ReadLightInfo().green, panels::GreenOf(preset))
        << "not replaced by the keyboard's old record";
    // The key is removed once the change is sent; a key left behind with the value false would
    // fail here.
    EXPECT_FALSE(ProfileOnDisk()["Device"][0].isMember("RecordUnsent"));
    EXPECT_EQ(m_wnd->OpenNotice(), nullptr) << "a write that went through tells nothing";
}

INSTANTIATE_TEST_SUITE_P(
    Faults, LightWriteFailureTest,
    ::testing::Values(FaultCase{"WiredRefused", DeviceModel::Keyboard, Fault::Refused},
                      FaultCase{"WiredRejected", DeviceModel::Keyboard, Fault::Rejected},
                      FaultCase{"WiredSilent", DeviceModel::Keyboard, Fault::Silent},
                      FaultCase{"ReceiverRefused", DeviceModel::KeyboardReceiver, Fault::Refused},
                      FaultCase{"ReceiverSilent", DeviceModel::KeyboardReceiver, Fault::Silent},
                      FaultCase{"ReceiverAsleep", DeviceModel::KeyboardReceiver, Fault::Asleep}),
    CaseName);

class ConnectFailureTest : public DeviceFailureTest,
                           public ::testing::WithParamInterface<FaultCase> {};

// An information block the keyboard did not give is never written back as
// zeros: the connect stops, and starts again once the keyboard answers.
TEST_P(ConnectFailureTest, AnUnreadInformationBlockIsNeverWrittenBack) {
    const FaultCase& c = GetParam();
    EmulatedDevice kb = Emulate(c.model);
    ASSERT_TRUE(WaitUntil([this] { return KeyboardLive(); }, 10000));
    // Taken while the keyboard still answers, as the reference for the comparisons below.
    const std::vector<std::uint8_t> info = kb.core->Area(emu::MemoryArea::Info);
    kb.device->Unplug();
    ASSERT_TRUE(WaitUntil([this] { return !EntryShown(); }));

    // Set while the keyboard is unplugged, so that the very first read of the next connect meets
    // it.
    Break(kb, proto::kCmdReadDeviceInfo, c.fault);
    const std::uint64_t writes = kb.firmware->RequestCount(proto::kCmdWriteDeviceInfo);
    const std::uint64_t profileReads = kb.firmware->RequestCount(proto::kCmdReadProfileData);
    bool stopped = false;
    DebugOut::SetCapture([&](std::string_view line) {
        // Once true, the flag stays true, so lines logged after the awaited one cannot clear it
        // before the wait looks.
        stopped = stopped || line == "keyboard information not read: connecting again";
    });
    ASSERT_TRUE(kb.device->Replug());
    // The outcome is stored first so that the capture, which refers to a local variable, is gone
    // before the assertion can leave the test.
    const bool sawStop = WaitUntil([&] { return stopped; }, 10000);
    DebugOut::SetCapture(nullptr);
    ASSERT_TRUE(sawStop) << "the connect went on without the information block";
    Settle();
    EXPECT_EQ(kb.core->Area(emu::MemoryArea::Info), info);
    // The unchanged bytes alone would not reveal a block written back with the same content; the
    // unchanged write count does.
    EXPECT_EQ(kb.firmware->RequestCount(proto::kCmdWriteDeviceInfo), writes);

    EXPECT_EQ(kb.firmware->RequestCount(proto::kCmdReadProfileData), profileReads)
        << "the connect stopped at the information block";

    // The keyboard stays plugged in here, unlike in the light test, so the connection has to come
    // from the program's own retry.
    Mend(kb);
    ASSERT_TRUE(WaitUntil(
        [&] { return kb.firmware->RequestCount(proto::kCmdReadProfileData) > profileReads; },
        10000))
        << "connected on the retry";
    Settle();
    EXPECT_EQ(Keyboard()->KeySlotCount(), info[proto::kInfoKeyCount]);
    EXPECT_EQ(kb.core->Area(emu::MemoryArea::Info)[proto::kInfoKeyCount],
              info[proto::kInfoKeyCount]);
}

INSTANTIATE_TEST_SUITE_P(
    Faults, ConnectFailureTest,
    ::testing::Values(FaultCase{"WiredRefused", DeviceModel::Keyboard, Fault::Refused},
                      FaultCase{"WiredSilent", DeviceModel::Keyboard, Fault::Silent},
                      FaultCase{"ReceiverRejected", DeviceModel::KeyboardReceiver,
                                Fault::Rejected}),
    CaseName);

// A copy of the program's skin whose mouse page layout is damaged.
struct DamagedSkin {
    // Works on a full copy so the real skin stays whole. The layout is cut off inside a tag, which
    // no XML parser can accept, and the temporary stream closes at the end of its statement, so
    // the damage is on disk before the constructor ends.
    DamagedSkin() {
        std::filesystem::copy(paths::ProgramFolder() / "skin",
                              std::filesystem::path(folder.Path()) / "skin",
                              std::filesystem::copy_options::recursive);
        std::ofstream(std::filesystem::path(folder.Path()) / "skin" / "XML" / "DeviceXml" /
                          "mousedevice.xml",
                      std::ios::trunc)
            << "<Window><HorizontalLayout";
    }
    std::filesystem::path Skin() const { return std::filesystem::path(folder.Path()) / "skin"; }
    TempDir folder;
};

// The base order matters: DamagedSkin is built first, so its folder exists when Skin() is passed
// to MainWndTest, and it is destroyed last, after the window that loaded from it.
class DamagedPageTest : private DamagedSkin, public MainWndTest {
protected:
    DamagedPageTest() : MainWndTest(0, {}, Skin()) {}
};

// The page that did not load is named to the user once, not at each arrival.
TEST_F(DamagedPageTest, ALayoutThatDidNotLoadIsToldOnce) {
    ASSERT_TRUE(WaitUntil([this] { return m_wnd->OpenNotice() != nullptr; }));
    ui::CControlUI* text = m_wnd->OpenNotice()->GetPaintManager().FindControl("MessageText");
    ASSERT_NE(text, nullptr);
    EXPECT_TRUE(text->GetText().contains("XML/DeviceXml/mousedevice.xml"))
        << text->GetText().toStdString();
    EXPECT_EQ(m_wnd->EntryOfPage(kPageMouse), -1);
    EXPECT_GE(m_wnd->EntryOfPage(kPageKeyboard), 0) << "the other pages are there";
    m_wnd->OpenNotice()->Close(0);
    ASSERT_TRUE(WaitUntil([this] { return m_wnd->OpenNotice() == nullptr; }));

    // The mouse goes in first, so waiting for the keyboard gives its arrival time to be handled
    // before the check that no second notice opened.
    EmulatedDevice mouse = Emulate(DeviceModel::Mouse);
    EmulatedDevice kb = Emulate(DeviceModel::Keyboard);
    ASSERT_TRUE(WaitUntil([this] { return KeyboardLive(); }, 10000));
    EXPECT_EQ(m_wnd->OpenNotice(), nullptr) << "told again when the mouse arrived";
}

} // namespace
} // namespace kx::test
