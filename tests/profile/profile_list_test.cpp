#include "profile/profile_list.h"

#include "profile/json_helpers.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace kx {
namespace {

namespace fs = std::filesystem;
using Names = std::vector<std::string>;

TEST(ProfileNames, RulesIgnoreCase) {
    EXPECT_EQ(NextProfileName({"profile1", "Profile2"}), "profile3");
    EXPECT_EQ(NextProfileName({"profile2"}), "profile1");
    EXPECT_EQ(CopyProfileName({"a", "a copy"}, "a"), "a copy copy");
    EXPECT_EQ(CopyProfileName({"a"}, "a"), "a copy");
    EXPECT_EQ(ImportProfileName({"ABC", "abc(1)"}, "abc"), "abc(1)(2)");
    EXPECT_EQ(ImportProfileName({"ABC"}, "abc"), "abc(1)");
    EXPECT_EQ(ImportProfileName({"x"}, "abc"), "abc");
}

class ProfileListTest : public ::testing::Test {
protected:
    ProfileListTest() {
        Json::Value t;
        t["Device"][0]["LightInfo"]["Mode"] = 3;
        t["Device"][0]["CustomEQNameInfo"] = "template names";
        json::WriteJsonFile(m_dir / "template.Json", t);
    }
    ProfileList List(int type = 1) {
        ProfileList list(m_dir / "keyboard", m_dir / "template.Json", type);
        EXPECT_EQ(list.Load(), ProfileResult::Ok);
        return list;
    }
    Json::Value ListFile() { return json::ParseJsonFile(m_dir / "keyboard/ProfileList.ini"); }
    test::TempDir m_dir;
};

TEST_F(ProfileListTest, FreshListHoldsProfileOneCreatedFromTheTemplate) {
    ProfileList list = List();
    ASSERT_EQ(list.Names(), Names{"profile1"});
    const Json::Value file = json::ParseJsonFile(list.FilePath(0));
    EXPECT_EQ(file["profilename"], "profile1");
    EXPECT_EQ(file["profileUUID"], list.CurrentUuid());
    EXPECT_EQ(file["Device"][0]["LightInfo"]["Mode"], 3);
    EXPECT_EQ(ListFile()["profilelist"][0]["profilelinkmame"], "");
    EXPECT_EQ(ListFile()["profilelist"][0]["profileislink"], 0);
}

TEST_F(ProfileListTest, DamagedListIsKeptAsBackupBeforeAFreshOne) {
    fs::create_directories(m_dir / "keyboard");
    std::ofstream(m_dir / "keyboard/ProfileList.ini") << "{ \"profilelist\": [ {";
    ProfileList list = List();
    EXPECT_EQ(list.Count(), 1);
    std::ifstream bak(m_dir / "keyboard/ProfileList.ini.bak");
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(bak), {}), "{ \"profilelist\": [ {");
}

TEST_F(ProfileListTest, AddKeepsTheSelectionAndTheLimitHolds) {
    ProfileList list = List();
    for (int i = 1; i < kMaxProfiles; ++i)
        ASSERT_EQ(list.Add(), ProfileResult::Ok) << i;
    EXPECT_EQ(list.Selected(), 0) << "the list and the device stay on the same profile";
    EXPECT_EQ(ListFile()["profileselect"], 0);
    EXPECT_EQ(list.Add(), ProfileResult::LimitReached);
    EXPECT_EQ(list.Copy(), ProfileResult::LimitReached);
    std::ofstream(m_dir / "abc.json") << R"({"profilename": "x", "profileUUID": "y"})";
    EXPECT_EQ(list.Import(m_dir / "abc.json"), ProfileResult::LimitReached);
    EXPECT_EQ(list.Rename("still works"), ProfileResult::Ok);
    EXPECT_EQ(list.Delete(), ProfileResult::Ok);
    EXPECT_EQ(List().Count(), kMaxProfiles - 1);
}

TEST_F(ProfileListTest, RenameResults) {
    ProfileList list = List();
    list.Add();
    list.Add();
    ASSERT_EQ(list.Select(2), ProfileResult::Ok);
    EXPECT_EQ(list.Rename("  "), ProfileResult::EmptyName);
    EXPECT_EQ(list.Rename("PROFILE1"), ProfileResult::DuplicateName);
    EXPECT_EQ(list.Rename("Profile3"), ProfileResult::Ok);
    EXPECT_EQ(json::ParseJsonFile(list.FilePath(2))["profilename"], "Profile3");
    EXPECT_EQ(List().Names(), (Names{"profile1", "profile2", "Profile3"}));
}

TEST_F(ProfileListTest, DeletingTheFirstOfThreeSelectsIndexZeroAndRemovesItsFile) {
    ProfileList list = List();
    list.Add();
    list.Add();
    const fs::path first = list.FilePath(0);
    ASSERT_EQ(list.Delete(), ProfileResult::Ok);
    EXPECT_EQ(list.Selected(), 0);
    EXPECT_FALSE(fs::exists(first));
    EXPECT_EQ(list.Names(), (Names{"profile2", "profile3"}));
    ProfileList single = List();
    ASSERT_EQ(single.Delete(), ProfileResult::Ok);
    EXPECT_EQ(single.Delete(), ProfileResult::OnlyProfile);
}

TEST_F(ProfileListTest, SelectionOutsideTheListSelectsTheFirst) {
    ProfileList list = List();
    list.Add();
    Json::Value file = ListFile();
    file["profileselect"] = 7;
    file["profilelist"][1]["profileUUID"] = "../../escape";
    json::WriteJsonFile(m_dir / "keyboard/ProfileList.ini", file);
    ProfileList again = List();
    EXPECT_EQ(again.Selected(), 0);
    EXPECT_TRUE(again.FilePath(1).empty()) << "no file name outside the identifier form";
    EXPECT_EQ(again.Select(-3), ProfileResult::Ok);
    EXPECT_EQ(again.Selected(), 0);
}

TEST_F(ProfileListTest, CopyImportAndExport) {
    ProfileList list = List();
    std::string name;
    ASSERT_EQ(list.Copy(&name), ProfileResult::Ok);
    EXPECT_EQ(name, "profile1 copy");
    EXPECT_EQ(json::ParseJsonFile(list.FilePath(1))["Device"][0]["LightInfo"]["Mode"], 3);

    std::ofstream(m_dir / "bad.json") << R"({"profilename": "only a name"})";
    EXPECT_EQ(list.Import(m_dir / "bad.json"), ProfileResult::InvalidFile);
    std::ofstream(m_dir / "Profile1.json")
        << R"({"profilename": "x", "profileUUID": "y", "Device": [ {"LightInfo": {"Mode": 9}} ]})";
    ASSERT_EQ(list.Import(m_dir / "Profile1.json", &name), ProfileResult::Ok);
    EXPECT_EQ(name, "Profile1(1)");
    const Json::Value imported = json::ParseJsonFile(list.FilePath(2));
    EXPECT_EQ(imported["profilename"], "Profile1(1)");
    EXPECT_EQ(imported["profileUUID"], list.Entries()[2].uuid);
    EXPECT_EQ(imported["Device"][0]["LightInfo"]["Mode"], 9);

    ASSERT_EQ(list.Select(2), ProfileResult::Ok);
    ASSERT_EQ(list.Export(m_dir / "out.json"), ProfileResult::Ok);
    EXPECT_EQ(json::ParseJsonFile(m_dir / "out.json"), imported);
}

TEST_F(ProfileListTest, HeadsetResetKeepsItsOwnEqualiserPresets) {
    ProfileList list = List(kHeadsetDeviceType);
    Json::Value mine = json::ParseJsonFile(list.FilePath(0));
    mine["Device"][0]["CustomEQNameInfo"] = "my presets";
    mine["Device"][0]["CustomEQHzValueInfo"][0] = 5;
    mine["Device"][0]["LightInfo"]["Mode"] = 8;
    json::WriteJsonFile(list.FilePath(0), mine);
    ASSERT_EQ(list.Reset(), ProfileResult::Ok);
    const Json::Value reset = json::ParseJsonFile(list.FilePath(0));
    EXPECT_EQ(reset["Device"][0]["CustomEQNameInfo"], "my presets");
    EXPECT_EQ(reset["Device"][0]["CustomEQHzValueInfo"][0], 5);
    EXPECT_EQ(reset["Device"][0]["LightInfo"]["Mode"], 3);
    EXPECT_EQ(reset["profilename"], "profile1");

    ProfileList keyboard(m_dir / "kb", m_dir / "template.Json", 1);
    keyboard.Load();
    Json::Value kb = json::ParseJsonFile(keyboard.FilePath(0));
    kb["Device"][0]["CustomEQNameInfo"] = "not kept";
    json::WriteJsonFile(keyboard.FilePath(0), kb);
    ASSERT_EQ(keyboard.Reset(), ProfileResult::Ok);
    EXPECT_EQ(json::ParseJsonFile(keyboard.FilePath(0))["Device"][0]["CustomEQNameInfo"],
              "template names");
}

} // namespace
} // namespace kx
