// kestrelix --probe against the emulated keyboard on both of its links.
#include "emulated_keyboard.h"

#include "app/probe_command.h"
#include "device/access/discover_once.h"

#include <gtest/gtest.h>

#include <sstream>

namespace kx {
namespace {

using namespace proto;
using emu::DeviceModel;
using emu::MemoryArea;

// Runs the probe command against emulated devices and checks its exit code, its two output streams
// and the requests the devices logged. The fixture's Probe discovers the devices on the emulated
// bus, turns them into claimed entries and passes them to RunProbe, so devices must be emulated
// before it is called.
std::string Hex(const std::vector<uint8_t>& bytes) {
    std::string text;
    char digits[4];
    for (size_t i = 0; i < bytes.size(); ++i) {
        // Four characters are just enough for a space, two hex digits and the terminator.
        std::snprintf(digits, sizeof digits, i ? " %02x" : "%02x", bytes[i]);
        text += digits;
    }
    return text;
}

class ProbeTest : public test::EmulatedKeyboardTest {
protected:
    int Probe() {
        std::vector<ClaimedEntry> claimed;
        for (auto& [index, identity] : DiscoverOnce(m_system))
            claimed.push_back({index, identity});
        return RunProbe(m_system, claimed, m_out, m_err);
    }
    std::ostringstream m_out;
    std::ostringstream m_err;
};

TEST_F(ProbeTest, ReadsTheKeyboardOnBothLinks) {
    auto receiver = Emulate(DeviceModel::KeyboardReceiver);
    // Sharing the receiver's core gives both links the same memory, so the expected device text
    // appears twice.
    auto keyboard = Emulate(DeviceModel::Keyboard, receiver.core);
    ASSERT_EQ(Probe(), 0) << m_err.str();
    const auto& core = *keyboard.core;
    const std::string device = "info " + Hex(core.Area(MemoryArea::Info)) + "\n" + "defaults " +
                               Hex(core.Area(MemoryArea::KeyDefaults)) + "\n" + "leds " +
                               Hex(core.Area(MemoryArea::LedIndexes)) + "\n";
    EXPECT_EQ(m_out.str(), "entry 0\nlink wired\n" + device + "entry 2\nlink 2.4GHz\n" + device);
    EXPECT_EQ(m_err.str(), "");
    EXPECT_FALSE(core.InConfig());
}

TEST_F(ProbeTest, NamesTheFailingCommandAndClosesTheBracket) {
    auto keyboard = Emulate(DeviceModel::Keyboard);
    keyboard.firmware->SetStatusFault(kCmdReadKeyDefaults, kStatusRejected);
    EXPECT_EQ(Probe(), 1);
    EXPECT_EQ(m_err.str(), "entry 0 (wired): ReadKeyDefaults returned -103\n");
    EXPECT_FALSE(keyboard.core->InConfig());
    // The closing command must be the last request even though a read inside the bracket failed.
    EXPECT_EQ(keyboard.log->Requests().back()[kOffCommand], kCmdEndConfig);
}

TEST_F(ProbeTest, ReceiverWhoseKeyboardSleepsFailsTheLinkQuery) {
    auto receiver = Emulate(DeviceModel::KeyboardReceiver);
    receiver.core->SetAwake(false);
    EXPECT_EQ(Probe(), 1);
    EXPECT_EQ(m_err.str(), "entry 2 (2.4GHz): QueryWirelessLink answered false 26 times\n");
    // Exactly 26 requests means that nothing, not even a start command, follows the failed link
    // query.
    EXPECT_EQ(receiver.log->Requests().size(), 26u);
}

TEST_F(ProbeTest, NothingClaimedIsAFailure) {
    EXPECT_EQ(Probe(), 1);
    EXPECT_EQ(m_out.str(), "");
}

} // namespace
} // namespace kx
