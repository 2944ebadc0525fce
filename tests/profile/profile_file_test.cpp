// Loading, repairing and saving whole profile files.
#include "profile/basic_profile_data.h"
#include "profile/json_helpers.h"

#include "profile_test_support.h"

namespace kx {
namespace {

using test::ReadText;
using test::WriteText;

// SelectItem 3 serves as the mark of the template: where a test finds 3, the section came from
// here and not from the profile.
constexpr const char* kTemplate = R"({
   "Device" : [ { "LightInfo" : { "SelectItem" : 3, "Light" : 4 } } ],
   "profilename" : "template", "profileUUID" : ""
})";

// Gives data_ a template but no profile path. LoadDevice is told its file directly, while
// SaveDevice uses the path from SetProfilePath, so tests that save have to set it first.
class ProfileFileTest : public test::ProfileTest {
protected:
    void SetUp() override {
        WriteText(Path("keyboard.Json"), kTemplate);
        data_.SetDefaultPath(Path("keyboard.Json"));
    }
    // Reads the file back from disk, so the checks see what was written and not what data_ holds
    // in memory.
    Json::Value Root(const std::string& name) { return json::ParseJsonFile(Path(name)); }

    CBasicProfiledata data_;
};

TEST_F(ProfileFileTest, MissingFileIsCreatedFromTemplateInStyledForm) {
    const Json::Value& entry = data_.LoadDevice(Path("p.Json"));
    EXPECT_EQ(data_.LastLoadResult(), LoadResult::Created);
    EXPECT_EQ(entry["LightInfo"]["SelectItem"].asInt(), 3);
    Json::Value root = Root("p.Json");
    // The entry in memory and the one in the new file must agree, or the next save would change a
    // profile nobody edited.
    EXPECT_EQ(root["Device"][0], entry);
    EXPECT_EQ(ReadText(Path("p.Json")), json::StyledText(root));
}

TEST_F(ProfileFileTest, FileWithoutDeviceKeepsNameAndIdentifier) {
    WriteText(Path("p.Json"),
              R"({"profilename": "Work", "profileUUID": "2021_03_07_14_05_09_042"})");
    data_.LoadDevice(Path("p.Json"));
    // The text is valid JSON that only lacks "Device", so the template supplies that member and
    // the rest of the file stays.
    EXPECT_EQ(data_.LastLoadResult(), LoadResult::Repaired);
    Json::Value root = Root("p.Json");
    EXPECT_EQ(root["profilename"].asString(), "Work");
    EXPECT_EQ(root["profileUUID"].asString(), "2021_03_07_14_05_09_042");
    EXPECT_EQ(root["Device"][0]["LightInfo"]["SelectItem"].asInt(), 3);
    EXPECT_FALSE(std::filesystem::exists(Path("p.Json.bak"))); // nothing was lost
}

TEST_F(ProfileFileTest, DamagedFileIsKeptAsBackupBeforeRepair) {
    // Damage at four depths: text cut off, a root that is no object, a Device that is no array,
    // and an entry that is no object.
    const std::string damaged[] = {
        "{\"profilename\": \"Work\", \"Device\": [ {\"LightInfo\": ",
        "[1, 2, 3]",
        R"({"profilename": "Work", "Device": 5})",
        R"({"profilename": "Work", "Device": [7]})",
    };
    for (const std::string& text : damaged) {
        WriteText(Path("p.Json"), text);
        // Clears the backup of the previous round, so the text compared below can only come from
        // this one.
        std::filesystem::remove(Path("p.Json.bak"));
        data_.LoadDevice(Path("p.Json"));
        EXPECT_EQ(data_.LastLoadResult(), LoadResult::Repaired) << text;
        EXPECT_EQ(ReadText(Path("p.Json.bak")), text);
        EXPECT_EQ(Root("p.Json")["Device"][0]["LightInfo"]["SelectItem"].asInt(), 3) << text;
    }
    // Members that could be kept are kept.
    EXPECT_EQ(Root("p.Json")["profilename"].asString(), "Work");
}

TEST_F(ProfileFileTest, UnreadableFileIsNeverOverwritten) {
    // A folder in place of the profile is something that exists but cannot be read as a file. It
    // must not be handled like a missing file, which would be created from the template.
    std::filesystem::create_directory(Path("p.Json"));
    WriteText(Path("p.Json/inside"), "user data");
    data_.SetProfilePath(Path("p.Json"));
    data_.LoadDevice(Path("p.Json"));
    EXPECT_EQ(data_.LastLoadResult(), LoadResult::Unreadable);
    EXPECT_EQ(data_.ReadLightInfo().mode, 3); // the template serves in memory
    // The profile path is set, so the refusal comes from the unreadable file; saving the template
    // over it would lose the user's data.
    EXPECT_FALSE(data_.SaveDevice());
    EXPECT_EQ(ReadText(Path("p.Json/inside")), "user data");
}

TEST_F(ProfileFileTest, WithoutTemplateEverySectionReadsZero) {
    CBasicProfiledata bare;
    bare.SetDefaultPath(Path("missing.Json"));
    // With neither a profile nor a template there is no entry to return, and no file may be
    // created from nothing.
    EXPECT_TRUE(bare.LoadDevice(Path("p.Json")).isNull());
    EXPECT_EQ(bare.LastLoadResult(), LoadResult::NoTemplate);
    EXPECT_FALSE(std::filesystem::exists(Path("p.Json")));
    EXPECT_EQ(bare.ReadLightInfo(), LightSetting{});
    EXPECT_TRUE(bare.ReadKeyList().empty());
    EXPECT_TRUE(bare.ReadLightList().empty());
}

TEST_F(ProfileFileTest, SaveReplacesOnlyTheDeviceEntry) {
    WriteText(Path("p.Json"), R"({"profilename": "Work", "extra": [1, 2],
        "Device": [ {"LightInfo": {"SelectItem": 1}} ]})");
    data_.SetProfilePath(Path("p.Json"));
    data_.LoadDevice(Path("p.Json"));
    EXPECT_EQ(data_.LastLoadResult(), LoadResult::Loaded);
    // Reads the whole setting and changes one field, so the others are written back with the
    // values they had.
    LightSetting setting = data_.ReadLightInfo();
    setting.mode = 9;
    data_.WriteLightInfo(setting);
    ASSERT_TRUE(data_.SaveDevice());
    Json::Value root = Root("p.Json");
    EXPECT_EQ(root["profilename"].asString(), "Work");
    EXPECT_EQ(root["extra"].size(), 2u);
    EXPECT_EQ(root["Device"][0]["LightInfo"]["SelectItem"].asInt(), 9);
}

TEST_F(ProfileFileTest, SaveKeepsWhatAnotherProgramChangedMeanwhile) {
    WriteText(Path("p.Json"), R"({"profilename": "Work", "Device": [ {} ]})");
    data_.SetProfilePath(Path("p.Json"));
    data_.LoadDevice(Path("p.Json"));
    // Saves once before the outside change, so that the second save would expose a copy of the
    // file kept from the first.
    ASSERT_TRUE(data_.SaveDevice());
    // Renamed by the profile list while the device holds the profile.
    Json::Value root = Root("p.Json");
    root["profilename"] = "Renamed";
    ASSERT_TRUE(json::WriteJsonFile(Path("p.Json"), root));
    data_.WriteLightInfo(LightSetting{.mode = 4});
    // The save has to take the other members from the file as it is now. Writing back the document
    // from load time would bring "Work" back.
    ASSERT_TRUE(data_.SaveDevice());
    root = Root("p.Json");
    EXPECT_EQ(root["profilename"].asString(), "Renamed");
    EXPECT_EQ(root["Device"][0]["LightInfo"]["SelectItem"].asInt(), 4);
    // And a removed file is created again whole.
    std::filesystem::remove(Path("p.Json"));
    // With no file left to merge into, the save has to build the document from memory, including
    // the mode 4 set above.
    ASSERT_TRUE(data_.SaveDevice());
    EXPECT_EQ(Root("p.Json")["Device"][0]["LightInfo"]["SelectItem"].asInt(), 4);
}

TEST_F(ProfileFileTest, SaveReportsFailure) {
    CBasicProfiledata nowhere;
    EXPECT_FALSE(nowhere.SaveDevice()); // no profile path
    nowhere.SetProfilePath(Path("no/such/folder/p.Json"));
    EXPECT_FALSE(nowhere.SaveDevice());
    // Valid slots run from 0 to kMaxDeviceSlots - 1. A refused slot leaves the current one
    // unchanged, here the initial 0.
    EXPECT_FALSE(nowhere.SetDeviceSlot(kMaxDeviceSlots));
    EXPECT_FALSE(nowhere.SetDeviceSlot(-1));
    EXPECT_EQ(nowhere.GetDeviceSlot(), 0);
}

TEST_F(ProfileFileTest, OtherSlotGrowsDeviceArrayWithNulls) {
    WriteText(Path("p.Json"), R"({"Device": [ {"LightInfo": {"SelectItem": 1}} ]})");
    // The file has one entry, so writing slot 2 makes the array three long: entry 0 stays, entry 1
    // becomes null and entry 2 is the new object.
    ASSERT_TRUE(data_.SetDeviceSlot(2));
    data_.WriteDeviceEntry(Json::Value(Json::objectValue), Path("p.Json"));
    Json::Value root = Root("p.Json");
    ASSERT_EQ(root["Device"].size(), 3u);
    EXPECT_EQ(root["Device"][0]["LightInfo"]["SelectItem"].asInt(), 1);
    EXPECT_TRUE(root["Device"][1].isNull());
}

TEST_F(ProfileFileTest, SideDocumentEditsAnotherProfileWithoutTouchingActiveOne) {
    WriteText(Path("a.Json"), R"({"Device": [ {"KeyList": [ {"Assignment": 1} ]} ]})");
    WriteText(Path("b.Json"), R"({"Device": [ {"KeyList": [ {"Assignment": 7340289,
        "DefaultAssignment": 2097156} ]} ]})");
    data_.LoadDevice(Path("a.Json"));
    // The side document is held apart from the active one, with its own read, write and save
    // calls, so both profiles are loaded at once from here on.
    data_.LoadSideDocument(Path("b.Json"));
    std::vector<KeyListEntry> keys = data_.ReadSideKeyList();
    ASSERT_EQ(keys.size(), 1u);
    // Resets the key to its default: the stored Assignment should change from 7340289 to 2097156,
    // which also checks that a code survives unpacking and packing.
    keys[0].current = keys[0].defaultCode;
    data_.WriteSideKeyList(keys);
    ASSERT_TRUE(data_.SaveSideDocument(Path("b.Json")));
    EXPECT_EQ(Root("b.Json")["Device"][0]["KeyList"][0]["Assignment"].asInt(), 2097156);
    // The active profile still has its Assignment of 1; sharing key data between the two documents
    // would show here.
    EXPECT_EQ(data_.ReadKeyList()[0].current, UnpackKeyCode(1));
}

TEST_F(ProfileFileTest, WholeFileWriteReplacesContent) {
    WriteText(Path("p.Json"), R"({"old": 1})");
    Json::Value root(Json::objectValue);
    root["new"] = 2;
    // Nothing is merged here, unlike in SaveDevice: the "old" member must be gone afterwards.
    ASSERT_TRUE(data_.WriteWholeFile(root, Path("p.Json")));
    EXPECT_EQ(Root("p.Json"), root);
}

} // namespace
} // namespace kx
