// The data files shipped in DefaultData/: well-formed, in the form the program
// writes, and in step with the tables built into the program.
#include "device/model/keyboard/keyboard_default_codes.h"
#include "platform/app_paths.h"
#include "profile/default_light_names.h"
#include "profile/headset_profile_data.h"
#include "profile/json_helpers.h"
#include "profile/keyboard_profile_data.h"
#include "profile/light_config.h"
#include "profile/mouse_profile_data.h"
#include "profile/timestamp_name.h"

#include "profile_test_support.h"

namespace kx {
namespace {

namespace fs = std::filesystem;

// KX_SOURCE_DIR comes from the build, so the tests read the data files in the source tree and not
// an installed copy.
const fs::path kDataFolder = fs::path(KX_SOURCE_DIR) / "DefaultData";

Json::Value Shipped(const std::string& name) {
    return json::ParseJsonFile(kDataFolder / name);
}

class ShippedDataTest : public test::ProfileTest {};

TEST(ShippedData, EveryFileParsesAndIsInStyledForm) {
    int files = 0;
    for (const auto& entry : fs::directory_iterator(kDataFolder)) {
        std::string text = test::ReadText(entry.path());
        Json::Value root;
        ASSERT_TRUE(json::ParseJsonText(text, root)) << entry.path();
        // Compares raw text, not parsed values, so a hand edit that changes only indentation or
        // line ends fails here too. Files are not filtered by extension: whatever is put in this
        // folder must be JSON in styled form.
        EXPECT_EQ(text, json::StyledText(root)) << entry.path();
        ++files;
    }
    // Without this an empty folder would pass, since the loop would check nothing.
    EXPECT_GT(files, 0);
}

TEST(ShippedData, KeyboardTemplateDefaultsEqualBuiltInCodes) {
    const Json::Value keys = Shipped("keyboard.Json")["Device"][0]["KeyList"];
    ASSERT_EQ(keys.size(), kKeyboardPositionCount);
    // Entry i of the template and row i of the built-in table describe the same position, so
    // reordering one of them means reordering the other. The template packs the three code values
    // into one integer, which is unpacked before comparing.
    for (std::size_t i = 0; i < kKeyboardPositionCount; ++i) {
        const auto& code = kKeyboardDefaultCodes[i];
        KeyCode expected{code[0], code[1], code[2]};
        const Json::Value& key = keys[static_cast<Json::ArrayIndex>(i)];
        EXPECT_EQ(UnpackKeyCode(key["DefaultAssignment"].asInt()), expected) << "position " << i;
        // A new profile starts with its keys on their defaults.
        EXPECT_EQ(key["Assignment"], key["DefaultAssignment"]) << "position " << i;
    }
}

TEST(ShippedData, LightModeListsCoverEveryFamily) {
    const Json::Value root = Shipped(std::string(kDefaultLightFileName));
    LightNameLists keyboard, mouse, pad, headset;
    ASSERT_TRUE(LoadLightNames(root, kKindKeyboard, keyboard));
    ASSERT_TRUE(LoadLightNames(root, kKindMouse, mouse));
    ASSERT_TRUE(LoadLightNames(root, kKindMousePad, pad));
    ASSERT_TRUE(LoadLightNames(root, kKindHeadset, headset));
    // An ASSERT, because the next two lines index entries 29 and 30 directly.
    ASSERT_EQ(keyboard.modes.size(), 31u);
    EXPECT_EQ(keyboard.modes[29].value, 29); // music modes, sent as 0xFE
    EXPECT_EQ(keyboard.modes[30].value, 30);
    EXPECT_EQ(mouse.modes.size(), 12u);
    EXPECT_EQ(pad.modes.size(), headset.modes.size());
    for (const LightNameLists* lists : {&keyboard, &mouse, &pad, &headset}) {
        EXPECT_FALSE(lists->areas.empty());
        // The round trip also shows that values are unique within a list: if two modes shared one,
        // the lookup could return only one of their indexes. Values must fit a byte too, since the
        // cast would turn 256 into 0.
        for (std::size_t i = 0; i < lists->modes.size(); ++i) {
            EXPECT_FALSE(lists->modes[i].name.empty());
            // Every value maps back to its own index.
            auto value = static_cast<std::uint8_t>(lists->modes[i].value);
            EXPECT_EQ(ModeIndexFromValue(lists->modes, value), static_cast<int>(i));
        }
    }
}

TEST(ShippedData, EveryCustomEffectHasAnEffectFile) {
    const Json::Value config = Shipped(std::string(kLightConfigName));
    // Relies on the device kinds being consecutive numbers from keyboard to headset.
    for (int kind = kKindKeyboard; kind <= kKindHeadset; ++kind) {
        std::vector<CustomEffect> effects = CustomEffectsOf(config, kind);
        EXPECT_FALSE(effects.empty()) << kind;
        for (const CustomEffect& effect : effects) {
            EXPECT_FALSE(effect.name.empty());
            auto file = EffectFilePath(kDataFolder, effect.guid);
            // Must stop the test on failure, because the path is dereferenced on the next line.
            ASSERT_TRUE(file.has_value()) << effect.guid;
            EXPECT_FALSE(ReadEffectFile(*file).empty()) << effect.guid;
        }
    }
}

TEST(ShippedData, FactoryPresetFilesHoldWhatTheirReadersExpect) {
    const Json::Value colors = Shipped("color_option_info.config")["coloroptioninfo"];
    EXPECT_EQ(colors["palletDialogcoloroption"].size(), 20u);
    EXPECT_EQ(colors["palletDialogcollectcoloroption"].size(), 20u);
    const Json::Value audio = Shipped("AudioFile.json")["Device"]["AudioLightInfo"];
    // The two sets of members are numbered differently: names count from 1 and colours from 0, so
    // the first pass reads nStyleName1 together with nStyleR0.
    for (int i = 0; i < 4; ++i) {
        EXPECT_TRUE(audio["nStyleName" + std::to_string(i + 1)].isString());
        EXPECT_LE(audio["nStyleR" + std::to_string(i)].asInt(), 9);
    }
    for (int gun = 0; gun < 4; ++gun) {
        const Json::Value events = Shipped("ShootData_" + std::to_string(gun) + ".Shoot")["Events"];
        // 180 events are thirty bullets of six events each. Event 3 is the fourth event of the
        // first bullet, the one that carries the bullet's own delay.
        ASSERT_EQ(events.size(), 180u) << gun;
        EXPECT_EQ(events[0]["Action"].asString(), "down");
        EXPECT_TRUE(events[3]["Delay"].isInt()) << gun;
    }
}

TEST(ShippedData, HeadsetTemplateHoldsTheTwelvePresets) {
    const Json::Value presets = Shipped("HD.Json")["Device"][0]["EQHzValueInfo"];
    // Twelve presets sit in thirteen entries. Preset 6 is read below at index 6, so the index is
    // the preset number and not one less.
    ASSERT_EQ(presets.size(), 13u);
    const int preset6[] = {7, 14, -13, -6, -1, 8, 13, 7, 2, 6};
    for (int band = 0; band < 10; ++band) {
        EXPECT_EQ(presets[6][band]["value"].asInt(), preset6[band]);
    }
}

// A user folder made from the templates reads every section without having to
// fill anything in: the templates are complete.
TEST_F(ShippedDataTest, ProfilesCreatedFromTemplatesAreCompleteAndStyled) {
    // The template path must be set before LoadDevice, because the user file does not exist yet
    // and has to be made from the template; the Created result confirms that this happened. A
    // failed ASSERT in here leaves only the lambda, and the test goes on with the next device.
    auto create = [&](CBasicProfiledata& data, const char* family) {
        data.SetDefaultPath(paths::DefaultTemplatePath(kDataFolder, family));
        fs::path file = Folder() / (std::string(family) + ".Json");
        data.LoadDevice(file);
        ASSERT_EQ(data.LastLoadResult(), LoadResult::Created) << family;
        Json::Value root = json::ParseJsonFile(file);
        EXPECT_EQ(test::ReadText(file), json::StyledText(root));
    };
    CKeyboardProfiledata keyboard;
    create(keyboard, "keyboard");
    // A copy taken before the reads. A read that had to fill in a missing value would change the
    // active document, so the comparison after the loop shows that the template lacked nothing.
    Json::Value before = keyboard.ActiveDocument();
    EXPECT_EQ(keyboard.ReadKeyList().size(), kKeyboardPositionCount);
    int groups = static_cast<int>(before["CustomLightMode"]["LightColorInfo"].size());
    // With no groups the loop below would read nothing and the comparison would prove nothing.
    EXPECT_GT(groups, 0);
    for (int g = 0; g < groups; ++g) {
        keyboard.ReadProfileColors(g, static_cast<int>(kKeyboardPositionCount));
    }
    EXPECT_EQ(keyboard.ActiveDocument(), before);

    CMouseProfiledata mouse;
    create(mouse, "mouse");
    EXPECT_EQ(mouse.ReadKeyList().size(), 11u);
    EXPECT_EQ(mouse.ReadDpiStages().size(), 5u);
    EXPECT_FALSE(mouse.ReadCorrections().empty());

    CDi6533Profiledata headset;
    create(headset, "HD");
    // Takes a fresh copy for the headset, whose presets are read by number from 1 upwards.
    before = headset.ActiveDocument();
    for (int type = 1; type <= kBuiltInEqPresetCount; ++type) {
        headset.ReadEqPreset(type);
    }
    EXPECT_EQ(headset.ActiveDocument(), before);

    CBasicProfiledata pad;
    create(pad, "MousePad");
    EXPECT_EQ(pad.ReadLightInfo().brightness, 4);
}

TEST_F(ShippedDataTest, LightConfigurationInstallsIntoUserFolder) {
    // The configuration has to be in the user folder before it is loaded from there, and loaded
    // before an effect can be looked up.
    ASSERT_TRUE(InstallLightConfig(Folder(), kDataFolder));
    CBasicProfiledata data;
    data.LoadLightConfig(Folder() / std::string(kLightConfigName));
    data.SetLightEffectLookup(kKindMouse, 12);
    LightSetting setting;
    // The mouse list holds twelve modes, indexes 0 to 11, so 12 is the first index past them and
    // has to resolve to a custom effect.
    setting.mode = 12;
    data.WriteLightInfo(setting);
    EXPECT_FALSE(data.ReadLightEffect().empty());
}

} // namespace
} // namespace kx
