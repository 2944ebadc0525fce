// Every section of a device entry: written, saved, loaded again, read back;
// and read leniently from hand-made input.
#include "profile/headset_profile_data.h"
#include "profile/json_helpers.h"
#include "profile/keyboard_profile_data.h"
#include "profile/mouse_profile_data.h"

#include "profile_test_support.h"

namespace kx {
namespace {

using test::WriteText;

// Gives the tests two ways into a profile object: through its own writers and a saved file, or
// through JSON written by hand that the writers would not produce.
class SectionsTest : public test::ProfileTest {
protected:
    // Saves `from` into a fresh file and loads it into `to`.
    template <class Data> void RoundTrip(Data& from, Data& to) {
        // A failed ASSERT in here leaves only this helper; the calling test goes on and reports
        // its own mismatches as well.
        from.SetProfilePath(Path("p.Json"));
        ASSERT_TRUE(from.SaveDevice());
        to.LoadDevice(Path("p.Json"));
        // Loaded, as opposed to Created, shows that the saved file itself was read and not
        // replaced by a new profile.
        ASSERT_EQ(to.LastLoadResult(), LoadResult::Loaded);
    }
    // Wraps one device entry in the "Device" array, so a test spells out only the part it is
    // about. The load result is not checked here, because some tests pass an entry that is not
    // even an object.
    template <class Data> void Load(Data& data, const std::string& entryJson) {
        WriteText(Path("in.Json"), "{\"Device\": [" + entryJson + "]}");
        data.LoadDevice(Path("in.Json"));
    }
};

TEST_F(SectionsTest, CommonSectionsRoundTrip) {
    CBasicProfiledata out, in;
    // Brace values go to the fields by position, so reordering the struct's fields changes what
    // these numbers test.
    LightSetting light{5, 3, 2, 1, 1, 10, 20, 30, {0, 0}, 0, 4, 2, 7};
    AudioLightSetting audio{2, 1, 2, 3, 4, 5, 6, 1, 1};
    out.WriteLightInfo(light);
    out.WriteAudioLightInfo(audio);
    out.WriteKeyList({{0, {0x20, 0x00, 0x04}, 0, 0, {}, 0}, {1, {0x01, 0x02, 0x01}, 0, 1, {}, 0}});
    RoundTrip(out, in);
    EXPECT_EQ(in.ReadLightInfo(), light);
    EXPECT_EQ(in.ReadAudioLightInfo(), audio);
    std::vector<KeyListEntry> keys = in.ReadKeyList();
    ASSERT_EQ(keys.size(), 2u);
    EXPECT_EQ(keys[1].current, (KeyCode{0x01, 0x02, 0x01}));
    EXPECT_EQ(keys[1].position, 1);
    // The three bytes are stored as one integer, first byte highest: 0x01, 0x02, 0x01 becomes
    // 65536 + 512 + 1 = 66049. ActiveDocument() is the device entry itself, so no "Device" level
    // appears in the path.
    EXPECT_EQ(in.ActiveDocument()["KeyList"][1]["Assignment"].asInt(), 1 * 65536 + 2 * 256 + 1);
}

TEST_F(SectionsTest, KeyboardSectionsRoundTrip) {
    CKeyboardProfiledata out, in;
    KeyboardSystemSettings system{12, 3, 1, 4, 5, 1, 1, 4, 1};
    std::vector<PerKeyColor> colors{{255, 0, 0, 255}, {1, 2, 3, 4}};
    out.WriteSystemSettings(system);
    // Group 3 is written into a document that has no groups 0 to 2. Note the argument order: the
    // writer takes the colours and then the group, the reader takes the group and then the number
    // of colours.
    ASSERT_TRUE(out.WriteProfileColors(colors, 3));
    out.WriteColorGroupIndex(3);
    RoundTrip(out, in);
    EXPECT_EQ(in.ReadSystemSettings(), system);
    EXPECT_EQ(in.ReadProfileColors(3, 2), colors);
    EXPECT_EQ(in.ReadColorGroupIndex(), 3);
}

TEST_F(SectionsTest, MouseSectionsRoundTrip) {
    CMouseProfiledata out, in;
    // 1600 and 800 do not fit into one byte, so a stage value cut to 8 bits on its way would show
    // up here.
    std::vector<DpiStage> stages{{1, 0, 14, 14, 255, 0, 0}, {0, 1, 1600, 800, 0, 0, 255}};
    MouseSystemSettings system{500, 10, 1, 0, 3, 2};
    out.WriteDpiStages(stages);
    out.SetActiveDpiStage(1);
    out.WriteSystemSettings(system);
    RoundTrip(out, in);
    EXPECT_EQ(in.ReadDpiStages(), stages);
    EXPECT_EQ(in.GetActiveDpiStage(), 1);
    EXPECT_EQ(in.ReadSystemSettings(), system);
    // Checks two stored keys by name, since a round trip would also pass if reader and writer
    // shared a wrong key. The odd spelling below is part of the file format and must stay as it
    // is.
    EXPECT_EQ(in.ActiveDocument()["ReportStages"]["StageActive"].asInt(), 2);
    EXPECT_EQ(in.ActiveDocument()["SystemStages"]["WheelScorlllinse"].asInt(), 3);
}

TEST_F(SectionsTest, HeadsetSectionsRoundTrip) {
    CDi6533Profiledata out, in;
    HeadsetSystemSettings settings{1, 3, 13, 1, 1, 55, 0, -1};
    // Includes negative bands, which must come back with their sign.
    std::vector<std::int32_t> bands{7, 14, -13, -6, -1, 8, 13, 7, 2, 6};
    out.WriteHeadsetSettings(settings);
    // The equaliser writers report whether they accepted the index, so a refused write fails here
    // and not later as a puzzling mismatch.
    ASSERT_TRUE(out.WriteEqPreset(6, bands));
    ASSERT_TRUE(out.WriteCustomEq(1, bands));
    out.WriteCustomEqNames({"Bass", "Voice"});
    RoundTrip(out, in);
    EXPECT_EQ(in.ReadHeadsetSettings(), settings);
    EXPECT_EQ(in.ReadEqPreset(6), bands);
    EXPECT_EQ(in.ReadCustomEq(1), bands);
    EXPECT_EQ(in.ReadCustomEqNames(), (std::vector<std::string>{"Bass", "Voice"}));
}

TEST_F(SectionsTest, ValuesAreTruncatedToTheirFieldWidth) {
    CMouseProfiledata data;
    Load(data, R"({"LightInfo": {"SelectItem": 257, "MultiColor": 5, "Red": -1},
        "DPIStages": {"StageDPIs": [ {"StageDPIX": 70000, "StageDPIY": 1600} ]},
        "SystemStages": {"MouseSpeed": 65537},
        "KeyList": [ {"Assignment": 16909060} ]})");
    LightSetting light = data.ReadLightInfo();
    // Only the low 8 bits are kept: 257 is 0x101 and reads as 1, and in the same way -1 reads as
    // 255 for red. MultiColor is a flag, so 5 reads as 1.
    EXPECT_EQ(light.mode, 1);
    EXPECT_EQ(light.multicolor, 1);
    EXPECT_EQ(light.red, 255);
    std::vector<DpiStage> stages = data.ReadDpiStages();
    ASSERT_EQ(stages.size(), 1u);
    // 70000 - 65536 = 4464: a stage value keeps its low 16 bits, while 1600 fits and stays
    // unchanged.
    EXPECT_EQ(stages[0].x, 4464);
    EXPECT_EQ(stages[0].y, 1600);
    EXPECT_EQ(data.ReadSystemSettings().mouseSpeed, 1);
    // Of the four bytes the highest, 0x01, is dropped, and the other three form the key code.
    EXPECT_EQ(data.ReadKeyList()[0].current, (KeyCode{0x02, 0x03, 0x04})); // 0x01020304
    // A flag is written back as 0 or 1; the full 16 bits of a stage are kept.
    data.WriteLightInfo(light);
    data.WriteDpiStages(stages);
    EXPECT_EQ(data.ActiveDocument()["LightInfo"]["MultiColor"].asInt(), 1);
    EXPECT_EQ(data.ActiveDocument()["DPIStages"]["StageDPIs"][0]["StageDPIY"].asInt(), 1600);
}

TEST_F(SectionsTest, WrongTypesAndMissingMembersReadAsZero) {
    // Four degrees of wrong input: sections and members of the wrong type, null or unusable array
    // elements, an empty entry, and an entry that is a plain number. Numbers given as strings,
    // such as "3", are not converted but read as zero.
    const char* entries[] = {
        R"({"LightInfo": {"SelectItem": "3", "Light": [1], "Fx": {}}, "KeyList": {"a": 1},
            "SystemStages": 5, "LightList": "x", "AudioLightInfo": [],
            "CustomLightMode": {"CustomLightModeGroupIndex": "2"}})",
        R"({"LightInfo": null, "KeyList": [ "x", 3, null ], "SystemStages": {"Repeat": "5"}})",
        R"({})",
        R"(7)",
    };
    for (const char* entry : entries) {
        // A new object for each entry, so no value can be left over from the one before.
        CKeyboardProfiledata data;
        // JsonCpp throws when a value is accessed as a type it cannot convert to, so the readers
        // have to check the type first. An exception would be reported here as a failure.
        EXPECT_NO_THROW({
            Load(data, entry);
            EXPECT_EQ(data.ReadLightInfo(), LightSetting{}) << entry;
            EXPECT_EQ(data.ReadAudioLightInfo(), AudioLightSetting{}) << entry;
            EXPECT_TRUE(data.ReadLightList().empty()) << entry;
            EXPECT_EQ(data.ReadColorGroupIndex(), 0) << entry;
            for (const KeyListEntry& key : data.ReadKeyList()) {
                // How many entries come back for unusable elements is left open; those that do
                // must have an empty code.
                EXPECT_EQ(key.current, KeyCode{}) << entry;
            }
            EXPECT_EQ(data.ReadSystemSettings(), KeyboardSystemSettings{}) << entry;
        });
    }
}

TEST_F(SectionsTest, LightInfoWithoutFxReadsDirectionZero) {
    CBasicProfiledata data;
    Load(data, R"({"LightInfo": {"SelectItem": 2, "Light": 3, "MultiColor": 5}})");
    LightSetting light = data.ReadLightInfo();
    // Only the member whose source is missing falls back to zero; the rest of the section is still
    // read.
    EXPECT_EQ(light.direction, 0);
    EXPECT_EQ(light.brightness, 3);
    EXPECT_EQ(light.multicolor, 1);
}

TEST_F(SectionsTest, LightListMarksPresentElementsValid) {
    CBasicProfiledata data;
    // List elements use other keys than LightInfo, for instance LEDREGMode where LightInfo has
    // SelectItem. A boolean direction is accepted and reads as 1.
    Load(data, R"({"LightList": [ {"LEDREGMode": 4, "LEDDirection": true, "LEDMultiColor": 3,
        "red": 9}, null, 5 ]})");
    std::vector<LightSetting> list = data.ReadLightList();
    ASSERT_EQ(list.size(), 3u);
    EXPECT_EQ(list[0].valid, 1);
    EXPECT_EQ(list[0].mode, 4);
    EXPECT_EQ(list[0].direction, 1);
    EXPECT_EQ(list[0].multicolor, 1);
    EXPECT_EQ(list[0].red, 9);
    // Unusable elements are kept as default entries and not dropped, so an index in the result
    // still matches the index in the file.
    EXPECT_EQ(list[1], LightSetting{});
    EXPECT_EQ(list[2], LightSetting{});
}

TEST_F(SectionsTest, KeyListWriteChangesOnlyAssignmentsOfGivenEntries) {
    CBasicProfiledata data;
    Load(data, R"({"KeyList": [ {"Assignment": 1, "DefaultAssignment": 11},
        {"Assignment": 2, "DefaultAssignment": 12}, {"Assignment": 3, "DefaultAssignment": 13} ]})");
    std::vector<KeyListEntry> keys = data.ReadKeyList();
    // Passes two of three entries, so the third must keep its assignment of 3.
    keys.resize(2);
    keys[0].current = UnpackKeyCode(100);
    keys[1].current = UnpackKeyCode(200);
    data.WriteKeyList(keys);
    const Json::Value& list = data.ActiveDocument()["KeyList"];
    EXPECT_EQ(list[0]["Assignment"].asInt(), 100);
    EXPECT_EQ(list[1]["Assignment"].asInt(), 200);
    EXPECT_EQ(list[2]["Assignment"].asInt(), 3);
    for (int i = 0; i < 3; ++i) {
        // The defaults 11, 12 and 13 stay, as writing the key list touches only the current
        // assignment.
        EXPECT_EQ(list[i]["DefaultAssignment"].asInt(), 11 + i);
    }
}

TEST_F(SectionsTest, MissingColourGroupIsFilledWithZerosAndSaved) {
    CKeyboardProfiledata data;
    Load(data, "{}");
    data.SetProfilePath(Path("in.Json"));
    // Reading has a side effect: the missing group is created in the document with 104 zero
    // colours. The save that follows then makes it permanent.
    std::vector<PerKeyColor> colors = data.ReadProfileColors(2, 104);
    EXPECT_EQ(colors, std::vector<PerKeyColor>(104));
    ASSERT_TRUE(data.SaveDevice());
    // Group 2 is looked up by index in the saved file, so it must land at its own position
    // although groups 0 and 1 were never given.
    Json::Value group =
        json::ParseJsonFile(Path("in.Json"))["Device"][0]["CustomLightMode"]["LightColorInfo"][2];
    ASSERT_EQ(group.size(), 104u);
    EXPECT_EQ(group[103]["Alpha"].asInt(), 0);
}

TEST_F(SectionsTest, ColourGroupHolesAreFilledAndBoundsRefused) {
    CKeyboardProfiledata data;
    // One group with a colour and a null. Asking for three colours keeps the first, replaces the
    // null and appends the third.
    Load(data, R"({"CustomLightMode": {"LightColorInfo": [ [ {"Red": 5, "Alpha": 9}, null ] ]}})");
    std::vector<PerKeyColor> colors = data.ReadProfileColors(0, 3);
    EXPECT_EQ(colors[0], (PerKeyColor{5, 0, 0, 9}));
    EXPECT_EQ(colors[1], PerKeyColor{});
    EXPECT_TRUE(data.ActiveDocument()["CustomLightMode"]["LightColorInfo"][0][2].isObject());
    // The limits are exclusive for the group index and inclusive for the colour count. A refused
    // read returns an empty list, not zeros.
    EXPECT_TRUE(data.ReadProfileColors(kMaxColorGroups, 1).empty());
    EXPECT_TRUE(data.ReadProfileColors(-1, 1).empty());
    EXPECT_TRUE(data.ReadProfileColors(0, kMaxGroupColors + 1).empty());
    // The index has to be refused before the array is touched, since JsonCpp would otherwise
    // extend it. The size of 1 below shows that no refused call added a group.
    EXPECT_FALSE(data.WriteProfileColors({PerKeyColor{}}, 1 << 30));
    EXPECT_EQ(data.ActiveDocument()["CustomLightMode"]["LightColorInfo"].size(), 1u);
}

TEST_F(SectionsTest, ProfileSwitchDoesNotKeepStagesOfPreviousProfile) {
    // Builds a device entry with n stages whose X values count up from 100, so each stage can be
    // told apart.
    auto stages = [](int n) {
        std::string list;
        for (int i = 0; i < n; ++i) {
            list += (i ? "," : "") + std::string(R"({"StageActive": 1, "StageDPIX": )") +
                    std::to_string(100 + i) + "}";
        }
        return R"({"DPIStages": {"StageActive": 2, "StageDPIs": [)" + list + "]}}";
    };
    // One object is reused for all three loads on purpose: leftovers of the seven stages would
    // show after the shorter lists.
    CMouseProfiledata data;
    Load(data, stages(7));
    ASSERT_EQ(data.ReadDpiStages().size(), 7u);
    Load(data, stages(5));
    std::vector<DpiStage> now = data.ReadDpiStages();
    ASSERT_EQ(now.size(), 5u);
    // The last of five stages has 100 + 4 = 104.
    EXPECT_EQ(now[4].x, 104);
    Load(data, "{}");
    EXPECT_TRUE(data.ReadDpiStages().empty());
    EXPECT_EQ(data.GetActiveDpiStage(), 0);
}

TEST_F(SectionsTest, WritingFewerStagesShortensTheStoredList) {
    CMouseProfiledata data;
    Load(data, R"({"DPIStages": {"StageDPIs": [ {"StageDPIX": 1, "Note": "kept"}, {}, {} ]}})");
    std::vector<DpiStage> stages = data.ReadDpiStages();
    // Drops two of the three stages that were read, so the write has to remove elements as well as
    // change one.
    stages.resize(1);
    stages[0].x = 50;
    data.WriteDpiStages(stages);
    const Json::Value& stored = data.ActiveDocument()["DPIStages"]["StageDPIs"];
    ASSERT_EQ(stored.size(), 1u);
    EXPECT_EQ(stored[0]["StageDPIX"].asInt(), 50);
    // A member the program does not know survives, because the write updates the existing element
    // and does not build a new one.
    EXPECT_EQ(stored[0]["Note"].asString(), "kept");
}

TEST_F(SectionsTest, CorrectionsAreReadInOrder) {
    CMouseProfiledata data;
    Load(data, R"({"CorrectInfo": [ {"CorrectName": "Low", "CorrectPixThresh": 4,
        "CorrectMinSq": 2, "CorrectSelect": 0}, {"CorrectName": 3, "CorrectSelect": 300} ]})");
    std::vector<CorrectionEntry> list = data.ReadCorrections();
    ASSERT_EQ(list.size(), 2u);
    EXPECT_EQ(list[0], (CorrectionEntry{4, 2, 0, "Low"}));
    // The name 3 is not a string and reads as empty, the two missing numbers read as 0, and 300 is
    // cut to 8 bits: 300 - 256 = 44.
    EXPECT_EQ(list[1], (CorrectionEntry{0, 0, 44, ""}));
}

TEST_F(SectionsTest, EqualiserTypeSelectsPresetWithinBounds) {
    CDi6533Profiledata data;
    Load(data, R"({"EQHzValueInfo": [ [], [ {"value": 1}, {"value": 2} ], [],
        [ {"value": 3} ] ]})");
    struct Case {
        int type;
        std::int32_t firstBand; // -1: no preset
    };
    // Types 0, 14 and -5 fall back to preset 1, and type 3 finds its own. Type 12 has no data yet
    // and is filled with zeros, whereas 13 yields no preset at all.
    const Case cases[] = {{0, 1}, {1, 1}, {14, 1}, {-5, 1}, {3, 3}, {12, 0}, {13, -1}};
    for (const Case& c : cases) {
        std::vector<std::int32_t> bands = data.ReadEqPreset(c.type);
        if (c.firstBand < 0) {
            EXPECT_TRUE(bands.empty()) << c.type;
            continue;
        }
        // The result has ten bands even where the file holds one or two; the others are zero.
        ASSERT_EQ(bands.size(), 10u) << c.type;
        EXPECT_EQ(bands[0], c.firstBand) << c.type;
    }
    // Missing bands and presets were filled in; type 13 added nothing.
    const Json::Value& presets = data.ActiveDocument()["EQHzValueInfo"];
    // Reading type 12 extended the array to the indexes 0 to 12, which makes 13 elements.
    EXPECT_EQ(presets.size(), 13u);
    EXPECT_EQ(presets[1].size(), 10u);
    EXPECT_EQ(presets[1][1]["value"].asInt(), 2);
    EXPECT_EQ(presets[12][9]["value"].asInt(), 0);
    EXPECT_FALSE(data.WriteEqPreset(13, std::vector<std::int32_t>(10, 1)));
}

TEST_F(SectionsTest, UserPresetsAreBoundedAndRemovable) {
    CDi6533Profiledata data;
    Load(data, "{}");
    EXPECT_TRUE(data.ReadCustomEq(kMaxUserEqPresets).empty());
    EXPECT_TRUE(data.ReadCustomEq(-1).empty());
    EXPECT_FALSE(data.WriteCustomEq(1 << 30, {1}));
    // The refused write must not leave even an empty array behind.
    EXPECT_TRUE(data.ActiveDocument()["CustomEQHzValueInfo"].isNull());
    data.WriteCustomEqNames({"A", "B", "C"});
    for (int i = 0; i < 3; ++i) {
        // Each band holds the number of its slot, so a preset that moves can be recognised.
        data.WriteCustomEq(i, std::vector<std::int32_t>(10, i));
    }
    // Removes the name and the bands together. Slot 2 moves down to slot 1, so the bands read
    // there are now all 2.
    ASSERT_TRUE(data.RemoveCustomEq(1));
    EXPECT_EQ(data.ReadCustomEqNames(), (std::vector<std::string>{"A", "C"}));
    EXPECT_EQ(data.ReadCustomEq(1), std::vector<std::int32_t>(10, 2));
    // Five names more than the limit: the surplus is cut off and the write is not refused as a
    // whole.
    std::vector<std::string> many(kMaxUserEqPresets + 5, "x");
    data.WriteCustomEqNames(many);
    EXPECT_EQ(data.ReadCustomEqNames().size(), static_cast<std::size_t>(kMaxUserEqPresets));
}

} // namespace
} // namespace kx
