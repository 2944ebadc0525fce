// Custom light effects and the light mode name lists.
#include "profile/basic_profile_data.h"
#include "profile/default_light_names.h"
#include "profile/json_helpers.h"
#include "profile/light_config.h"

#include "profile_test_support.h"

namespace kx {
namespace {

using test::WriteText;

// Two different shapes of identifier, both accepted; with ".light" added each one names an effect
// file beside the configuration.
constexpr const char* kGuidA = "3F2A9C41-7B1E-4D5A-9E0C-52A1D8B6F301";
constexpr const char* kGuidB = "2021_03_07_14_05_09_042";

// Builds a small configuration folder and a minimal device for each test, then reads effects
// through the same calls for all of them.
class LightConfigTest : public test::ProfileTest {
protected:
    // Row 0 lists "A" and "Up", row 1 lists "B". A mode picks an entry within the selected row.
    void SetUp() override {
        std::filesystem::create_directory(Path("user"));
        WriteText(Path("user/zenth_light.config"), std::string(R"({"LightInfo": [
            [ {"LightName": "A", "Guid": ")") + kGuidA +
                                                       R"("}, {"LightName": "Up", "Guid": "../x"} ],
            [ {"LightName": "B", "Guid": ")" + kGuidB + R"("} ] ]})");
        // "A" has two steps. Its red value is beyond one byte on purpose, and "Cyle" is the
        // spelling the reader looks for: it ends up in repeat.
        WriteText(Path("user") / (std::string(kGuidA) + ".light"),
                  R"({"LEDEffectList": [ {"LEDREGMode": 2, "red": 300, "Time": 500, "Cyle": 3},
                  {"LEDREGMode": 4, "LEDDirection": 1} ]})");
        WriteText(Path("user") / (std::string(kGuidB) + ".light"),
                  R"({"LEDEffectList": [ {"LEDREGMode": 5} ]})");
        // This file really exists one folder above "user", where "../x" leads. An empty result for
        // that entry therefore means the name was refused, not that the file was absent.
        WriteText(Path("x.light"), R"({"LEDEffectList": [ {"LEDREGMode": 1} ]})");
        WriteText(Path("p.Json"), R"({"Device": [ {} ]})");
        data_.LoadDevice(Path("p.Json"));
    }
    // ReadLightEffect takes no mode; it uses the one stored by WriteLightInfo, so the two calls
    // belong in this order. Steps kept in data_ carry over from one call to the next, which makes
    // the order of calls within a test matter.
    std::vector<LightEffectStep> EffectFor(int mode) {
        LightSetting setting;
        setting.mode = static_cast<std::uint8_t>(mode);
        data_.WriteLightInfo(setting);
        return data_.ReadLightEffect();
    }

    CBasicProfiledata data_;
};

TEST_F(LightConfigTest, EffectIsReadFromTheConfigurationFolder) {
    data_.LoadLightConfig(Path("user/zenth_light.config"));
    // No lookup was set, so row 0 applies and effects start at mode 0: mode 0 is "A", mode 1 is
    // "Up".
    std::vector<LightEffectStep> steps = EffectFor(0);
    ASSERT_EQ(steps.size(), 2u);
    EXPECT_EQ(steps[0].mode, 2);
    EXPECT_EQ(steps[0].red, 44); // 300 keeps its low byte
    EXPECT_EQ(steps[0].time, 500);
    EXPECT_EQ(steps[0].repeat, 3);
    EXPECT_EQ(steps[1].direction, 1);
}

TEST_F(LightConfigTest, GuidThatIsNoIdentifierNamesNoFile) {
    data_.LoadLightConfig(Path("user/zenth_light.config"));
    EXPECT_TRUE(EffectFor(1).empty()); // "../x" would reach x.light
    EXPECT_TRUE(EffectFor(5).empty()); // no such entry
}

TEST_F(LightConfigTest, BuiltInModesKeepStepsAndRowSelectsTheKind) {
    data_.LoadLightConfig(Path("user/zenth_light.config"));
    // Selects row 1 and lets its effects start at mode 12. Mode 12 gives entry 12 - 12 = 0, which
    // is "B"; mode 13 gives entry 1, past the end of that row, and clears the steps.
    data_.SetLightEffectLookup(1, 12);
    EXPECT_TRUE(EffectFor(13).empty());
    ASSERT_EQ(EffectFor(12).size(), 1u); // first entry of row 1
    // Mode 3 lies below 12, so the one step loaded by the line before is still there. Right after
    // mode 13 the result would be empty.
    EXPECT_EQ(EffectFor(3).size(), 1u);  // a built-in mode leaves the steps as they were
}

TEST_F(LightConfigTest, WithoutConfigurationStepsStayAsTheyWere) {
    EXPECT_TRUE(EffectFor(0).empty());
    data_.LoadLightConfig(Path("user/missing.config"));
    // A configuration that is not there leaves a null document and raises no error.
    EXPECT_TRUE(data_.LightConfigDocument().isNull());
    EXPECT_TRUE(EffectFor(0).empty());
}

TEST_F(LightConfigTest, InstallCopiesOnlyWhatIsMissing) {
    std::filesystem::create_directory(Path("fresh"));
    // The target comes first, the source second. Three files arrive: the configuration and the
    // effects of kGuidA and kGuidB.
    ASSERT_TRUE(InstallLightConfig(Path("fresh"), Path("user")));
    EXPECT_TRUE(std::filesystem::exists(Path("fresh/zenth_light.config")));
    EXPECT_TRUE(std::filesystem::exists(Path("fresh") / (std::string(kGuidB) + ".light")));
    // The "../x" entry copied nothing, inside or outside the folder.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(Path("fresh")),
                            std::filesystem::directory_iterator()),
              3);
    // Stands for a user's own edit; the second install succeeds but must not overwrite it.
    WriteText(Path("fresh/zenth_light.config"), "{\"mine\": 1}");
    ASSERT_TRUE(InstallLightConfig(Path("fresh"), Path("user")));
    EXPECT_EQ(test::ReadText(Path("fresh/zenth_light.config")), "{\"mine\": 1}");
    EXPECT_FALSE(InstallLightConfig(Path("fresh2"), Path("user"))); // no such folder
}

// The effects follow the built-in modes at the same index whatever the
// length of the family's own list.
TEST(LightNames, EffectsFollowTheBuiltInModes) {
    const std::vector<LightModeEntry> own = {{"wave", true, 4}, {"off", false, 9}};
    // A named effect becomes a visible entry. One without a name is hidden but still takes its
    // index, so those after it do not shift.
    const std::vector<CustomEffect> effects = {{"Ember", kGuidA}, {"", kGuidB}};
    // builtIn is the index of the first effect. With 3 an empty entry fills index 2; with 1 the
    // family's "off" is cut off.
    const struct {
        std::size_t builtIn;
        std::vector<LightModeEntry> list;
    } cases[] = {
        {2, {own[0], own[1], {"Ember", true, 0}, {"", false, 0}}},
        {3, {own[0], own[1], {}, {"Ember", true, 0}, {"", false, 0}}}, // a mode it lacks
        {1, {own[0], {"Ember", true, 0}, {"", false, 0}}},             // one beyond its own
    };
    for (const auto& c : cases)
        EXPECT_EQ(ModeListWithEffects(own, c.builtIn, effects), c.list) << c.builtIn;
    EXPECT_EQ(ModeListWithEffects(own, 2, {}), own);
    // 2 + 300 entries would make 302; the list stops at 256, for indexes 0 to 255.
    const std::vector<CustomEffect> many(300, {"Ember", kGuidA});
    EXPECT_EQ(ModeListWithEffects(own, 2, many).size(), 256u) << "modes are one byte";
}

TEST(LightNames, RowsReplaceListsAndMissingRowsKeepThem) {
    // Each list has a single row, which serves the keyboard. The number 0 reads as not visible,
    // and 260 is kept whole though it exceeds a byte.
    Json::Value root = json::ParseJsonText(R"({
        "DefaultLightName": [ [ {"LightName": "wave", "visible": true, "value": 4},
                                {"LightName": "hidden", "visible": 0, "value": 260} ] ],
        "AreaLightName": [ [ {"LightName": "keys"} ] ]})");
    LightNameLists lists;
    // An old entry shows whether a row replaces the list or is appended to it.
    lists.areas = {"previous"};
    EXPECT_TRUE(LoadLightNames(root, kKindKeyboard, lists));
    ASSERT_EQ(lists.modes.size(), 2u);
    EXPECT_EQ(lists.modes[1], (LightModeEntry{"hidden", false, 260}));
    EXPECT_EQ(lists.areas, std::vector<std::string>{"keys"});
    // There is no row for the mouse: the call reports false and both lists keep the keyboard's
    // entries.
    EXPECT_FALSE(LoadLightNames(root, kKindMouse, lists));
    EXPECT_EQ(lists.modes.size(), 2u);
    EXPECT_EQ(lists.areas, std::vector<std::string>{"keys"});
    EXPECT_FALSE(LoadLightNames(Json::Value(), kKindKeyboard, lists));
    EXPECT_EQ(lists.modes.size(), 2u);
}

TEST(LightNames, ModeValueMappingBothWays) {
    // Value 7 occurs twice, and the first entry wins, giving index 0. A value in no entry, such as
    // 200, is returned unchanged as the index.
    std::vector<LightModeEntry> modes{{"a", true, 7}, {"b", true, 9}, {"c", false, 7}};
    EXPECT_EQ(ModeIndexFromValue(modes, 7), 0);
    EXPECT_EQ(ModeIndexFromValue(modes, 9), 1);
    EXPECT_EQ(ModeIndexFromValue(modes, 200), 200);
    EXPECT_EQ(ModeValueAt(modes, 1), std::optional<std::uint8_t>(9));
    // Index 3 is one past the end; it and a negative index give no value.
    EXPECT_FALSE(ModeValueAt(modes, 3).has_value());
    EXPECT_FALSE(ModeValueAt(modes, -1).has_value());
}

} // namespace
} // namespace kx
