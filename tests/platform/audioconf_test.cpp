// The audio configuration backends: the simulated chip's answers (reads as
// text, refused writes, failures, unknown endpoints), the absent library,
// and the ALSA mixer where a headset sound card is present.
#include "platform/audioconf/absent_conf_lib.h"
#include "platform/audioconf/alsa_conf_lib.h"
#include "platform/audioconf/simulated_chip.h"

#include <gtest/gtest.h>

namespace kx::audioconf {
namespace {

TEST(SimulatedChip, PropertyCallsAnswerAsTheLibraryDoes) {
    SimulatedChip chip;
    ASSERT_EQ(chip.ConfLibInit(), kOk);
    chip.CreateDeviceList();
    DeviceDesc mic, phones;
    ASSERT_TRUE(chip.GetDeviceById(kRecordingList, 0, mic));
    ASSERT_TRUE(chip.GetDeviceById(kPlaybackList, 2, phones));
    EXPECT_FALSE(chip.GetDeviceById(kPlaybackList, 3, phones = {})) << "past the list";
    chip.GetDeviceById(kPlaybackList, 2, phones);
    struct Case {
        const char* what;
        DeviceDesc device;
        const char* name;
        Direction direction;
        float floatValue; // written as a float when not zero, else `intValue`
        int intValue;
        int result;
        const char* stored;
    };
    const Case cases[] = {
        {"scalar level", mic, "VolumeScalarControl", Direction::Write, 0.55f, 0, kOk, "0.55"},
        {"mute", mic, "MuteControl", Direction::Write, 0, 1, kOk, "1"},
        {"band", phones, "EQ_Slider6", Direction::Write, 0, -13, kOk, "-13"},
        {"read-only", mic, "GetMaxVol", Direction::Write, 0, 5, kNotSupported, "30"},
        {"unknown", mic, "NoSuchControl", Direction::Read, 0, 0, kNotSupported, ""},
        {"wrong endpoint", phones, "MuteControl", Direction::Write, 0, 1, kNotSupported, ""},
        {"no endpoint", DeviceDesc{}, "MuteControl", Direction::Read, 0, 0, kNoDevice, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        PropertyBuffer value;
        if (c.floatValue != 0)
            value.SetFloat(c.floatValue);
        else
            value.SetInt(c.intValue);
        EXPECT_EQ(chip.PropertyControl(c.device, c.name, value, nullptr, c.direction), c.result);
        if (c.device.Valid()) {
            EXPECT_EQ(chip.Value(c.device.list, c.device.index, c.name), c.stored);
        }
    }
    // A read gives the value as text; the dB volume follows the scalar level.
    PropertyBuffer read;
    ASSERT_EQ(chip.PropertyControl(mic, "VolumeScalarControl", read, nullptr, Direction::Read),
              kOk);
    EXPECT_EQ(read.Text(), "0.55");
    EXPECT_NEAR(*read.TextAsFloat(), 0.55, 1e-9);
    ASSERT_EQ(chip.PropertyControl(mic, "VolumeControl", read, nullptr, Direction::Read), kOk);
    EXPECT_NEAR(*read.TextAsFloat(), -12 + 0.55 * 42, 1e-4);
    // An injected failure refuses the call and changes nothing.
    chip.FailProperty("MuteControl", Direction::Write);
    PropertyBuffer zero;
    zero.SetInt(0);
    EXPECT_EQ(chip.PropertyControl(mic, "MuteControl", zero, nullptr, Direction::Write), kFailed);
    EXPECT_EQ(chip.Value(kRecordingList, 0, "MuteControl"), "1");
}

TEST(SimulatedChip, FailedInitListsNoEndpoints) {
    SimulatedChip chip;
    chip.SetInitResult(kFailed);
    EXPECT_EQ(chip.ConfLibInit(), kFailed);
    chip.CreateDeviceList();
    EXPECT_EQ(chip.GetDeviceCount(kPlaybackList), 0);
    EXPECT_EQ(chip.GetDeviceCount(kRecordingList), 0);
}

TEST(PropertyBuffer, TextIsBoundedAndParsedStrictly) {
    PropertyBuffer b;
    b.SetText(std::string(5000, '7'));
    EXPECT_EQ(b.Text().size(), kPropertyBufferSize - 1);
    b.SetText("abc");
    EXPECT_FALSE(b.TextAsInt());
    EXPECT_FALSE(b.TextAsFloat());
    b.SetText(" -4");
    EXPECT_EQ(b.TextAsInt(), -4);
    b.SetInts({4, -1, 0});
    EXPECT_EQ(b.Int(0), 4);
    EXPECT_EQ(b.Int(1), -1);
}

TEST(AbsentConfLib, LoadsNothing) {
    AbsentConfLib lib;
    EXPECT_FALSE(lib.Loaded());
    EXPECT_EQ(CreateAudioConfLib("none")->BackendName(), "none");
    EXPECT_EQ(CreateAudioConfLib("simulated")->BackendName(), "simulated");
    EXPECT_EQ(CreateAudioConfLib("alsa")->BackendName(), "alsa");
    EXPECT_FALSE(CreateAudioConfLib("bogus")->Loaded());
}

TEST(AlsaConfLib, HeadsetCardMixerWhenPresent) {
    const std::string card = AlsaConfLib::FindHeadsetCard();
    if (card.empty())
        GTEST_SKIP() << "no headset sound card (USB 0c76:1630) on this machine";
    AlsaConfLib lib;
    ASSERT_EQ(lib.ConfLibInit(), kOk);
    lib.CreateDeviceList();
    DeviceDesc mic;
    ASSERT_TRUE(lib.GetDeviceById(kRecordingList, 0, mic));
    PropertyBuffer value;
    EXPECT_EQ(lib.PropertyControl(mic, "Enable_MAGICVOICE", value, nullptr, Direction::Read),
              kNotSupported);
    if (lib.PropertyControl(mic, "MuteControl", value, nullptr, Direction::Read) == kOk) {
        const auto mute = value.TextAsInt();
        ASSERT_TRUE(mute);
        value.SetInt(static_cast<std::int32_t>(*mute));
        EXPECT_EQ(lib.PropertyControl(mic, "MuteControl", value, nullptr, Direction::Write), kOk)
            << "writing the state it has";
    }
}

} // namespace
} // namespace kx::audioconf
