/*
 * Manages a folder of profile files together with the list file that gives their order, names and
 * selection. Load must run first: it fills m_entries and m_selected, which the other operations
 * work on, and decides whether the list file may be replaced. New profiles from Add, Copy and
 * Import all pass through Append, which writes the profile file and then the list. Append, Delete
 * and Rename take back their change in memory when the list cannot be written.
 */
#include "profile/profile_list.h"

#include "profile/data_folder_care.h"
#include "profile/json_helpers.h"
#include "profile/text_utils.h"
#include "profile/timestamp_name.h"

#include <algorithm>
#include <cctype>

namespace kx {
namespace fs = std::filesystem;

namespace {

std::string Lower(std::string s) {
    std::transform(s.begin(), s.end(), s.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return s;
}

// Names that differ only in case count as the same, so "Profile1" blocks "profile1".
bool Taken(const std::vector<std::string>& names, const std::string& name) {
    const std::string wanted = Lower(name);
    return std::any_of(names.begin(), names.end(),
                       [&](const std::string& n) { return Lower(n) == wanted; });
}

// An empty string is blank too, since all_of is true for an empty range.
bool IsBlank(const std::string& s) {
    return std::all_of(s.begin(), s.end(), [](unsigned char c) { return std::isspace(c); });
}

// The two link members are written with fixed values, and ReadEntries does not look at them.
Json::Value ListEntry(const ProfileEntry& e) {
    Json::Value v(Json::objectValue);
    v["profilename"] = e.name;
    v["profileUUID"] = e.uuid;
    v["profileislink"] = 0;
    v["profilelinkmame"] = "";
    return v;
}

// A list as written: an object whose "profilelist" is an array of objects.
bool IsProfileList(const json::ParsedFile& file) {
    const Json::Value& list = json::Member(file.root, "profilelist");
    return file.status == json::ReadStatus::Ok && list.isArray() &&
           std::all_of(list.begin(), list.end(), [](const Json::Value& e) { return e.isObject(); });
}

// Profile files of the folder by their own identifier and name, oldest first
// (the identifiers are creation times); names made unique as an import's are.
std::vector<ProfileEntry> ProfilesInFolder(const fs::path& folder) {
    std::vector<fs::path> files;
    std::error_code ec;
    // The error_code forms keep the scan from throwing. A missing folder gives no files, and an
    // error midway ends the scan with the files found so far.
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec))
        if (it->path().extension() == ".Json" && IsIdentifierName(it->path().stem().string()))
            files.push_back(it->path());
    std::sort(files.begin(), files.end());
    std::vector<ProfileEntry> entries;
    std::vector<std::string> names;
    for (const fs::path& path : files) {
        // Counts accepted entries rather than files, so files skipped below do not use up the
        // limit.
        if (entries.size() >= kMaxProfiles)
            break;
        const Json::Value root = json::ParseJsonFile(path);
        if (!root.isObject() || !root.isMember("profilename") || !root.isMember("profileUUID"))
            continue;
        std::string name = json::ToString(root["profilename"]);
        if (IsBlank(name))
            name = path.stem().string();
        names.push_back(ImportProfileName(names, name));
        // The identifier is the file's own stem, not the "profileUUID" inside it, because FilePath
        // builds the path from it and must find this very file.
        entries.push_back({names.back(), path.stem().string()});
    }
    return entries;
}

} // namespace

// Gives the lowest free number: with "Profile1" and "profile3" present the result is "profile2".
std::string NextProfileName(const std::vector<std::string>& names) {
    for (int n = 1;; ++n)
        if (std::string name = "profile" + std::to_string(n); !Taken(names, name))
            return name;
}

std::string CopyProfileName(const std::vector<std::string>& names, std::string name) {
    // The suffix is added at least once, even if the name is free. "game" gives "game copy", and
    // when that is taken, "game copy copy".
    do
        name += " copy";
    while (Taken(names, name));
    return name;
}

std::string ImportProfileName(const std::vector<std::string>& names, std::string name) {
    // Suffixes pile up on the changed name: if "game" and "game(1)" are both taken, the result is
    // "game(1)(2)". A free name is returned unchanged.
    for (int k = 1; Taken(names, name); ++k)
        name += "(" + std::to_string(k) + ")";
    return name;
}

ProfileList::ProfileList(fs::path folder, fs::path templatePath, int deviceType)
    : m_folder(std::move(folder)), m_template(std::move(templatePath)), m_deviceType(deviceType) {}

std::vector<std::string> ProfileList::Names() const {
    std::vector<std::string> names;
    for (const ProfileEntry& e : m_entries)
        names.push_back(e.name);
    return names;
}

std::string ProfileList::CurrentUuid() const {
    return m_selected >= 0 && m_selected < Count() ? m_entries[m_selected].uuid : std::string();
}

fs::path ProfileList::FilePath(int index) const {
    // An empty path stands for "no file", both for an index out of range and for an entry without
    // an identifier. Export, Delete and Reset test for it.
    if (index < 0 || index >= Count() || m_entries[index].uuid.empty())
        return {};
    return m_folder / (m_entries[index].uuid + ".Json");
}

bool ProfileList::HasName(const std::string& name, int except) const {
    std::vector<std::string> others = Names();
    // Leaves out the entry being renamed, so a profile may change only the case of its own name.
    // An index out of range compares against every entry.
    if (except >= 0 && except < Count())
        others.erase(others.begin() + except);
    return Taken(others, name);
}

bool ProfileList::WriteList() const {
    // Stays false after a Load that could not make room for a fresh list, so later changes report
    // a failed write instead of overwriting the list file.
    if (!m_listReplaceable)
        return false;
    Json::Value root(Json::objectValue);
    root["profilelist"] = Json::Value(Json::arrayValue);
    for (const ProfileEntry& e : m_entries)
        root["profilelist"].append(ListEntry(e));
    root["profileselect"] = m_selected;
    std::error_code ec;
    fs::create_directories(m_folder, ec);
    return json::WriteJsonFile(m_folder / kProfileListFile, root);
}

ProfileResult ProfileList::Load() {
    m_entries.clear();
    m_selected = 0;
    m_listReplaceable = true;
    const fs::path path = m_folder / kProfileListFile;
    const json::ParsedFile file = json::ReadJsonFile(path);
    if (IsProfileList(file)) {
        ReadEntries(file.root);
        // A well-formed list without entries falls through to Rebuild, just like a list that was
        // unusable but could be set aside.
        if (!m_entries.empty())
            return SeparateSharedFiles() ? ProfileResult::Ok : ProfileResult::WriteFailed;
    } else if (!MakeRoomForFreshFile(path, file.status)) {
        // Never replaced without a copy: shown from the folder, not written.
        m_listReplaceable = false;
        m_entries = ProfilesInFolder(m_folder);
        return ProfileResult::WriteFailed;
    }
    return Rebuild();
}

void ProfileList::ReadEntries(const Json::Value& root) {
    const Json::Value& list = json::Member(root, "profilelist");
    for (const Json::Value& item : list) {
        std::string uuid = json::ToString(json::Member(item, "profileUUID"));
        // The entry stays in the list with an empty identifier. Dropping it would shift the later
        // entries, and "profileselect" would point at the wrong one.
        if (!IsIdentifierName(uuid))
            uuid.clear();
        m_entries.push_back({json::ToString(json::Member(item, "profilename")), uuid});
    }
    const int select = static_cast<int>(json::IntMember(root, "profileselect"));
    // A stored selection outside the list falls back to the first entry; with three entries, 3
    // becomes 0.
    m_selected = select >= 0 && select < Count() ? select : 0;
}

// The profiles already in the folder make the new list, so none is left
// without an entry; "profile1" from the template when there are none.
ProfileResult ProfileList::Rebuild() {
    m_entries = ProfilesInFolder(m_folder);
    m_selected = 0;
    // Append writes the list itself, so this path needs no WriteList of its own.
    if (m_entries.empty())
        return Append("profile1", json::ParseJsonFile(m_template));
    return WriteList() ? ProfileResult::Ok : ProfileResult::WriteFailed;
}

// Each entry on its own file, so deleting one never takes another's data.
bool ProfileList::SeparateSharedFiles() {
    // The identifiers are handed over as a separate list in entry order, so index i means the same
    // entry in ids, in m_entries and in the copy callback.
    std::vector<std::string> ids;
    for (const ProfileEntry& e : m_entries)
        ids.push_back(e.uuid);
    const auto copy = [this](std::size_t i, const std::string& from, const std::string& to) {
        return CopyProfileFile(from, to, m_entries[i].name);
    };
    if (!SeparateSharedIdentifiers(m_folder, ".Json", ids, copy))
        return true;
    // Taken over before WriteList, which stores the identifiers from m_entries.
    for (std::size_t i = 0; i < ids.size(); ++i)
        m_entries[i].uuid = ids[i];
    return WriteList();
}

bool ProfileList::CopyProfileFile(const std::string& from, const std::string& to,
                                  const std::string& name) const {
    json::ParsedFile file = json::ReadJsonFile(m_folder / (from + ".Json"));
    const fs::path target = m_folder / (to + ".Json");
    switch (file.status) {
    case json::ReadStatus::Missing:
        return true; // nothing to copy; the entry's file is made when it is saved
    case json::ReadStatus::Ok:
        if (file.root.isObject()) {
            // The copy gets its own name and identifier, so its content agrees with the entry that
            // now points to it.
            file.root["profilename"] = name;
            file.root["profileUUID"] = to;
            return json::WriteJsonFile(target, file.root);
        }
        // A file that parses but is not an object has no members to set, so its bytes are copied
        // unchanged, as for a malformed or empty one.
        [[fallthrough]];
    case json::ReadStatus::Malformed:
    case json::ReadStatus::Empty:
        return json::WriteFileAtomic(target, file.bytes);
    default:
        return false;
    }
}

ProfileResult ProfileList::Select(int index) {
    // An index out of range selects the first profile rather than failing.
    m_selected = index >= 0 && index < Count() ? index : 0;
    return WriteList() ? ProfileResult::Ok : ProfileResult::WriteFailed;
}

// Writes the document as the new entry's file, then the list with the entry.
ProfileResult ProfileList::Append(const std::string& name, Json::Value document) {
    // The file is written before the list, so a stored list does not name a profile whose file
    // failed to be written. The selection is left as it was.
    const std::string uuid = MakeUniqueTimestampName(m_folder, ".Json");
    if (uuid.empty())
        return ProfileResult::WriteFailed;
    // A template or source that could not be parsed still gives a profile, one that holds just the
    // name and identifier set below.
    if (!document.isObject())
        document = Json::Value(Json::objectValue);
    document["profilename"] = name;
    document["profileUUID"] = uuid;
    std::error_code ec;
    fs::create_directories(m_folder, ec);
    if (!json::WriteJsonFile(m_folder / (uuid + ".Json"), document))
        return ProfileResult::WriteFailed;
    m_entries.push_back({name, uuid});
    // Without a stored list the new file would have no entry, so both the entry and the file are
    // removed again.
    if (!WriteList()) {
        m_entries.pop_back();
        fs::remove(m_folder / (uuid + ".Json"), ec);
        return ProfileResult::WriteFailed;
    }
    return ProfileResult::Ok;
}

ProfileResult ProfileList::Add(std::string* name) {
    // Checked before anything is written. The name pointer may be null, and it is set only when
    // the profile was added.
    if (Count() >= kMaxProfiles)
        return ProfileResult::LimitReached;
    const std::string candidate = NextProfileName(Names());
    const ProfileResult r = Append(candidate, json::ParseJsonFile(m_template));
    if (r == ProfileResult::Ok && name)
        *name = candidate;
    return r;
}

ProfileResult ProfileList::Copy(std::string* name) {
    if (Count() >= kMaxProfiles)
        return ProfileResult::LimitReached;
    if (m_selected < 0 || m_selected >= Count())
        return ProfileResult::NoSelection;
    const std::string candidate = CopyProfileName(Names(), m_entries[m_selected].name);
    // Copies the selected profile as it is on disk, so changes not yet saved to its file are not
    // included.
    const ProfileResult r = Append(candidate, json::ParseJsonFile(FilePath(m_selected)));
    if (r == ProfileResult::Ok && name)
        *name = candidate;
    return r;
}

ProfileResult ProfileList::Import(const fs::path& source, std::string* name) {
    if (Count() >= kMaxProfiles)
        return ProfileResult::LimitReached;
    Json::Value document = json::ParseJsonFile(source);
    // Both members must be present to mark the file as a profile, but their values are not used:
    // Append overwrites them with the new name and identifier.
    if (!document.isObject() || !document.isMember("profilename") ||
        !document.isMember("profileUUID"))
        return ProfileResult::InvalidFile;
    // The name comes from the file name, so a file renamed before the import appears under its new
    // name.
    const std::string candidate = ImportProfileName(Names(), FileBaseName(source));
    const ProfileResult r = Append(candidate, std::move(document));
    if (r == ProfileResult::Ok && name)
        *name = candidate;
    return r;
}

ProfileResult ProfileList::Export(const fs::path& target) const {
    const fs::path file = FilePath(m_selected);
    if (file.empty() || target.empty())
        return ProfileResult::NoSelection;
    // The file is parsed and written anew rather than copied byte for byte, so its formatting may
    // change.
    return json::WriteJsonFile(target, json::ParseJsonFile(file)) ? ProfileResult::Ok
                                                                  : ProfileResult::WriteFailed;
}

ProfileResult ProfileList::Delete() {
    if (m_selected < 0 || m_selected >= Count())
        return ProfileResult::NoSelection;
    if (Count() < 2)
        return ProfileResult::OnlyProfile;
    // Taken before the erase, because afterwards m_selected refers to a different entry.
    const fs::path file = FilePath(m_selected);
    const std::vector<ProfileEntry> before = m_entries;
    const int oldSelected = m_selected;
    m_entries.erase(m_entries.begin() + m_selected);
    // The previous profile becomes selected: deleting index 2 selects 1. Deleting index 0 keeps 0,
    // which is then the entry that followed.
    m_selected = m_selected > 0 ? m_selected - 1 : 0;
    // The list goes first: if it cannot be written, the file is still there and the restored entry
    // remains usable.
    if (!WriteList()) {
        m_entries = before;
        m_selected = oldSelected;
        return ProfileResult::WriteFailed;
    }
    std::error_code ec;
    if (!file.empty())
        fs::remove(file, ec);
    return ProfileResult::Ok;
}

ProfileResult ProfileList::Rename(const std::string& name) {
    if (m_selected < 0 || m_selected >= Count())
        return ProfileResult::NoSelection;
    if (IsBlank(name))
        return ProfileResult::EmptyName;
    // The profile's own name is left out of the comparison, so renaming "game" to "Game" is
    // accepted.
    if (HasName(name, m_selected))
        return ProfileResult::DuplicateName;
    const std::string old = m_entries[m_selected].name;
    m_entries[m_selected].name = name;
    if (!WriteList()) {
        m_entries[m_selected].name = old;
        return ProfileResult::WriteFailed;
    }
    // The path depends on the identifier, not the name, so the file stays where it is and only the
    // name inside it changes.
    const fs::path file = FilePath(m_selected);
    Json::Value document = json::ParseJsonFile(file);
    if (document.isObject()) {
        document["profilename"] = name;
        json::WriteJsonFile(file, document);
    }
    return ProfileResult::Ok;
}

ProfileResult ProfileList::Reset() {
    const fs::path file = FilePath(m_selected);
    if (file.empty())
        return ProfileResult::NoSelection;
    Json::Value fresh = json::ParseJsonFile(m_template);
    if (!fresh.isObject())
        fresh = Json::Value(Json::objectValue);
    // Name and identifier come from the entry, not the template, so the list still matches the
    // file and needs no rewrite.
    fresh["profilename"] = m_entries[m_selected].name;
    fresh["profileUUID"] = m_entries[m_selected].uuid;
    if (m_deviceType == kHeadsetDeviceType) {
        // The user's own equaliser presets survive a reset.
        const Json::Value current = json::ParseJsonFile(file);
        // Read before the file is overwritten below. A preset member absent from the first
        // "Device" element leaves the template's value in place.
        const Json::Value& own = json::Element(json::Member(current, "Device"), 0);
        for (const char* key : {"CustomEQNameInfo", "CustomEQHzValueInfo"})
            if (own.isObject() && own.isMember(key))
                json::MemberRef(json::ElementRef(json::MemberRef(fresh, "Device"), 0), key) =
                    own[key];
    }
    return json::WriteJsonFile(file, fresh) ? ProfileResult::Ok : ProfileResult::WriteFailed;
}

} // namespace kx
