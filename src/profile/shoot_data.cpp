/*
 * Checks recoil pattern files, converts one bullet to and from its group of six events, and
 * replaces files without losing what the user had. CheckShootPattern is the gate: reading, saving,
 * copying and repairing all go through it before a file's contents are used. Saving and repairing
 * set a damaged file aside before writing, and give up on that file when this fails. No state is
 * kept between calls.
 */
#include "profile/shoot_data.h"

#include "device/protocol/shoot_defs.h"
#include "profile/data_folder_care.h"
#include "profile/json_helpers.h"

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <system_error>

namespace kx::shoot {
namespace {

namespace sd = proto::shoot;

constexpr const char* kEvents = "Events";
constexpr const char* kAction = "Action";
constexpr const char* kButton = "Button";
constexpr const char* kDelay = "Delay";
constexpr const char* kType = "Type";
constexpr const char* kDown = "down";
constexpr const char* kUp = "up";

constexpr int kMouseButtonType = 1;
constexpr int kHorizontalType = 4;
constexpr int kVerticalType = 5;
constexpr int kLeftButton = 1;
constexpr int kPressDelay = 10;
constexpr int kHorizontalDelay = 5;
constexpr int kTypeBits = 0x7F; // bit 7 of the type byte says "down"

// Bounds of the numeric members of an event: what their bytes hold.
struct NumberRule {
    const char* key;
    long long max;
};
constexpr NumberRule kNumberRules[] = {
    {kButton, sd::kMaxDistance},
    {kDelay, sd::kMaxDelay},
    {kType, kTypeBits},
};

// JsonCpp's isInt64 accepts a real without a fraction, so 5.0 passes and 5.5 does not. It also
// makes sure that asInt64 below can represent the value.
bool WholeNumberWithin(const Json::Value& v, long long max) {
    if (!v.isInt64()) // also false for fractions and for text
        return false;
    const long long n = v.asInt64();
    return n >= 0 && n <= max;
}

// Null has to pass: saving bullet 2 into an empty pattern leaves events 0 to 11 null. The object
// test comes before the member lookups, which JsonCpp does not allow on text, numbers or arrays.
bool IsPatternEvent(const Json::Value& event) {
    if (event.isNull())
        return true;
    if (!event.isObject())
        return false;
    if (event.isMember(kAction) && !event[kAction].isString())
        return false;
    for (const NumberRule& rule : kNumberRules)
        if (event.isMember(rule.key) && !WholeNumberWithin(event[rule.key], rule.max))
            return false;
    return true;
}

// Letter case is ignored on the action's side only, so kDown must stay lower case. The length test
// keeps std::equal from running past its four letters. Anything else, a missing action included,
// counts as up.
bool IsDown(const Json::Value& event) {
    const std::string action = json::ToString(json::Member(event, kAction));
    return action.size() == 4 &&
           std::equal(action.begin(), action.end(), kDown, [](char a, char b) {
               return std::tolower(static_cast<unsigned char>(a)) == b;
           });
}

std::size_t FirstEvent(int bullet) {
    return static_cast<std::size_t>(bullet) * sd::kEventsPerBullet;
}

void SetEvent(Json::Value& event, const char* action, int button, int delay, int type) {
    json::MemberRef(event, kAction) = action;
    json::MemberRef(event, kButton) = button;
    json::MemberRef(event, kDelay) = delay;
    json::MemberRef(event, kType) = type;
}

// Compares the files themselves, so two paths that reach one file through a link count as the
// same. A target that does not exist yet gives false.
bool SameFile(const std::filesystem::path& a, const std::filesystem::path& b) {
    std::error_code ec;
    return std::filesystem::equivalent(a, b, ec) && !ec;
}

} // namespace

std::string ShootFileName(int gun) {
    return "ShootData_" + std::to_string(gun) + ".Shoot";
}

ShootFileStatus CheckShootPattern(const Json::Value& root) {
    if (root.isNull())
        return ShootFileStatus::NoValue;
    if (!root.isObject() || !root.isMember(kEvents) || !root[kEvents].isArray())
        return ShootFileStatus::NotPattern;
    const Json::Value& events = root[kEvents];
    if (events.size() > static_cast<Json::ArrayIndex>(sd::kMaxEventsPerGun))
        return ShootFileStatus::TooManyEvents;
    for (const Json::Value& event : events)
        if (!IsPatternEvent(event))
            return ShootFileStatus::NotPattern;
    return ShootFileStatus::Ok;
}

ShootFile ReadShootFile(const std::filesystem::path& path) {
    json::ParsedFile parsed = json::ReadJsonFile(path);
    if (parsed.status != json::ReadStatus::Ok)
        return {};
    const ShootFileStatus status = CheckShootPattern(parsed.root);
    if (status != ShootFileStatus::Ok)
        return {status, Json::Value()};
    return {status, std::move(parsed.root)};
}

int ClampDistance(long long value) {
    return static_cast<int>(std::clamp<long long>(value, 0, sd::kMaxDistance));
}

int ClampDelay(long long value) {
    return static_cast<int>(std::clamp<long long>(value, 0, sd::kMaxDelay));
}

// Expects a root that passed CheckShootPattern, since the numbers are narrowed to int without a
// clamp. The delay comes from the vertical event; the one in the horizontal event is not read.
Bullet ReadBullet(const Json::Value& root, int bullet) {
    const Json::Value& events = json::Member(root, kEvents);
    const Json::Value& horizontal = json::Element(events, FirstEvent(bullet) + 2);
    const Json::Value& vertical = json::Element(events, FirstEvent(bullet) + 3);
    Bullet b;
    b.left = IsDown(horizontal);
    b.up = IsDown(vertical);
    b.x = static_cast<int>(json::IntMember(horizontal, kButton));
    b.y = static_cast<int>(json::IntMember(vertical, kButton));
    b.delay = static_cast<int>(json::IntMember(vertical, kDelay));
    return b;
}

// In the move events the action carries a direction, not a press: "down" is left or up, "up" is
// right or down. Bullet 1 with left set, x 5, up clear and y 300 fills events 6 to 11: the button
// pressed and released, event 8 "down" with 5, event 9 "up" with 300 clamped to 255, then both
// directions again with distance 0. ReadBullet depends on this order.
void WriteBullet(Json::Value& root, int bullet, const Bullet& value) {
    Json::Value& events = json::MemberRef(root, kEvents);
    const std::size_t first = FirstEvent(bullet);
    const char* xDirection = value.left ? kDown : kUp;
    const char* yDirection = value.up ? kDown : kUp;
    SetEvent(json::ElementRef(events, first), kDown, kLeftButton, kPressDelay, kMouseButtonType);
    SetEvent(json::ElementRef(events, first + 1), kUp, kLeftButton, 0, kMouseButtonType);
    SetEvent(json::ElementRef(events, first + 2), xDirection, ClampDistance(value.x),
             kHorizontalDelay, kHorizontalType);
    SetEvent(json::ElementRef(events, first + 3), yDirection, ClampDistance(value.y),
             ClampDelay(value.delay), kVerticalType);
    SetEvent(json::ElementRef(events, first + 4), xDirection, 0, 0, kHorizontalType);
    SetEvent(json::ElementRef(events, first + 5), yDirection, 0, 0, kVerticalType);
}

std::vector<Bullet> ReadBullets(const Json::Value& root) {
    const Json::Value& events = json::Member(root, kEvents);
    std::vector<Bullet> bullets;
    // A bullet counts once its fourth event exists: 10 events give two bullets (3 and 9 are below
    // 10), 9 events give one.
    for (int b = 0; b < sd::kBullets && events.isArray() &&
                    FirstEvent(b) + 3 < static_cast<std::size_t>(events.size());
         ++b)
        bullets.push_back(ReadBullet(root, b));
    return bullets;
}

std::vector<PathPoint> BulletPath(const std::vector<Bullet>& bullets) {
    std::vector<PathPoint> path{{0, 0}};
    PathPoint at;
    for (const Bullet& b : bullets) {
        // Screen Y grows downwards, so up subtracts: a first bullet with left 3 and up 4 leads to
        // (-3, -4).
        at.x += b.left ? -b.x : b.x;
        at.y += b.up ? -b.y : b.y;
        path.push_back(at);
    }
    return path;
}

bool SaveBulletToFile(const std::filesystem::path& path, int bullet, const Bullet& value) {
    if (bullet < 0 || bullet >= sd::kBullets)
        return false;
    json::ParsedFile parsed = json::ReadJsonFile(path);
    // Stays null unless the file holds a valid pattern, so in the other cases that reach the write
    // the pattern starts anew with just this bullet.
    Json::Value root;
    switch (parsed.status) {
    case json::ReadStatus::Ok:
        if (CheckShootPattern(parsed.root) == ShootFileStatus::Ok)
            root = std::move(parsed.root);
        else if (!SetDamagedFileAside(path))
            return false;
        break;
    case json::ReadStatus::Malformed:
        if (!SetDamagedFileAside(path))
            return false;
        break;
    case json::ReadStatus::Unreadable:
        return false;
    case json::ReadStatus::Missing:
    case json::ReadStatus::Empty:
        break;
    }
    WriteBullet(root, bullet, value);
    return json::WriteJsonFile(path, root);
}

CopyResult CopyPatternFile(const std::filesystem::path& source,
                           const std::filesystem::path& target) {
    // The bytes are read once, checked and then written, so the target gets exactly what passed
    // the check even if the source changes meanwhile.
    const json::FileBytes file = json::ReadFileBytes(source);
    if (file.status != json::ReadStatus::Ok)
        return file.status == json::ReadStatus::Empty ? CopyResult::Refused : CopyResult::Failed;
    if (CheckShootPattern(json::ParseJsonText(file.bytes)) != ShootFileStatus::Ok)
        return CopyResult::Refused;
    // Comes after the check, so that a bad file copied onto itself is still refused.
    if (SameFile(source, target))
        return CopyResult::Ok;
    return json::WriteFileAtomic(target, file.bytes) ? CopyResult::Ok : CopyResult::Failed;
}

CopyResult ResetPatternFile(const std::filesystem::path& defaultFolder,
                            const std::filesystem::path& folder, int gun) {
    return CopyPatternFile(defaultFolder / ShootFileName(gun), folder / ShootFileName(gun));
}

void RepairPatternFiles(const std::filesystem::path& defaultFolder,
                        const std::filesystem::path& folder) {
    for (int gun = 0; gun < sd::kGuns; ++gun) {
        const std::filesystem::path path = folder / ShootFileName(gun);
        const json::ParsedFile parsed = json::ReadJsonFile(path);
        if (parsed.status == json::ReadStatus::Ok &&
            CheckShootPattern(parsed.root) == ShootFileStatus::Ok)
            continue;
        // One that cannot be read (no permission, too large, not a regular
        // file) is not known to be damaged: it is left as it is.
        if (parsed.status == json::ReadStatus::Unreadable)
            continue;
        // Whatever the user had is kept aside before the factory copy goes in.
        const bool damaged =
            parsed.status == json::ReadStatus::Ok || parsed.status == json::ReadStatus::Malformed;
        // A missing or empty file holds nothing to keep and goes straight to the factory copy. If
        // setting aside fails, the file stays and the next gun is tried.
        if (damaged && !SetDamagedFileAside(path))
            continue;
        ResetPatternFile(defaultFolder, folder, gun);
    }
}

} // namespace kx::shoot
