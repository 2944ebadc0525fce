/*
 * Tests the macro library against real files in a temporary folder: the list in macro.config, a
 * .mac file per macro, and the .Json profiles whose keys refer to macros by number. A test
 * typically changes something through one library object and then checks the disk, by reading the
 * files directly or by loading a second library over the same folder. Damaged input is written by
 * hand before the library reads it. Because a key names a macro by its place in the list, deleting
 * one has to renumber the profiles, and several tests follow those numbers through. The last test
 * needs no folder and checks the four-byte device record.
 */
#include "macro/macro_library.h"

#include "profile/json_helpers.h"
#include "support/hostile_files.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>

namespace kx {
namespace {

namespace fs = std::filesystem;

// Builds a row through the library's own converter, so the tests hold rows in the form that saving
// and loading use. The last argument is the delay.
Json::Value Event(int type, int button, bool down, int delay) {
    return MacroEventToJson({type, button, down, delay});
}

class MacroLibraryTest : public ::testing::Test {
protected:
    // Loads a new library over the test's folder. It shares no memory with an earlier one, so what
    // it reports has really reached the disk; tests use it both to start and to check persistence.
    MacroLibrary Fresh() {
        MacroLibrary lib(m_dir.Path());
        lib.Load();
        return lib;
    }
    // Returns the file's bytes by its name inside the test folder. A file that cannot be opened
    // gives an empty string, not an error.
    std::string Read(const std::string& name) {
        std::ifstream in(m_dir / name);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
    test::TempDir m_dir;
};

TEST_F(MacroLibraryTest, DefaultNamesTakeTheLowestFreeNumber) {
    MacroLibrary lib = Fresh();
    std::string name;
    for (const char* expected : {"macro_1", "macro_2", "macro_3"}) {
        ASSERT_EQ(lib.Add(&name), MacroResult::Ok);
        EXPECT_EQ(name, expected);
    }
    // Renaming the second entry frees the number 2, which the next Add must take before 4. The new
    // macro still goes to the end of the list, as the names below show.
    ASSERT_EQ(lib.Rename(1, "Reload"), MacroResult::Ok);
    ASSERT_EQ(lib.Add(&name), MacroResult::Ok);
    EXPECT_EQ(name, "macro_2");
    EXPECT_EQ(Fresh().Names(),
              (std::vector<std::string>{"macro_1", "Reload", "macro_3", "macro_2"}))
        << "the list is on disk";
}

TEST_F(MacroLibraryTest, MacrosAddedTogetherNeverShareAFile) {
    // Added faster than the clock moves on and before any is saved: each
    // still needs its own file, or saving one shows up in the others.
    MacroLibrary lib = Fresh();
    for (int i = 0; i < 5; ++i)
        ASSERT_EQ(lib.Add(), MacroResult::Ok);
    // Only macro 0 is saved. If another entry shared its file, that entry would load this event
    // instead of an empty list.
    ASSERT_EQ(lib.SaveEvents(0, {Event(10, 4, true, 7)}), MacroResult::Ok);
    for (int i = 1; i < 5; ++i) {
        EXPECT_NE(lib.MacroFile(i), lib.MacroFile(0)) << i;
        EXPECT_TRUE(lib.LoadEvents(i).empty()) << i;
    }
}

TEST_F(MacroLibraryTest, RenameRules) {
    MacroLibrary lib = Fresh();
    lib.Add();
    lib.Add();
    struct Case {
        int index;
        const char* name;
        MacroResult result;
    };
    // The cases run in order on one library holding macro_1 and macro_2. Blank names are refused
    // even when made of spaces and tabs, and duplicates are found without regard to case, but an
    // entry does not collide with itself.
    const Case cases[] = {
        {0, "", MacroResult::EmptyName},
        {0, "  \t ", MacroResult::EmptyName},
        {0, "MACRO_2", MacroResult::DuplicateName},
        {0, "Macro_1", MacroResult::Ok}, // its own name in another case
        {5, "x", MacroResult::NoSuchMacro},
    };
    for (const Case& c : cases)
        EXPECT_EQ(lib.Rename(c.index, c.name), c.result) << c.name;
    EXPECT_EQ(lib.Names()[0], "Macro_1");
    EXPECT_STREQ(MessageKeyOf(MacroResult::DuplicateName), "message_text_5");
}

TEST_F(MacroLibraryTest, FiftyIsTheLimitForAddAndImport) {
    MacroLibrary lib = Fresh();
    for (int i = 0; i < kMaxMacros; ++i)
        ASSERT_EQ(lib.Add(), MacroResult::Ok);
    EXPECT_EQ(lib.Add(), MacroResult::LimitReached);
    // The file is well-formed, so only the full list can be the reason for refusing it.
    std::ofstream(m_dir / "walk.mac") << R"({"Events": []})";
    EXPECT_EQ(lib.Import(m_dir / "walk.mac"), MacroResult::LimitReached);
    EXPECT_EQ(Fresh().Count(), kMaxMacros);
}

// Profiles of the device: keys on macros 0..4 (type 0x70, value 1 the number).
void WriteProfile(const fs::path& path, std::vector<int> macros) {
    Json::Value keys(Json::arrayValue);
    for (size_t i = 0; i < macros.size(); ++i) {
        Json::Value k;
        // A negative number stands for a key without a macro. Macro 3 gives 0x700300: the type in
        // bits 16 to 23, the number in bits 8 to 15.
        k["Assignment"] = macros[i] < 0 ? 0x200004 : (0x70 << 16) | (macros[i] << 8);
        // Each key gets a different default, so a test can tell that a key was reset to its own
        // default and not to a neighbour's: the third key has 0x200006.
        k["DefaultAssignment"] = 0x200004 + static_cast<int>(i);
        keys.append(k);
    }
    Json::Value root;
    root["Device"][0]["KeyList"] = keys;
    json::WriteJsonFile(path, root);
}

// Reads the key assignments back in key order, from the first device entry only, which is the one
// WriteProfile fills.
std::vector<int> Assignments(const fs::path& path) {
    std::vector<int> out;
    const Json::Value root = json::ParseJsonFile(path);
    for (const Json::Value& k : root["Device"][0]["KeyList"])
        out.push_back(k["Assignment"].asInt());
    return out;
}

TEST_F(MacroLibraryTest, DeleteRenumbersEveryProfileAndRestoresDefaults) {
    MacroLibrary lib = Fresh();
    for (int i = 0; i < 5; ++i)
        lib.Add();
    ASSERT_EQ(lib.SaveEvents(2, {Event(10, 4, true, 20), Event(10, 4, false, 0)}), MacroResult::Ok);
    const fs::path macroFile = lib.MacroFile(2);
    ASSERT_TRUE(fs::exists(macroFile));
    const fs::path a = m_dir / "2026_01_02_03_04_05_006.Json";
    const fs::path b = m_dir / "2026_01_02_03_04_05_007.Json";
    // Key i holds macro i, so this one profile covers numbers below, at and above the deleted 2.
    WriteProfile(a, {0, 1, 2, 3, 4});
    // The second key already holds 0x200004 while its default is 0x200005, so resetting it by
    // mistake would be visible.
    WriteProfile(b, {2, -1});
    const std::string untouched = "2026_01_02_03_04_05_008.Json";
    WriteProfile(m_dir / untouched, {0, 1});
    const std::string before = Read(untouched);

    bool currentChanged = false;
    // The last argument names the current profile. Its first key used macro 2, so the flag must
    // come back true.
    ASSERT_EQ(lib.Delete(2, &currentChanged, b), MacroResult::Ok);
    EXPECT_TRUE(currentChanged);
    const int m = 0x70 << 16;
    // Macros 0 and 1 keep their numbers, the key on 2 falls back to its default 0x200006, and 3
    // and 4 move down to 2 and 3, matching the shortened list.
    EXPECT_EQ(Assignments(a), (std::vector<int>{m, m | 0x100, 0x200006, m | 0x200, m | 0x300}));
    EXPECT_EQ(Assignments(b), (std::vector<int>{0x200004, 0x200004}));
    EXPECT_EQ(Read(untouched), before) << "a profile without a change is not rewritten";
    EXPECT_FALSE(fs::exists(macroFile));
    EXPECT_EQ(Fresh().Names(),
              (std::vector<std::string>{"macro_1", "macro_2", "macro_4", "macro_5"}));
}

TEST_F(MacroLibraryTest, FailedListWriteLeavesEverythingAsItWas) {
    MacroLibrary lib = Fresh();
    for (int i = 0; i < 3; ++i)
        lib.Add();
    const fs::path profile = m_dir / "2026_01_02_03_04_05_006.Json";
    WriteProfile(profile, {0, 1, 2});
    // A folder where the list file should be makes its replacement fail.
    fs::rename(m_dir / "macro.config", m_dir / "keep");
    fs::create_directory(m_dir / "macro.config");
    // The list cannot be replaced, so the deletion must fail as a whole. Had the profiles been
    // renumbered anyway, their keys would point at the wrong macros of the list that still has
    // three entries.
    EXPECT_EQ(lib.Delete(1), MacroResult::WriteFailed);
    EXPECT_EQ(lib.Count(), 3);
    const int m = 0x70 << 16;
    EXPECT_EQ(Assignments(profile), (std::vector<int>{m, m | 0x100, m | 0x200}));
}

// Collects the set-aside copies of the list file. Directory order is unspecified, hence the sort.
std::vector<fs::path> Backups(const fs::path& folder) {
    std::vector<fs::path> found;
    for (const fs::directory_entry& e : fs::directory_iterator(folder))
        if (e.path().filename().string().starts_with("macro.config.damaged-"))
            found.push_back(e.path());
    std::sort(found.begin(), found.end());
    return found;
}

TEST_F(MacroLibraryTest, DamagedListIsSetAsideAndEveryDamageKeepsItsOwnBackup) {
    const std::string damages[] = {
        R"({"MacroInfo": [ {"MacroName": "precious", )", // not JSON
        R"([{"MacroName": "a"}])",                       // not an object
        R"({"MacroInfo": 4})",                           // list not an array
        R"({"MacroInfo": ["a"]})",                       // entry not an object
    };
    std::vector<std::string> kept;
    for (const std::string& damaged : damages) {
        SCOPED_TRACE(damaged);
        std::ofstream(m_dir / "macro.config", std::ios::trunc) << damaged;
        // Makes the damaged file read-only, so that the mode check below can tell a newly created
        // list from one that inherited this mode.
        fs::permissions(m_dir / "macro.config", fs::perms::owner_read);
        MacroLibrary lib = Fresh();
        EXPECT_EQ(lib.Count(), 0);
        ASSERT_EQ(lib.Add(), MacroResult::Ok);
        EXPECT_EQ(Fresh().Count(), 1);
        EXPECT_EQ(fs::status(m_dir / "macro.config").permissions() & fs::perms::owner_write,
                  fs::perms::owner_write)
            << "the fresh list is a new file, not one with the damaged file's mode";
        // The expected set grows by one text per round: after the third round three backups must
        // exist, each with its own content. Both sides are sorted because the order of backup
        // names need not follow the order of the damages.
        kept.push_back(damaged);
        std::vector<std::string> backups;
        for (const fs::path& b : Backups(m_dir.Path()))
            backups.push_back(Read(b.filename()));
        std::sort(backups.begin(), backups.end());
        std::sort(kept.begin(), kept.end());
        EXPECT_EQ(backups, kept) << "no backup replaces an earlier one";
    }
}

TEST_F(MacroLibraryTest, OversizedListIsSetAsideWhole) {
    std::ofstream(m_dir / "macro.config") << "{}";
    // Extends the file with zero bytes to one byte past the size limit, the smallest size that
    // must be refused.
    fs::resize_file(m_dir / "macro.config", json::kMaxJsonFileSize + 1);
    MacroLibrary lib = Fresh();
    ASSERT_EQ(lib.Add(), MacroResult::Ok);
    const std::vector<fs::path> backups = Backups(m_dir.Path());
    ASSERT_EQ(backups.size(), 1u);
    // The full size shows that the file was kept entire and not cut at the limit.
    EXPECT_EQ(fs::file_size(backups[0]), json::kMaxJsonFileSize + 1);
}

TEST_F(MacroLibraryTest, EntriesSharingAFileGetTheirOwnCopy) {
    const std::string id = "2026_01_02_03_04_05_006";
    std::ofstream(m_dir / "macro.config")
        << R"({"MacroInfo": [ {"MacroName": "a", "Guid": ")" << id
        << R"("}, {"MacroName": "b", "Guid": ")" << id << R"("} ]})";
    const std::string events =
        R"({"Events": [ {"Type": 10, "Button": 4, "Action": "down", "Delay": "5"} ]})";
    std::ofstream(m_dir / (id + ".mac")) << events;
    MacroLibrary lib = Fresh();
    ASSERT_EQ(lib.Count(), 2);
    // Both entries were written with the same Guid, so loading has to give one of them a new one.
    EXPECT_NE(lib.Entries()[0].guid, lib.Entries()[1].guid);
    EXPECT_EQ(Read(lib.MacroFile(1).filename()), events) << "a byte copy";
    EXPECT_EQ(Fresh().Entries()[1].guid, lib.Entries()[1].guid) << "kept in the list file";
    // After the deletion, entry "b" moves up to index 0, so the next load reads its events, not
    // those of "a". With a shared file they would have gone with the deleted entry.
    ASSERT_EQ(lib.Delete(0), MacroResult::Ok);
    EXPECT_EQ(lib.LoadEvents(0).size(), 1u) << "deleting one entry leaves the other's events";
}

TEST_F(MacroLibraryTest, DeleteSkipsFilesThatAreNotProfileObjects) {
    MacroLibrary lib = Fresh();
    for (int i = 0; i < 3; ++i)
        lib.Add();
    const fs::path good = m_dir / "2026_01_02_03_04_05_006.Json";
    WriteProfile(good, {0, 1, 2});
    // Some of these are valid JSON with the wrong type at some level: the root, the device list, a
    // device, or the key list. The last is no JSON at all.
    const char* strange[] = {
        "[1, 2]",  "\"text\"", "7", R"({"Device": 7})", R"({"Device": [3, {"KeyList": 5}, "x"]})",
        "not json"};
    for (int i = 0; i < 6; ++i)
        std::ofstream(m_dir / ("2026_01_02_03_04_06_00" + std::to_string(i) + ".Json"))
            << strange[i];
    // Starts as a failure, so that an exception thrown by Delete cannot leave a value that passes
    // the next check.
    MacroResult result = MacroResult::WriteFailed;
    EXPECT_NO_THROW(result = lib.Delete(1));
    EXPECT_EQ(result, MacroResult::Ok);
    const int m = 0x70 << 16;
    // The sound profile is still renumbered despite its strange neighbours: macro 1 goes back to
    // the default 0x200005 and macro 2 becomes 1.
    EXPECT_EQ(Assignments(good), (std::vector<int>{m, 0x200005, m | 0x100}));
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(Read("2026_01_02_03_04_06_00" + std::to_string(i) + ".Json"), strange[i]);
    EXPECT_EQ(Fresh().Count(), 2);
}

TEST_F(MacroLibraryTest, GuidOutsideTheIdentifierFormNamesNoFile) {
    std::ofstream(m_dir / "macro.config")
        << R"({"MacroInfo": [ {"MacroName": "evil", "Guid": "../../etc/passwd"},
                              {"MacroName": "good", "Guid": "2026_01_02_03_04_05_006"} ]})";
    MacroLibrary lib = Fresh();
    // The Guid becomes part of a file path, so one with slashes and dots gets an empty path. The
    // entry itself stays in the list, which is why the sound one is still at index 1.
    EXPECT_TRUE(lib.MacroFile(0).empty());
    EXPECT_EQ(lib.MacroFile(1), m_dir.Path() + "/2026_01_02_03_04_05_006.mac");
    // An entry without a file path cannot hold events, so saving is refused in the same way as for
    // an index that does not exist.
    EXPECT_EQ(lib.SaveEvents(0, {Event(1, 1, true, 0)}), MacroResult::NoSuchMacro);
}

TEST_F(MacroLibraryTest, SaveKeepsUpToTheLimitAndRefusesRowsWithoutData) {
    MacroLibrary lib = Fresh();
    lib.Add();
    std::vector<Json::Value> rows(251, Event(10, 5, true, 1));
    // One row over the limit: the result reports it, yet the first 250 rows are written.
    EXPECT_EQ(lib.SaveEvents(0, rows), MacroResult::TooManyEvents);
    EXPECT_EQ(lib.LoadEvents(0).size(), 250u) << "saved up to the limit, not lost";

    // The null row sits between two good ones. It must be noticed before the file is touched, or
    // the 250 events saved above would be replaced by a partial list.
    std::vector<Json::Value> holed = {Event(10, 5, true, 1), Json::Value(), Event(10, 5, false, 1)};
    EXPECT_EQ(lib.SaveEvents(0, holed), MacroResult::MissingEvent);
    EXPECT_EQ(lib.LoadEvents(0).size(), 250u) << "the file is left as it was";
}

TEST_F(MacroLibraryTest, DelayAsNumberLoadsAndSavesAsText) {
    MacroLibrary lib = Fresh();
    lib.Add();
    std::ofstream(lib.MacroFile(0))
        << R"({"Events": [ {"Type": 10, "Button": 4, "Action": "down", "Delay": 0},
                           {"Type": 10, "Button": 4, "Action": "up", "Delay": "70000"} ]})";
    std::vector<Json::Value> events = lib.LoadEvents(0);
    ASSERT_EQ(events.size(), 2u);
    // Comparing with a string also checks the JSON type: the file holds the number 0, which would
    // not equal "0".
    EXPECT_EQ(events[0]["Delay"], "0");
    EXPECT_EQ(events[1]["Delay"], "65535") << "shown capped";
    ASSERT_EQ(lib.SaveEvents(0, events), MacroResult::Ok);
    const Json::Value saved = json::ParseJsonFile(lib.MacroFile(0));
    EXPECT_EQ(saved["Events"][0]["Delay"], "0");
    // The hand-written file had neither a version nor a name, so both of these were added by
    // saving.
    EXPECT_EQ(saved["Version"], 64);
    EXPECT_EQ(saved["MacroName"], "macro_1");
}

TEST_F(MacroLibraryTest, ImportNamesAndValidation) {
    MacroLibrary lib = Fresh();
    const std::string good =
        R"({"Events": [ {"Type": 9, "Button": 2, "Action": "down", "Delay": "5"} ], "Version": 64})";
    std::ofstream(m_dir / "walk.mac") << good;
    std::string name;
    // A taken name gets a counter appended to the last attempt, not to the original: "walk" is
    // taken, so "walk1"; that is taken too, so 2 is added to it, giving "walk12".
    for (const char* expected : {"walk", "walk1", "walk12"}) {
        ASSERT_EQ(lib.Import(m_dir / "walk.mac", &name), MacroResult::Ok);
        EXPECT_EQ(name, expected);
    }
    EXPECT_EQ(Read(fs::path(lib.MacroFile(2)).filename()), good) << "a byte copy";

    // The last four each break one field and keep the others valid: type, button, delay, action.
    // Import is stricter than loading, where a delay of 70000 is capped instead.
    const char* bad[] = {
        "not json",
        R"({"Events": 3})",
        R"({"Events": [ {"Type": 7, "Button": 1, "Action": "down", "Delay": "0"} ]})",
        R"({"Events": [ {"Type": 1, "Button": 300, "Action": "down", "Delay": "0"} ]})",
        R"({"Events": [ {"Type": 1, "Button": 1, "Action": "down", "Delay": "70000"} ]})",
        R"({"Events": [ {"Type": 1, "Button": 1, "Action": "sideways", "Delay": "0"} ]})",
    };
    for (const char* content : bad) {
        std::ofstream(m_dir / "bad.mac") << content;
        EXPECT_EQ(lib.Import(m_dir / "bad.mac"), MacroResult::InvalidFile) << content;
    }
    Json::Value many;
    // 251 events are one too many. Import refuses the file outright, whereas saving keeps the
    // first 250.
    for (int i = 0; i < 251; ++i)
        many["Events"].append(Event(10, 4, i % 2 == 0, 0));
    json::WriteJsonFile(m_dir / "long.mac", many);
    EXPECT_EQ(lib.Import(m_dir / "long.mac"), MacroResult::InvalidFile);
    // Only the three good imports are in the list; a refused one leaves no entry behind.
    EXPECT_EQ(Fresh().Count(), 3);
}

// A macro file that is damaged shows as an empty macro; the first edit must not
// take it with it: what can be read is kept as ".bak" first, what cannot be
// read is not replaced at all. Nothing waits for a FIFO.
TEST_F(MacroLibraryTest, TheFirstEditOverADamagedMacroFileKeepsIt) {
    // Each form creates one kind of damaged macro file at the given path. The flag splits them by
    // outcome: readable ones are backed up and replaced, the others must make the save fail.
    const struct {
        const char* what;
        std::function<void(const fs::path&)> make;
        bool readable; // its bytes can be kept as ".bak"
        bool byPermissionOnly = false;
    } forms[] = {
        {"not JSON", [](const fs::path& p) { std::ofstream(p) << "{ \"Events\": [ {"; }, true},
        {"binary", [](const fs::path& p) { std::ofstream(p) << std::string("\x01\x02\0\xff", 4); },
         true},
        {"an array", [](const fs::path& p) { std::ofstream(p) << "[1, \"x\"]"; }, true},
        {"Events not a list", [](const fs::path& p) { std::ofstream(p) << R"({"Events": 5})"; },
         true},
        {"events not objects",
         [](const fs::path& p) {
             std::ofstream(p) << R"({"Events": [1, "x", [2]], "Version": 64})";
         },
         true},
        {"JSON null", [](const fs::path& p) { std::ofstream(p) << "null"; }, true},
        {"over 64 MB",
         [](const fs::path& p) { test::MakeSparseFile(p, json::kMaxJsonFileSize + 1, "{}"); },
         false},
        {"a FIFO", [](const fs::path& p) { ASSERT_TRUE(test::MakeFifo(p)); }, false},
        {"mode 000",
         [](const fs::path& p) {
             std::ofstream(p) << R"({"Events": []})";
             fs::permissions(p, fs::perms::none);
         },
         false, true},
    };
    MacroLibrary lib = Fresh();
    ASSERT_EQ(lib.Add(), MacroResult::Ok);
    const fs::path file = lib.MacroFile(0);
    const fs::path backup = fileio::BackupPathFor(file);
    for (const auto& form : forms) {
        SCOPED_TRACE(form.what);
        // File permissions do not stop root from reading, so mode 000 would not produce the
        // unreadable file this form relies on.
        if (form.byPermissionOnly && test::RootReadsEverything()) {
            std::cout << "[ skipped  ] " << form.what << ": root reads any file\n";
            continue;
        }
        // Each form starts without a macro file and without a backup, so a .bak found afterwards
        // can only come from this round.
        fs::remove_all(file);
        fs::remove(backup);
        form.make(file);
        // Read only for the readable forms, since opening the FIFO here would block the test
        // itself.
        const std::string bytes = form.readable ? test::FileText(file) : std::string();
        // Taken before the library touches the file, so that the refused forms can be shown to
        // leave the same file in place.
        const test::FileIdentity before = test::IdentityOf(file);
        std::vector<Json::Value> shown;
        MacroResult saved = MacroResult::Ok;
        // Loading and saving run under a time check because opening a FIFO that has no writer
        // would otherwise hang the test instead of failing it.
        EXPECT_TRUE(test::ReturnsPromptly(
            [&] {
                shown = lib.LoadEvents(0);
                saved = lib.SaveEvents(0, {Event(10, 4, true, 7), Event(10, 4, false, 7)});
            },
            {file}))
            << "blocked on the macro file";
        if (form.readable) {
            EXPECT_EQ(saved, MacroResult::Ok);
            EXPECT_EQ(test::FileText(backup), bytes) << "the damaged file is kept as .bak";
            EXPECT_EQ(lib.LoadEvents(0).size(), 2u);
        } else {
            EXPECT_EQ(saved, MacroResult::WriteFailed) << "the edit is refused, and says so";
            EXPECT_EQ(test::IdentityOf(file), before) << "the file is left as it was";
            EXPECT_FALSE(fs::exists(backup));
        }
        // Gives the owner access again after the mode 000 form; adding bits leaves the other
        // permissions as they are.
        fs::permissions(file, fs::perms::owner_all, fs::perm_options::add);
    }
    // A sound macro file needs no copy.
    fs::remove_all(file);
    fs::remove(backup);
    ASSERT_EQ(lib.SaveEvents(0, {Event(10, 4, true, 7)}), MacroResult::Ok);
    // The first save finds no file and the second replaces a valid one; neither case may leave a
    // .bak.
    ASSERT_EQ(lib.SaveEvents(0, {Event(10, 5, true, 7)}), MacroResult::Ok);
    EXPECT_FALSE(fs::exists(backup));
}

TEST(MacroEvent, DeviceRecordBytes) {
    struct Case {
        MacroEvent event;
        std::array<std::uint8_t, 4> record;
    };
    // The record is the delay in two bytes, low byte first, then the type with bit 7 set for a
    // press, then the button. A delay of 300 is 0x012C, so 2C 01; type 10 gives 0x8A when pressed
    // and 0x0A when released.
    const Case cases[] = {
        {{10, 0x04, true, 20}, {20, 0, 0x8A, 0x04}},
        {{10, 0x04, false, 300}, {0x2C, 0x01, 0x0A, 0x04}},
        {{1, 16, true, 65535}, {0xFF, 0xFF, 0x81, 16}},
        {{5, 200, false, 0}, {0, 0, 0x05, 200}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(MacroDeviceRecord(c.event), c.record);
    // Takes an event through JSON and back before encoding, so a field lost or swapped in either
    // conversion would change the bytes. Type 9 pressed gives 0x89.
    const MacroEvent parsed = MacroEventFromJson(Event(9, 0x02, true, 15));
    EXPECT_EQ(MacroDeviceRecord(parsed), (std::array<std::uint8_t, 4>{15, 0, 0x89, 0x02}));
}

} // namespace
} // namespace kx
