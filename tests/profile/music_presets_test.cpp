/*
 * Runs the music presets through loading, editing, saving and resetting of AudioFile.json.
 * LoadDevice returns the "Device" object as JSON, ReadMusicPresets turns it into a plain struct,
 * WriteMusicPresets puts the struct back into the same JSON, and SaveDevice stores that. Editing
 * the loaded JSON rather than building a new one is what keeps members the struct does not know. A
 * missing or damaged user file gives way to the factory file, while one that cannot be read stays
 * untouched and the factory presets are served from memory.
 */
#include "profile/json_helpers.h"
#include "profile/music_presets.h"
#include "profile_test_support.h"
#include "support/hostile_files.h"

#include <functional>

namespace kx {
namespace {

using test::ReadText;
using test::WriteText;

// The real factory file from the source tree; the tests only read it and compare against it.
const std::filesystem::path kFactory =
    std::filesystem::path(KX_SOURCE_DIR) / "DefaultData" / kAudioFileName;

class MusicPresetFileTest : public test::ProfileTest {
protected:
    // Makes a new object on each call, so a load and a later save share nothing but the JSON
    // passed between them and the file on disk.
    MusicPresetFile File() const {
        return MusicPresetFile(Path("Kestrelix/AudioFile.json"), kFactory);
    }
};

TEST_F(MusicPresetFileTest, AMissingUserFileIsTheFactoryFileUnchanged) {
    const Json::Value device = File().LoadDevice();
    // The texts are equal byte for byte: the file is copied, not parsed and written out again.
    EXPECT_EQ(ReadText(Path("Kestrelix/AudioFile.json")), ReadText(kFactory));
    const MusicPresets p = ReadMusicPresets(device);
    EXPECT_EQ(p.names[2], "第三组");
    EXPECT_EQ(p.colours[1], (std::array<std::uint8_t, 3>{0, 4, 9}));
}

TEST_F(MusicPresetFileTest, UnusableUserFilesAreRestoredAndKeptAsBackup) {
    struct Case {
        const char* name;
        const char* text;
    } cases[] = {{"not JSON", "{ broken"}, {"no Device", R"({"Other": 1})"}, {"empty", ""}};
    for (const Case& c : cases) {
        std::filesystem::create_directories(Path("Kestrelix"));
        WriteText(Path("Kestrelix/AudioFile.json"), c.text);
        const Json::Value device = File().LoadDevice();
        EXPECT_EQ(ReadMusicPresets(device).names[0], "第一组") << c.name;
        EXPECT_EQ(ReadText(Path("Kestrelix/AudioFile.json")), ReadText(kFactory)) << c.name;
        // An empty file holds nothing worth keeping, so a backup is expected only for the other
        // two.
        if (*c.text) {
            EXPECT_EQ(ReadText(Path("Kestrelix/AudioFile.json.bak")), c.text) << c.name;
        }
    }
}

TEST_F(MusicPresetFileTest, SavingKeepsOtherMembers) {
    std::filesystem::create_directories(Path("Kestrelix"));
    // There is one unknown member at each level: "Keep" beside Device, "Mine" inside it and
    // "Extra" in the innermost object. "Keep" is not part of what LoadDevice returns, so
    // SaveDevice has to take it from the file on disk.
    WriteText(Path("Kestrelix/AudioFile.json"),
              R"({"Keep": [1, 2], "Device": {"Mine": "yes", "AudioLightInfo": {"nAudioStyle": 0,
                 "Extra": 5}}})");
    Json::Value device = File().LoadDevice();
    MusicPresets p = ReadMusicPresets(device);
    p.selected = 1;
    // The first index is the preset, the second the component in the order R, G, B, so this is
    // stored as nStyleG1.
    p.colours[1][1] = 9;
    p.names[2] = "第三组";
    WriteMusicPresets(device, p);
    ASSERT_TRUE(File().SaveDevice(device));

    const Json::Value root = json::ParseJsonFile(Path("Kestrelix/AudioFile.json"));
    EXPECT_EQ(root["Keep"].size(), 2u);
    EXPECT_EQ(root["Device"]["Mine"].asString(), "yes");
    EXPECT_EQ(root["Device"]["AudioLightInfo"]["Extra"].asInt(), 5);
    EXPECT_EQ(root["Device"]["AudioLightInfo"]["nStyleG1"].asInt(), 9);
    EXPECT_EQ(root["Device"]["AudioLightInfo"]["nAudioStyle"].asInt(), 1);
    EXPECT_EQ(ReadMusicPresets(File().LoadDevice()), p);
}

TEST(MusicPresets, ComponentsAndSelectionAreClampedAndWrongTypesReadAsZero) {
    // Selection 7 becomes 3, the last preset. Red 12 becomes 9 and green -3 becomes 0, the ends of
    // the range. Blue is the text "9" and reads as 0, not as 9; a number in place of a name reads
    // as empty text.
    const Json::Value device = json::ParseJsonText(R"({"AudioLightInfo": {
        "nAudioStyle": 7, "nStyleR0": 12, "nStyleG0": -3, "nStyleB0": "9",
        "nStyleName1": 4, "nStyleR3": 9}})");
    const MusicPresets p = ReadMusicPresets(device);
    EXPECT_EQ(p.selected, 3);
    EXPECT_EQ(p.colours[0], (std::array<std::uint8_t, 3>{9, 0, 0}));
    EXPECT_EQ(p.colours[3][0], 9);
    EXPECT_EQ(p.names[0], "");
    // A null value is accepted and gives the default presets.
    EXPECT_EQ(ReadMusicPresets(Json::Value()), MusicPresets{});
}

// A user file the program cannot read (past the size limit, a FIFO, no
// permission): the factory presets serve from memory, nothing waits, and the
// file is neither replaced at start nor by a save.
TEST_F(MusicPresetFileTest, AUserFileThatCannotBeReadIsNeverReplaced) {
    const std::filesystem::path user = Path("Kestrelix/AudioFile.json");
    // Each make puts one unreadable form at the user path, after the folder was emptied.
    const struct {
        const char* what;
        std::function<void()> make;
        bool byPermissionOnly = false;
    } forms[] = {
        {"over 64 MB",
         [&] { test::MakeSparseFile(user, json::kMaxJsonFileSize + 1, R"({"Device":{}})"); }},
        {"a FIFO", [&] { ASSERT_TRUE(test::MakeFifo(user)); }},
        {"no read permission",
         [&] {
             WriteText(user, R"({"Device": {"AudioLightInfo": {"nStyleName1": "mine"}}})");
             // Writing stays permitted, so an unchanged file shows that the program held back by
             // itself.
             std::filesystem::permissions(user, std::filesystem::perms::owner_write);
         },
         true},
    };
    for (const auto& form : forms) {
        SCOPED_TRACE(form.what);
        if (form.byPermissionOnly && test::RootReadsEverything()) {
            std::cout << "[ skipped  ] " << form.what << ": root reads any file\n";
            continue;
        }
        // Removes the whole folder, so no backup from an earlier form can affect the last check.
        std::filesystem::remove_all(Path("Kestrelix"));
        std::filesystem::create_directories(Path("Kestrelix"));
        form.make();
        const test::FileIdentity before = test::IdentityOf(user);
        Json::Value device;
        // Starts as true, so only a save that reports failure satisfies the check below.
        bool saved = true;
        EXPECT_TRUE(test::ReturnsPromptly(
            [&] {
                device = File().LoadDevice();
                MusicPresets p = ReadMusicPresets(device);
                // Only the first name is edited; the second still tells whether the presets came
                // from the factory file.
                p.names[0] = "edited";
                WriteMusicPresets(device, p);
                saved = File().SaveDevice(device);
            },
            {user}))
            << "blocked on AudioFile.json";
        // Confirms first that the expected text is what the factory file holds, so the next check
        // really compares against it.
        EXPECT_EQ(ReadMusicPresets(json::Member(json::ParseJsonFile(kFactory), "Device")).names[1],
                  "第二组");
        EXPECT_EQ(ReadMusicPresets(device).names[1], "第二组") << "the factory presets serve";
        EXPECT_FALSE(saved);
        EXPECT_EQ(test::IdentityOf(user), before) << "the user's file is left as it was";
        EXPECT_FALSE(std::filesystem::exists(Path("Kestrelix/AudioFile.json.bak")));
    }
}

// A save over a user file that has become damaged keeps it as ".bak" first.
TEST_F(MusicPresetFileTest, SavingOverADamagedUserFileKeepsItAsBackup) {
    const std::filesystem::path user = Path("Kestrelix/AudioFile.json");
    // Loading with no user file also creates it, and supplies the sound object that each save
    // below writes.
    const Json::Value device = File().LoadDevice();
    // Covers text that does not parse, a root that is an array, a Device that is not an object,
    // and a null root.
    for (const char* damaged : {"{ broken", "[1, 2]", R"({"Device": 5, "Keep": 1})", "null"}) {
        WriteText(user, damaged);
        // Without this, a backup from the previous round could stand in for a missing one.
        std::filesystem::remove(Path("Kestrelix/AudioFile.json.bak"));
        ASSERT_TRUE(File().SaveDevice(device)) << damaged;
        EXPECT_EQ(ReadText(Path("Kestrelix/AudioFile.json.bak")), damaged);
        EXPECT_EQ(json::Member(json::ParseJsonFile(user), "Device"), device) << damaged;
    }
    // A sound file needs no copy.
    std::filesystem::remove(Path("Kestrelix/AudioFile.json.bak"));
    // The file on disk is now the one saved by the last round, so it parses and has a proper
    // Device.
    ASSERT_TRUE(File().SaveDevice(device));
    EXPECT_FALSE(std::filesystem::exists(Path("Kestrelix/AudioFile.json.bak")));
}

TEST_F(MusicPresetFileTest, ResetReplacesTheUserFileWithTheFactoryFile) {
    Json::Value device = File().LoadDevice();
    MusicPresets p = ReadMusicPresets(device);
    p.names[0] = "mine";
    WriteMusicPresets(device, p);
    // The edit has to reach the disk, or Reset would have nothing to undo.
    File().SaveDevice(device);
    // Reset returns the Device object as LoadDevice does, so the caller need not load again.
    EXPECT_EQ(ReadMusicPresets(File().Reset()).names[0], "第一组");
    EXPECT_EQ(ReadText(Path("Kestrelix/AudioFile.json")), ReadText(kFactory));
}

} // namespace
} // namespace kx
