// Game light events: the mode changes on the selected device for five
// seconds and the user's own mode comes back.
#include "main_wnd_fixture.h"

#include <filesystem>
#include <functional>
#include <optional>

namespace kx::test {
namespace {

using emu::DeviceModel;

class GameLightTest : public MainWndTest {
protected:
    void SetUp() override {
        m_kb = Emulate(DeviceModel::Keyboard);
        ASSERT_TRUE(WaitUntil([this] { return KeyboardLive(); }));
        ASSERT_GT(Keyboard()->LightNames().modes.size(), 3u);
        m_own = Keyboard()->GetLightSettingRecord().mode;
    }
    std::uint8_t Mode() const { return Keyboard()->GetLightSettingRecord().mode; }
    // Posts the event and waits for its answer.
    bool Game(int event, int kind, int mode) {
        std::optional<bool> answer;
        m_wnd->GameEvent(event, kind, mode, [&answer](bool ok) { answer = ok; });
        EXPECT_TRUE(WaitUntil([&] { return answer.has_value(); }, 8000));
        return answer.value_or(false);
    }
    // A valid mode index other than the user's own.
    int OtherMode(int skip = -1) const {
        for (int m = 1;; ++m)
            if (m != m_own && m != skip)
                return m;
    }
    EmulatedDevice m_kb;
    std::uint8_t m_own = 0;
};

TEST_F(GameLightTest, ModesOutsideTheFamilysListAndUnknownKindsChangeNothing) {
    const int count = static_cast<int>(Keyboard()->LightNames().modes.size());
    const struct {
        int event, kind, mode;
    } cases[] = {{0, 0, count}, {0, 0, -1}, {0, 3, 1}, {0, -1, 1}, {4, 0, 1}, {1, 0, 1 << 20}};
    for (const auto& c : cases) {
        EXPECT_FALSE(Game(c.event, c.kind, c.mode)) << c.event << "," << c.kind << "," << c.mode;
        EXPECT_EQ(Mode(), m_own);
        EXPECT_FALSE(m_wnd->GameRestorePending());
    }
}

TEST_F(GameLightTest, SecondStartKeepsTheUsersModeAndTheLastEventRestoresItAfterFiveSeconds) {
    const int first = OtherMode();
    const int second = OtherMode(first);
    ASSERT_TRUE(Game(0, 0, first));
    EXPECT_EQ(Mode(), first);
    ASSERT_TRUE(Game(0, 0, second));
    EXPECT_EQ(Mode(), second);
    const std::uint8_t expected = m_own == 0 || m_own > 20 ? 1 : m_own;
    EXPECT_EQ(m_wnd->GamePreviousMode(), expected);

    const auto start = std::chrono::steady_clock::now();
    ASSERT_TRUE(WaitUntil([this] { return !m_wnd->GameRestorePending(); }, 7000));
    EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(4500));
    EXPECT_EQ(Mode(), expected);
}

// The answer says what happened: a device that refuses or does not answer, or
// a profile that cannot be written, is a failure.
TEST_F(GameLightTest, AnswerTellsWhetherTheDeviceAndTheProfileTookIt) {
    namespace fs = std::filesystem;
    const fs::path folder = fs::path(m_data.Path()) / "Kestrelix" / "keyboard";
    auto profileFile = [&] {
        for (const auto& entry : fs::directory_iterator(folder))
            if (entry.path().extension() == ".Json" && entry.is_regular_file())
                return entry.path();
        return fs::path();
    };
    struct Case {
        const char* what;
        std::function<void()> fault, mend;
        bool expected;
    };
    fs::path blocked;
    const Case cases[] = {
        {"all well", [] {}, [] {}, true},
        {"device refuses the record",
         [&] { m_kb.firmware->SetStatusFault(proto::kCmdWriteProfileData, proto::kStatusFailed); },
         [&] { m_kb.firmware->ClearFaults(); }, false},
        {"device silent", [&] { m_kb.firmware->SetSilent(proto::kCmdWriteProfileData); },
         [&] { m_kb.firmware->ClearFaults(); }, false},
        {"profile cannot be written",
         [&] {
             // A folder where the profile's temporary file would go: the save fails.
             blocked = profileFile();
             ASSERT_FALSE(blocked.empty());
             fs::rename(blocked, blocked.string() + ".away");
             fs::create_directory(blocked);
             fs::create_directory(blocked / "x");
         },
         [&] {
             fs::remove_all(blocked);
             fs::rename(blocked.string() + ".away", blocked);
         },
         false},
    };
    int mode = OtherMode();
    for (const Case& c : cases) {
        c.fault();
        EXPECT_EQ(Game(0, 0, mode), c.expected) << c.what;
        c.mend();
        mode = OtherMode(mode);
    }
}

// A silent device holds its own worker, not the window: the event is taken at
// once, the answer comes when the device has had its time-out.
TEST_F(GameLightTest, SilentDeviceDoesNotHoldTheWindow) {
    m_kb.firmware->SetSilent(proto::kCmdWriteProfileData);
    std::optional<bool> answer;
    const int mode = OtherMode();
    m_wnd->GameEvent(0, 0, mode, [&answer](bool ok) { answer = ok; });
    EXPECT_FALSE(answer.has_value()) << "the call waited for the device";
    EXPECT_EQ(Mode(), mode) << "the page and the profile change at once";
    ASSERT_TRUE(WaitUntil([&] { return answer.has_value(); }, 10000));
    EXPECT_FALSE(*answer);
    m_kb.firmware->ClearFaults();
}

TEST_F(GameLightTest, NothingHappensWithoutASelectedDevice) {
    m_kb.device->Unplug();
    ASSERT_TRUE(WaitUntil([this] { return !EntryShown(); }));
    EXPECT_FALSE(Game(0, 0, OtherMode()));
    EXPECT_FALSE(m_wnd->GameRestorePending());
}

} // namespace
} // namespace kx::test
