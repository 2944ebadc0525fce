/*
 * Drives ProfileList on a real temporary folder and checks the outcome both in memory and in the
 * JSON files it leaves behind. The fixture writes a template first, and each call of List() loads
 * a new ProfileList from the same folder, so a second call acts like a restart of the program.
 * Profile data sits in one .Json file per profile, named after its identifier, while
 * ProfileList.ini holds names, order and selection. Several tests edit or damage these files
 * between two loads to pin down what Load() repairs and what it writes back.
 */
#include "profile/profile_list.h"

#include "profile/json_helpers.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iostream>
#include <set>

namespace kx {
namespace {

namespace fs = std::filesystem;
using Names = std::vector<std::string>;

TEST(ProfileNames, RulesIgnoreCase) {
    // The lowest free number wins, and names that differ only in case count as taken. With
    // profile2 alone in the list, the next name is therefore profile1 and not profile3.
    EXPECT_EQ(NextProfileName({"profile1", "Profile2"}), "profile3");
    EXPECT_EQ(NextProfileName({"profile2"}), "profile1");
    // The suffix is added to the candidate until it is free: "a copy" is taken, so the next try is
    // "a copy copy".
    EXPECT_EQ(CopyProfileName({"a", "a copy"}, "a"), "a copy copy");
    EXPECT_EQ(CopyProfileName({"a"}, "a"), "a copy");
    // The counter rises while the text grows: "abc" is taken by "ABC", "abc(1)" is taken too, and
    // the next try appends (2) to that, giving "abc(1)(2)".
    EXPECT_EQ(ImportProfileName({"ABC", "abc(1)"}, "abc"), "abc(1)(2)");
    EXPECT_EQ(ImportProfileName({"ABC"}, "abc"), "abc(1)");
    EXPECT_EQ(ImportProfileName({"x"}, "abc"), "abc");
}

class ProfileListTest : public ::testing::Test {
protected:
    // The template carries two values that later tests recognise: Mode 3 and "template names". It
    // lies beside the keyboard folder, not inside it, so a test can remove that folder and still
    // create profiles from the template.
    ProfileListTest() {
        Json::Value t;
        t["Device"][0]["LightInfo"]["Mode"] = 3;
        t["Device"][0]["CustomEQNameInfo"] = "template names";
        json::WriteJsonFile(m_dir / "template.Json", t);
    }
    // Uses EXPECT_EQ because a gtest ASSERT returns without a value and so cannot stand in a
    // function that returns a list. After a failed load the test therefore goes on with whatever
    // the list holds.
    ProfileList List(int type = 1) {
        ProfileList list(m_dir / "keyboard", m_dir / "template.Json", type);
        EXPECT_EQ(list.Load(), ProfileResult::Ok);
        return list;
    }
    // Parses the file anew on each call, so a check made after an operation sees what that
    // operation saved.
    Json::Value ListFile() { return json::ParseJsonFile(m_dir / "keyboard/ProfileList.ini"); }
    test::TempDir m_dir;
};

TEST_F(ProfileListTest, FreshListHoldsProfileOneCreatedFromTheTemplate) {
    ProfileList list = List();
    ASSERT_EQ(list.Names(), Names{"profile1"});
    const Json::Value file = json::ParseJsonFile(list.FilePath(0));
    EXPECT_EQ(file["profilename"], "profile1");
    // The identifier in the profile file must match the one in the list, since a rebuilt list has
    // to recover it from the profile file.
    EXPECT_EQ(file["profileUUID"], list.CurrentUuid());
    EXPECT_EQ(file["Device"][0]["LightInfo"]["Mode"], 3);
    // The key is spelt this way in the stored file. A missing member would read as null, which
    // equals neither "" nor 0, so these two checks also prove that the members are written.
    EXPECT_EQ(ListFile()["profilelist"][0]["profilelinkmame"], "");
    EXPECT_EQ(ListFile()["profilelist"][0]["profileislink"], 0);
}

// Matches by prefix because the rest of a backup's name varies. Directory order is unspecified, so
// callers must sort or expect a single result.
std::vector<fs::path> Backups(const fs::path& folder) {
    std::vector<fs::path> found;
    for (const fs::directory_entry& e : fs::directory_iterator(folder))
        if (e.path().filename().string().starts_with("ProfileList.ini.damaged-"))
            found.push_back(e.path());
    return found;
}

// Compares the extension with its exact case, so ProfileList.ini is not counted.
int ProfileFiles(const fs::path& folder) {
    int n = 0;
    for (const fs::directory_entry& e : fs::directory_iterator(folder))
        n += e.path().extension() == ".Json";
    return n;
}

// The umask can only be read by setting it, so it is set to 0 and put back at once. It belongs to
// the whole process: a file created by another thread in between would get too wide a mode. A mask
// of 022 gives 0644.
mode_t NewFileMode() {
    const mode_t mask = ::umask(0);
    ::umask(mask);
    return 0666 & ~mask;
}

mode_t ModeOf(const fs::path& path) {
    struct stat info {};
    ::stat(path.c_str(), &info);
    // Drops the file type bits and keeps the permission, set-id and sticky bits, so the result
    // compares directly with NewFileMode().
    return info.st_mode & 07777;
}

// Written with no permissions at all: a fresh list must not take them over.
void WriteDamaged(const fs::path& path, const std::string& text, std::uintmax_t size = 0) {
    // The temporary stream closes at the end of this statement, so the text is on disk before the
    // size and the permissions change.
    std::ofstream(path, std::ios::trunc) << text;
    if (size > 0)
        fs::resize_file(path, size); // sparse: costs no disk
    fs::permissions(path, fs::perms::none);
}

// One way to spoil the list file. The callback receives a path where nothing exists yet and must
// leave something there that Load() cannot use.
struct Damage {
    const char* what;
    std::function<void(const fs::path&)> make;
    bool byPermissionOnly = false; // root reads it anyway
};

// Covers text that does not parse, valid JSON of the wrong shape, a file one byte over the limit,
// a folder, and a sound list that cannot be opened.
const Damage kDamages[] = {
    {"not JSON", [](const fs::path& p) { WriteDamaged(p, "{ \"profilelist\": [ {"); }},
    {"an array", [](const fs::path& p) { WriteDamaged(p, "[1, 2]"); }},
    {"list not an array", [](const fs::path& p) { WriteDamaged(p, R"({"profilelist": 5})"); }},
    {"entry not an object", [](const fs::path& p) { WriteDamaged(p, R"({"profilelist": [3]})"); }},
    {"over the size limit",
     [](const fs::path& p) { WriteDamaged(p, "{}", json::kMaxJsonFileSize + 1); }},
    {"a folder in its place", [](const fs::path& p) { fs::create_directory(p); }},
    {"no read permission",
     [](const fs::path& p) { WriteDamaged(p, R"({"profilelist": [{"profilename": "x"}]})"); },
     true},
};

TEST_F(ProfileListTest, DamagedListIsSetAsideAndRebuiltFromTheProfilesInTheFolder) {
    for (const Damage& damage : kDamages) {
        SCOPED_TRACE(damage.what);
        // Permission bits do not stop root, so the list would simply load and no backup would
        // appear.
        if (damage.byPermissionOnly && ::geteuid() == 0) {
            std::cout << "[ skipped  ] " << damage.what << ": root reads any file\n";
            continue;
        }
        // Each kind of damage starts from an empty folder; a backup left by the previous kind
        // would break the count of one below.
        fs::remove_all(m_dir / "keyboard");
        ProfileList first = List();
        // Add() leaves the selection on the first profile, so Rename() changes that one and the
        // list becomes "mine", "profile2".
        ASSERT_EQ(first.Add(), ProfileResult::Ok);
        ASSERT_EQ(first.Rename("mine"), ProfileResult::Ok);
        const std::vector<ProfileEntry> before = first.Entries();
        const fs::path folder = m_dir / "keyboard";
        const fs::path listFile = folder / "ProfileList.ini";
        fs::remove(listFile);
        damage.make(listFile);
        // Taken before any load moves the file away. For the folder it stays 0, which skips the
        // size comparison below.
        const auto damagedSize = fs::is_regular_file(listFile) ? fs::file_size(listFile) : 0;

        // The first start meets the damage and rebuilds the list; the second must find a good list
        // and change nothing. Names and identifiers have to come from the profile files.
        for (int start = 0; start < 2; ++start) {
            ProfileList list = List();
            ASSERT_EQ(list.Count(), 2) << "start " << start;
            EXPECT_EQ(list.Names(), (Names{"mine", "profile2"}));
            EXPECT_EQ(list.Entries()[0].uuid, before[0].uuid);
            EXPECT_EQ(list.Entries()[1].uuid, before[1].uuid);
            EXPECT_EQ(ProfileFiles(folder), 2) << "no orphan profile piles up";
        }
        // Still one backup after two starts, so the second start did not treat the rebuilt list as
        // damaged.
        const std::vector<fs::path> backups = Backups(folder);
        ASSERT_EQ(backups.size(), 1u);
        if (damagedSize > 0) {
            EXPECT_EQ(fs::file_size(backups[0]), damagedSize);
        }
        EXPECT_EQ(ModeOf(listFile), NewFileMode());
        EXPECT_EQ(json::ParseJsonFile(listFile)["profilelist"].size(), 2u);
    }
}

TEST_F(ProfileListTest, EveryDamagedListKeepsABackupOfItsOwn) {
    List();
    const fs::path listFile = m_dir / "keyboard/ProfileList.ini";
    const std::string damaged[] = {"{ first", "{ second"};
    for (const std::string& text : damaged) {
        // Overwrites the good list that the load before it rebuilt. The second backup follows
        // directly on the first and must not replace it.
        std::ofstream(listFile, std::ios::trunc) << text;
        List();
    }
    std::vector<std::string> kept;
    for (const fs::path& backup : Backups(m_dir / "keyboard")) {
        std::ifstream in(backup);
        kept.emplace_back(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    // Puts the texts in a fixed order, as the folder may list the backups in either.
    std::sort(kept.begin(), kept.end());
    EXPECT_EQ(kept, (Names{"{ first", "{ second"}));
}

TEST_F(ProfileListTest, EntriesSharingAFileGetTheirOwnCopy) {
    for (const bool fileExists : {true, false}) {
        SCOPED_TRACE(fileExists ? "shared file exists" : "shared file missing");
        fs::remove_all(m_dir / "keyboard");
        const fs::path folder = m_dir / "keyboard";
        fs::create_directories(folder);
        const std::string id = "2026_01_02_03_04_05_006";
        Json::Value profile;
        profile["profilename"] = "a";
        profile["profileUUID"] = id;
        profile["Device"][0]["LightInfo"]["Mode"] = 6;
        if (fileExists)
            json::WriteJsonFile(folder / (id + ".Json"), profile);
        Json::Value file;
        // All three entries name the same file, so without a repair a change to one profile would
        // show up in the others.
        for (const char* name : {"a", "b", "c"}) {
            Json::Value entry;
            entry["profilename"] = name;
            entry["profileUUID"] = id;
            file["profilelist"].append(entry);
        }
        file["profileselect"] = 1;
        json::WriteJsonFile(folder / "ProfileList.ini", file);

        ProfileList list = List();
        ASSERT_EQ(list.Count(), 3);
        const std::set<std::string> ids = {list.Entries()[0].uuid, list.Entries()[1].uuid,
                                           list.Entries()[2].uuid};
        EXPECT_EQ(ids.size(), 3u);
        // A second load gives the same identifier, so the repair was saved and is not made anew at
        // each start.
        EXPECT_EQ(List().Entries()[1].uuid, list.Entries()[1].uuid) << "kept in the list file";
        // Without a shared file there was no data to hand on, so the content checks do not apply.
        if (!fileExists)
            continue;
        // The copy takes over the settings but carries the name and identifier of its own entry.
        const Json::Value copy = json::ParseJsonFile(list.FilePath(1));
        EXPECT_EQ(copy["Device"][0]["LightInfo"]["Mode"], 6);
        EXPECT_EQ(copy["profilename"], "b");
        EXPECT_EQ(copy["profileUUID"], list.Entries()[1].uuid);
        ASSERT_EQ(list.Select(0), ProfileResult::Ok);
        ASSERT_EQ(list.Delete(), ProfileResult::Ok);
        // After the deletion index 0 is the former entry "b", whose file must still hold Mode 6.
        EXPECT_EQ(json::ParseJsonFile(list.FilePath(0))["Device"][0]["LightInfo"]["Mode"], 6)
            << "deleting one entry leaves the others' data";
        EXPECT_EQ(ProfileFiles(folder), 2);
    }
}

TEST_F(ProfileListTest, AddKeepsTheSelectionAndTheLimitHolds) {
    ProfileList list = List();
    // Starts at 1 because a fresh list already holds one profile.
    for (int i = 1; i < kMaxProfiles; ++i)
        ASSERT_EQ(list.Add(), ProfileResult::Ok) << i;
    EXPECT_EQ(list.Selected(), 0) << "the list and the device stay on the same profile";
    EXPECT_EQ(ListFile()["profileselect"], 0);
    EXPECT_EQ(list.Add(), ProfileResult::LimitReached);
    EXPECT_EQ(list.Copy(), ProfileResult::LimitReached);
    std::ofstream(m_dir / "abc.json") << R"({"profilename": "x", "profileUUID": "y"})";
    EXPECT_EQ(list.Import(m_dir / "abc.json"), ProfileResult::LimitReached);
    // Renaming and deleting add no entry, so a full list must still allow them.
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
    // The selected profile is already called "profile3". The duplicate check has to leave out the
    // entry being renamed, or a change of case alone would be refused.
    EXPECT_EQ(list.Rename("Profile3"), ProfileResult::Ok);
    EXPECT_EQ(json::ParseJsonFile(list.FilePath(2))["profilename"], "Profile3");
    EXPECT_EQ(List().Names(), (Names{"profile1", "profile2", "Profile3"}));
}

TEST_F(ProfileListTest, DeletingTheFirstOfThreeSelectsIndexZeroAndRemovesItsFile) {
    ProfileList list = List();
    list.Add();
    list.Add();
    // Kept before the deletion, because afterwards index 0 stands for the next profile.
    const fs::path first = list.FilePath(0);
    ASSERT_EQ(list.Delete(), ProfileResult::Ok);
    EXPECT_EQ(list.Selected(), 0);
    EXPECT_FALSE(fs::exists(first));
    EXPECT_EQ(list.Names(), (Names{"profile2", "profile3"}));
    // Two profiles remain on disk: the first deletion leaves one, and the last one may not be
    // deleted.
    ProfileList single = List();
    ASSERT_EQ(single.Delete(), ProfileResult::Ok);
    EXPECT_EQ(single.Delete(), ProfileResult::OnlyProfile);
}

TEST_F(ProfileListTest, SelectionOutsideTheListSelectsTheFirst) {
    ProfileList list = List();
    list.Add();
    Json::Value file = ListFile();
    file["profileselect"] = 7;
    // This is not a well-formed identifier, so no path may be built from it.
    file["profilelist"][1]["profileUUID"] = "../../escape";
    json::WriteJsonFile(m_dir / "keyboard/ProfileList.ini", file);
    ProfileList again = List();
    EXPECT_EQ(again.Selected(), 0);
    EXPECT_TRUE(again.FilePath(1).empty()) << "no file name outside the identifier form";
    // An index outside the list is not an error for Select(); it falls back to the first profile.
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
    // The name comes from the file name and not from "x" inside it. "Profile1" clashes with
    // "profile1" when case is ignored, so it becomes "Profile1(1)".
    std::ofstream(m_dir / "Profile1.json")
        << R"({"profilename": "x", "profileUUID": "y", "Device": [ {"LightInfo": {"Mode": 9}} ]})";
    ASSERT_EQ(list.Import(m_dir / "Profile1.json", &name), ProfileResult::Ok);
    EXPECT_EQ(name, "Profile1(1)");
    const Json::Value imported = json::ParseJsonFile(list.FilePath(2));
    EXPECT_EQ(imported["profilename"], "Profile1(1)");
    // The identifier "y" from the imported file is replaced by a new one that matches the list
    // entry.
    EXPECT_EQ(imported["profileUUID"], list.Entries()[2].uuid);
    EXPECT_EQ(imported["Device"][0]["LightInfo"]["Mode"], 9);

    // Export() writes the selected profile, so the imported one has to be selected first.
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
    // Everything else returns to the template: Mode goes from 8 back to 3, while the two equaliser
    // members above stay.
    EXPECT_EQ(reset["Device"][0]["LightInfo"]["Mode"], 3);
    EXPECT_EQ(reset["profilename"], "profile1");

    // The same steps with a type other than headset, in a folder of its own: here the equaliser
    // names are overwritten by the template too.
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
