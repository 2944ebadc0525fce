// The recoil pattern files: one bullet to and from its six events, the check
// a file must pass before it is used or imported, the path, and copies that
// never leave the user's file empty or half written.
#include "profile_test_support.h"

#include "device/protocol/shoot_defs.h"
#include "profile/json_helpers.h"
#include "profile/shoot_data.h"
#include "support/hostile_files.h"

#include <functional>

namespace kx::test {
namespace {

using namespace shoot;
namespace sd = proto::shoot;

const std::filesystem::path kFactory = std::filesystem::path(KX_SOURCE_DIR) / "DefaultData";

// Builds an event with all four members in their proper types. Tests that need a wrong type
// overwrite one member afterwards.
Json::Value Event(const char* action, int button, int delay, int type) {
    Json::Value e;
    e["Action"] = action;
    e["Button"] = button;
    e["Delay"] = delay;
    e["Type"] = type;
    return e;
}

class ShootDataTest : public ProfileTest {};

TEST_F(ShootDataTest, SavingABulletRewritesExactlyItsSixEvents) {
    Json::Value root = json::ParseJsonFile(kFactory / ShootFileName(0));
    ASSERT_EQ(root["Events"].size(), 180u);
    root["Comment"] = "kept";
    // Bullet 2 owns events 12 to 17, since 2 * 6 = 12, so event 14 is its third one. The extra
    // member shows that a write updates the members it knows and does not replace the whole event.
    root["Events"][14]["Extra"] = 7; // a member of the bullet's own event survives too
    const Json::Value before = root;
    WriteBullet(root, 2, {true, true, 12, 34, 56});
    // A reference into root, so the checks after the second WriteBullet see the new values without
    // fetching the list again.
    const Json::Value& events = root["Events"];
    ASSERT_EQ(events.size(), 180u);
    for (Json::ArrayIndex i = 0; i < 180; ++i)
        if (i < 12 || i > 17) {
            EXPECT_EQ(events[i], before["Events"][i]) << "event " << i;
        }
    // The first two events press and release the button. The third carries the sideways move, 12,
    // and the fourth the vertical move, 34, with the bullet's delay of 56. In those two, Action
    // holds a direction: "down" stands for left in the third and for up in the fourth. The last
    // two are fixed zeros.
    const Json::Value expected[] = {Event("down", 1, 10, 1), Event("up", 1, 0, 1),
                                    Event("down", 12, 5, 4), Event("down", 34, 56, 5),
                                    Event("down", 0, 0, 4),  Event("down", 0, 0, 5)};
    for (int i = 0; i < 6; ++i) {
        // Works on a copy, so that dropping Extra for the comparison leaves root as it was.
        // Removing it from events that lack it does nothing.
        Json::Value e = events[12 + i];
        e.removeMember("Extra");
        EXPECT_EQ(e, expected[i]) << "event " << 12 + i;
    }
    EXPECT_EQ(events[14]["Extra"].asInt(), 7);
    EXPECT_EQ(root["Comment"].asString(), "kept");
    EXPECT_EQ(ReadBullet(root, 2), (Bullet{true, true, 12, 34, 56}));
    // Writing the opposite directions over the same bullet shows that both Action texts are
    // rewritten and not left from the first save.
    WriteBullet(root, 2, {false, false, 1, 2, 3});
    EXPECT_EQ(events[14]["Action"].asString(), "up") << "right";
    EXPECT_EQ(events[15]["Action"].asString(), "up") << "down";
}

TEST_F(ShootDataTest, BulletFiveOfAnEmptyFileLeavesThirtyGapsBeforeIt) {
    const std::filesystem::path file = Path(ShootFileName(1));
    WriteText(file, "");
    // Bullet 5 starts at event 5 * 6 = 30 and ends at 35, so the list grows to 36 entries and the
    // thirty before it stay null.
    ASSERT_TRUE(SaveBulletToFile(file, 5, {false, true, 3, 9, 80}));
    const ShootFile saved = ReadShootFile(file);
    ASSERT_EQ(saved.status, ShootFileStatus::Ok) << "gaps are part of a pattern";
    const Json::Value& events = saved.root["Events"];
    ASSERT_EQ(events.size(), 36u);
    for (Json::ArrayIndex i = 0; i < 30; ++i)
        EXPECT_TRUE(events[i].isNull()) << i;
    EXPECT_EQ(ReadBullet(saved.root, 5), (Bullet{false, true, 3, 9, 80}));
    EXPECT_EQ(ReadBullet(saved.root, 0), Bullet{}) << "a gap reads as right, down, zeros";
    // Gaps count as bullets: 36 events give six of them, although only the last was ever written.
    EXPECT_EQ(ReadBullets(saved.root).size(), 6u);
}

TEST_F(ShootDataTest, FieldsAreHeldToWhatTheMouseIsSent) {
    // Values out of range are clamped, not wrapped: a move of 300 becomes 255 and not 44, -5
    // becomes 0, and a delay of 70000 becomes 65535 and not 4464. Moves have the range of a byte
    // and the delay that of 16 bits. The third row sits on the limits and must pass unchanged.
    const struct {
        Bullet typed;
        Bullet stored;
    } cases[] = {
        {{false, false, 300, 4, 95}, {false, false, 255, 4, 95}},
        {{true, true, -5, 256, 70000}, {true, true, 0, 255, 65535}},
        {{false, false, 255, 0, 65535}, {false, false, 255, 0, 65535}},
    };
    for (const auto& c : cases) {
        Json::Value root;
        WriteBullet(root, 0, c.typed);
        EXPECT_EQ(ReadBullet(root, 0), c.stored);
        // What WriteBullet stores must pass the check made on reading, or a saved file would be
        // rejected the next time it is opened.
        EXPECT_EQ(CheckShootPattern(root), ShootFileStatus::Ok);
    }
}

TEST_F(ShootDataTest, DirectionsReadIgnoringCase) {
    Json::Value root;
    // A default bullet points right and down, so both flags start out false and can turn true only
    // through the texts changed below.
    WriteBullet(root, 0, {});
    root["Events"][2]["Action"] = "DOWN";
    root["Events"][3]["Action"] = "Down";
    EXPECT_TRUE(ReadBullet(root, 0).left);
    EXPECT_TRUE(ReadBullet(root, 0).up);
}

TEST_F(ShootDataTest, PatternCheck) {
    auto withEvents = [](Json::Value events) {
        Json::Value root;
        root["Events"] = std::move(events);
        return root;
    };
    // Filled to exactly kMaxEventsPerGun, the largest list that is still accepted.
    Json::Value full(Json::arrayValue);
    for (int i = 0; i < sd::kMaxEventsPerGun; ++i)
        full.append(Event("up", 1, 0, 1));
    Json::Value tooMany = full;
    // One entry more than the limit, and a null one, so gaps count towards the limit like real
    // events.
    tooMany.append(Json::Value());
    Json::Value gap(Json::arrayValue);
    gap.append(Json::Value());
    Json::Value minimal(Json::arrayValue);
    // A single event without members. It is accepted because missing members are allowed, whereas
    // members of the wrong type are not.
    minimal.append(Json::Value(Json::objectValue));
    const struct {
        const char* what;
        Json::Value root;
        ShootFileStatus status;
    } cases[] = {
        {"null", Json::Value(), ShootFileStatus::NoValue},
        {"array root", Json::Value(Json::arrayValue), ShootFileStatus::NotPattern},
        {"no Events", Json::Value(Json::objectValue), ShootFileStatus::NotPattern},
        {"Events an object", withEvents(Json::Value(Json::objectValue)),
         ShootFileStatus::NotPattern},
        {"event a number", withEvents(Json::Value(Json::arrayValue).append(3)),
         ShootFileStatus::NotPattern},
        {"Delay as text", withEvents(Json::Value(Json::arrayValue).append([] {
             auto e = Event("up", 1, 0, 1);
             e["Delay"] = "10";
             return e;
         }())),
         ShootFileStatus::NotPattern},
        {"Button a fraction", withEvents(Json::Value(Json::arrayValue).append([] {
             auto e = Event("up", 1, 0, 1);
             e["Button"] = 1.5;
             return e;
         }())),
         ShootFileStatus::NotPattern},
        {"Button past a byte",
         withEvents(Json::Value(Json::arrayValue).append(Event("up", 256, 0, 4))),
         ShootFileStatus::NotPattern},
        {"Delay past 16 bits",
         withEvents(Json::Value(Json::arrayValue).append(Event("up", 1, 65536, 5))),
         ShootFileStatus::NotPattern},
        {"negative Delay", withEvents(Json::Value(Json::arrayValue).append(Event("up", 1, -1, 5))),
         ShootFileStatus::NotPattern},
        {"Type into the down bit",
         withEvents(Json::Value(Json::arrayValue).append(Event("up", 1, 0, 128))),
         ShootFileStatus::NotPattern},
        {"Action a number", withEvents(Json::Value(Json::arrayValue).append([] {
             auto e = Event("up", 1, 0, 1);
             e["Action"] = 1;
             return e;
         }())),
         ShootFileStatus::NotPattern},
        {"too many events", withEvents(tooMany), ShootFileStatus::TooManyEvents},
        {"as many as the mouse keeps", withEvents(full), ShootFileStatus::Ok},
        {"a gap", withEvents(gap), ShootFileStatus::Ok},
        {"members missing", withEvents(minimal), ShootFileStatus::Ok},
    };
    for (const auto& c : cases)
        EXPECT_EQ(CheckShootPattern(c.root), c.status) << c.what;
    // The shipped patterns must pass the same check as the user's files, since repair and reset
    // put them in the user's folder.
    for (int gun = 0; gun < sd::kGuns; ++gun)
        EXPECT_EQ(ReadShootFile(kFactory / ShootFileName(gun)).status, ShootFileStatus::Ok)
            << "factory gun " << gun;
}

TEST_F(ShootDataTest, PathAddsTheMovesInScreenAxes) {
    // The path starts at 0,0 and gains one point per bullet, so three bullets give four points.
    // Left subtracts from x and up subtracts from y, because y grows downwards: 2,5 then left 3
    // and down 4 gives -1,9, and up 1 gives -1,8.
    const std::vector<Bullet> bullets = {
        {false, false, 2, 5, 0}, {true, false, 3, 4, 0}, {false, true, 0, 1, 0}};
    EXPECT_EQ(BulletPath(bullets), (std::vector<PathPoint>{{0, 0}, {2, 5}, {-1, 9}, {-1, 8}}));
    // Without bullets the starting point is still returned, so the path is never empty.
    EXPECT_EQ(BulletPath({}), (std::vector<PathPoint>{{0, 0}}));
}

TEST_F(ShootDataTest, HostileImportsLeaveTheUsersFileIntact) {
    const std::filesystem::path target = Path(ShootFileName(0));
    const std::string mine = ReadText(kFactory / ShootFileName(3));
    std::string huge = "{\"Events\":[";
    // Each null is a valid gap, so the number of entries is the only ground for refusing this
    // file.
    for (int i = 0; i < 100000; ++i)
        huge += i ? ",null" : "null";
    huge += "]}";
    const struct {
        const char* what;
        std::string source; // the file's text; empty name: no file
        // Decides whether the source file is written at all. A file that is there but holds no
        // usable pattern is Refused, while one that is not there is Failed.
        bool exists;
        CopyResult result;
    } cases[] = {
        {"not JSON", "Events: none", true, CopyResult::Refused},
        {"empty", "", true, CopyResult::Refused},
        {"wrong types", R"({"Events":[{"Action":"down","Button":"1","Delay":10,"Type":1}]})", true,
         CopyResult::Refused},
        {"Events not a list", R"({"Events":{"0":{}}})", true, CopyResult::Refused},
        {"huge count", huge, true, CopyResult::Refused},
        {"a macro file", R"({"Events":[{"Action":"down","Button":1,"Delay":"10","Type":1}]})", true,
         CopyResult::Refused},
        {"missing", "", false, CopyResult::Failed},
    };
    for (const auto& c : cases) {
        // The target is restored for each case, so damage done by one cannot hide or cause a
        // failure in the next.
        WriteText(target, mine);
        const std::filesystem::path source = Path("foreign.shoot");
        // Removes the source left by the previous case, without which the missing file case would
        // find one.
        std::filesystem::remove(source);
        if (c.exists)
            WriteText(source, c.source);
        EXPECT_EQ(CopyPatternFile(source, target), c.result) << c.what;
        EXPECT_EQ(ReadText(target), mine) << c.what;
    }
    // The user's own file imported over itself.
    WriteText(target, mine);
    // A copy that emptied the target before reading the source would lose the pattern here,
    // because both are the same file.
    EXPECT_EQ(CopyPatternFile(target, target), CopyResult::Ok);
    EXPECT_EQ(ReadText(target), mine);
    // A pattern goes over byte for byte.
    const std::string theirs = "{\"Events\":[null,{\"Action\":\"down\",\"Button\":1}]}  \n";
    WriteText(Path("theirs.shoot"), theirs);
    EXPECT_EQ(CopyPatternFile(Path("theirs.shoot"), target), CopyResult::Ok);
    EXPECT_EQ(ReadText(target), theirs);
}

TEST_F(ShootDataTest, RepairKeepsPatternsAndSetsDamagedFilesAside) {
    const std::filesystem::path emptyFactory = Path("nofactory");
    // Stands in for a factory folder that lacks the pattern files; it is used by the reset at the
    // end.
    std::filesystem::create_directory(emptyFactory);
    WriteText(Path(ShootFileName(0)), "{\"Events\":[]}");    // a pattern: kept
    WriteText(Path(ShootFileName(1)), "not json");           // damaged: aside, factory
    WriteText(Path(ShootFileName(2)), "{\"Events\":\"x\"}"); // no pattern: aside, factory
    // gun 3 missing: factory
    RepairPatternFiles(kFactory, Folder());
    EXPECT_EQ(ReadText(Path(ShootFileName(0))), "{\"Events\":[]}");
    for (int gun = 1; gun < 4; ++gun)
        EXPECT_EQ(ReadText(Path(ShootFileName(gun))), ReadText(kFactory / ShootFileName(gun)));
    // Counts the files set aside by their name. Two are expected, for guns 1 and 2: gun 0 was a
    // valid pattern, and gun 3 had no file to set aside.
    int aside = 0;
    for (const auto& entry : std::filesystem::directory_iterator(Folder()))
        aside += entry.path().filename().string().find(".damaged-") != std::string::npos;
    EXPECT_EQ(aside, 2);
    // Without a factory file a reset leaves the user's pattern alone.
    EXPECT_EQ(ResetPatternFile(emptyFactory, Folder(), 0), CopyResult::Failed);
    EXPECT_EQ(ReadText(Path(ShootFileName(0))), "{\"Events\":[]}");
}

// A pattern file the program cannot read (no permission, past the size limit,
// a FIFO) is not known to be damaged: neither the repair at start nor an edit
// replaces it, and nothing waits for it.
TEST_F(ShootDataTest, APatternFileThatCannotBeReadIsNeverReplaced) {
    const std::filesystem::path file = Path(ShootFileName(0));
    const std::string mine = ReadText(kFactory / ShootFileName(3));
    // Each form puts a different unreadable thing at the same path. The oversized file is one byte
    // past the limit, and opening a FIFO for reading normally blocks until somebody opens it for
    // writing, hence the timed call below.
    const struct {
        const char* what;
        std::function<void()> make;
        bool byPermissionOnly = false;
    } forms[] = {
        {"mode 000",
         [&] {
             WriteText(file, mine);
             std::filesystem::permissions(file, std::filesystem::perms::none);
         },
         true},
        {"over 64 MB", [&] { MakeSparseFile(file, json::kMaxJsonFileSize + 1, mine); }},
        {"a FIFO", [&] { ASSERT_TRUE(MakeFifo(file)); }},
    };
    for (const auto& form : forms) {
        SCOPED_TRACE(form.what);
        // Permission bits do not stop root, so for root the file would be readable and the case
        // would test something else.
        if (form.byPermissionOnly && RootReadsEverything()) {
            std::cout << "[ skipped  ] " << form.what << ": root reads any file\n";
            continue;
        }
        // Clears what the previous form left at the path. Deleting needs rights on the folder and
        // not on the file, so this works on an unreadable file as well.
        std::filesystem::remove_all(file);
        form.make();
        // Taken after the file is made and before the program's code runs, so a replaced file
        // shows up even without reading its contents.
        const FileIdentity before = IdentityOf(file);
        // Starts as true, so the check below fails unless SaveBulletToFile really ran and returned
        // false.
        bool saved = true;
        EXPECT_TRUE(ReturnsPromptly(
            [&] {
                // Repair runs first, as it does at start, and the edit follows. Both have to leave
                // the file alone, and both are covered by the one time limit.
                RepairPatternFiles(kFactory, Folder());
                saved = SaveBulletToFile(file, 0, {true, false, 3, 4, 50});
            },
            {file}))
            << "blocked on the pattern file";
        EXPECT_FALSE(saved) << "an edit is refused rather than written over the file";
        EXPECT_EQ(IdentityOf(file), before) << "the user's file is left as it was";
        int aside = 0;
        for (const auto& entry : std::filesystem::directory_iterator(Folder()))
            aside += entry.path().filename().string().find(".damaged-") != std::string::npos;
        // Setting the file aside would also take the pattern away from the user, so unlike a
        // damaged file it must not be renamed.
        EXPECT_EQ(aside, 0);
        // The other guns were repaired as usual.
        EXPECT_EQ(ReadText(Path(ShootFileName(1))), ReadText(kFactory / ShootFileName(1)));
        // Gives the owner access again after the mode 000 form. The add option keeps the other
        // permission bits as they are.
        std::filesystem::permissions(file, std::filesystem::perms::owner_all,
                                     std::filesystem::perm_options::add);
    }
}

} // namespace
} // namespace kx::test
