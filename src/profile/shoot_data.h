// The mouse's recoil pattern files ("ShootData_<gun>.Shoot"): one JSON file
// per gun whose "Events" hold six events per bullet, in the event format of
// the macro files but with a numeric "Delay". Reading and checking a file,
// one bullet to and from its six events, the pattern's path, and the copies
// (factory reset, import, export) that never leave a user's file half written.
#pragma once

#include <json/json.h>

#include <filesystem>
#include <string>
#include <vector>

namespace kx::shoot {

// "ShootData_" + gun + ".Shoot".
std::string ShootFileName(int gun);

enum class ShootFileStatus {
    Ok,
    NoValue,       // missing, empty, unreadable or not JSON
    NotPattern,    // JSON, but not an object whose "Events" are events
    TooManyEvents, // more events than the mouse keeps for one gun
};

// What a pattern file must be: an object whose "Events" is an array of at most
// kMaxEventsPerGun elements, each null (a gap the editor leaves) or an object
// whose "Action" is a string and whose "Button", "Delay" and "Type" are whole
// numbers within the byte, word and type bits they are sent in. Members may be
// missing (they read as 0).
ShootFileStatus CheckShootPattern(const Json::Value& root);

struct ShootFile {
    ShootFileStatus status = ShootFileStatus::NoValue;
    Json::Value root; // null unless status is Ok
};
ShootFile ReadShootFile(const std::filesystem::path& path);

// One bullet as the editor shows it.
struct Bullet {
    bool left = false; // X direction: left when set, else right
    bool up = false;   // Y direction: up when set, else down
    int x = 0;
    int y = 0;
    int delay = 0; // milliseconds after the bullet's vertical move
    bool operator==(const Bullet&) const = default;
};

// The editor's fields held to what the mouse is sent: distances to a byte,
// the delay to 16 bits; negative values become 0.
int ClampDistance(long long value);
int ClampDelay(long long value);

// Bullet b from events 6b + 2 and 6b + 3; what is missing reads as 0, right, down.
Bullet ReadBullet(const Json::Value& root, int bullet);
// Rewrites events 6b to 6b + 5 member by member (the rest of the file and of
// each event is kept); the array grows with nulls when it is shorter. The
// values are clamped as above.
void WriteBullet(Json::Value& root, int bullet, const Bullet& value);

// The bullets present in the file (those whose move events exist), in order.
std::vector<Bullet> ReadBullets(const Json::Value& root);

// Where the pattern takes the cursor: (0, 0), then the sum of the moves after
// each bullet present (screen axes: X to the right, Y downwards).
struct PathPoint {
    int x = 0;
    int y = 0;
    bool operator==(const PathPoint&) const = default;
};
std::vector<PathPoint> BulletPath(const std::vector<Bullet>& bullets);

// Saves one bullet into the pattern file at `path`. A file that is there but
// not a pattern is set aside first (never overwritten unseen); false when the
// file could not be read or written.
bool SaveBulletToFile(const std::filesystem::path& path, int bullet, const Bullet& value);

enum class CopyResult {
    Ok,
    Refused, // the source is not a pattern the mouse can keep; nothing changed
    Failed,  // the source could not be read or the target written; nothing changed
};

// Copies `source` over `target` byte for byte, through a temporary file and a
// rename, once it reads whole and passes CheckShootPattern. Copying a file
// over itself changes nothing.
CopyResult CopyPatternFile(const std::filesystem::path& source,
                           const std::filesystem::path& target);

// The factory pattern of `gun` over the user's; a missing factory file leaves
// the user's file as it is.
CopyResult ResetPatternFile(const std::filesystem::path& defaultFolder,
                            const std::filesystem::path& folder, int gun);

// Makes every gun's user file a pattern: one that is missing, empty or no
// pattern is replaced by the factory copy (the damaged one set aside first);
// one that cannot be read (no permission, too large, a FIFO) is left alone.
void RepairPatternFiles(const std::filesystem::path& defaultFolder,
                        const std::filesystem::path& folder);

} // namespace kx::shoot
