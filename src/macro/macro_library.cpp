#include "macro/macro_library.h"

#include "profile/data_folder_care.h"
#include "profile/json_helpers.h"
#include "profile/key_list_entry.h"
#include "profile/text_utils.h"
#include "profile/timestamp_name.h"

#include <QString>

#include <algorithm>
#include <chrono>
#include <set>

namespace kx {
namespace fs = std::filesystem;

namespace {

constexpr const char* kListFile = "macro.config";
constexpr int kMacroFileVersion = 64;
// Both type bytes mark an assignment whose value1 is the position of a macro in the list.
constexpr std::uint8_t kMacroType = 0x70;
constexpr std::uint8_t kMacroTypeAlt = 0x71;

// Compared as Unicode text, so letters outside ASCII also match regardless of case.
bool SameNoCase(const std::string& a, const std::string& b) {
    return QString::fromStdString(a).compare(QString::fromStdString(b), Qt::CaseInsensitive) == 0;
}

bool IsBlank(const std::string& name) {
    return QString::fromStdString(name).trimmed().isEmpty();
}

// A list as written: an object whose "MacroInfo", when present, is an array of objects.
bool IsMacroList(const json::ParsedFile& file) {
    // A missing "MacroInfo" passes as an empty list, but a single entry that is not an object
    // fails the whole file, so Load never drops an entry without notice.
    const Json::Value& list = json::Member(file.root, "MacroInfo");
    const auto isObject = [](const Json::Value& e) { return e.isObject(); };
    return file.status == json::ReadStatus::Ok && file.root.isObject() &&
           (list.isNull() || (list.isArray() && std::all_of(list.begin(), list.end(), isObject)));
}

// A macro file as written: an object whose "Events", when present, is an array
// of objects. Anything else would lose content when the events are saved over it.
bool IsMacroFileForm(const Json::Value& root) {
    const Json::Value& events = json::Member(root, "Events");
    const auto isObject = [](const Json::Value& e) { return e.isObject(); };
    return root.isObject() &&
           (events.isNull() ||
            (events.isArray() && std::all_of(events.begin(), events.end(), isObject)));
}

// Clears the way for saving over a macro file: one that cannot be read is
// never replaced; one that is not a macro file is kept as "<file>.bak" first.
bool MayReplaceMacroFile(const fs::path& file) {
    const json::ParsedFile previous = json::ReadJsonFile(file);
    switch (previous.status) {
    case json::ReadStatus::Missing:
    case json::ReadStatus::Empty:
        return true;
    case json::ReadStatus::Unreadable:
        return false;
    case json::ReadStatus::Ok:
        if (IsMacroFileForm(previous.root))
            return true;
        [[fallthrough]];
    case json::ReadStatus::Malformed:
        return fileio::KeepBackup(file, previous.bytes);
    }
    return false;
}

// Copies bytes without parsing them, so even an empty or unreadable macro is duplicated as it
// stands.
bool CopyMacroFile(const fs::path& folder, const std::string& from, const std::string& to) {
    const json::FileBytes file = json::ReadFileBytes(folder / (from + ".mac"));
    switch (file.status) {
    case json::ReadStatus::Missing:
        return true; // no events saved yet: nothing to copy
    case json::ReadStatus::Ok:
    case json::ReadStatus::Empty:
        return json::WriteFileAtomic(folder / (to + ".mac"), file.bytes);
    default:
        return false;
    }
}

bool IsMacroCode(KeyCode code) {
    return code.type == kMacroType || code.type == kMacroTypeAlt;
}

} // namespace

const char* MessageKeyOf(MacroResult result) {
    switch (result) {
    case MacroResult::LimitReached:
        return "message_text_30";
    case MacroResult::EmptyName:
        return "message_text_5_1";
    case MacroResult::DuplicateName:
        return "message_text_5";
    case MacroResult::TooManyEvents:
        return "message_text_17";
    case MacroResult::WriteFailed:
        return "macro_write_failed_text";
    default:
        return "";
    }
}

MacroLibrary::MacroLibrary(fs::path folder) : m_folder(std::move(folder)) {}

void MacroLibrary::Load() {
    m_entries.clear();
    const fs::path path = m_folder / kListFile;
    const json::ParsedFile file = json::ReadJsonFile(path);
    if (!IsMacroList(file)) {
        // Never replaced without a copy: while it cannot be set aside, the
        // library stays empty and the list is not written.
        m_listReplaceable = MakeRoomForFreshFile(path, file.status);
        return;
    }
    m_listReplaceable = true;
    for (const Json::Value& item : json::Member(file.root, "MacroInfo")) {
        std::string guid = json::ToString(json::Member(item, "Guid"));
        // The guid becomes a file name. An entry whose guid fails the test stays in the list,
        // keeping the positions of those after it, but MacroFile then has no path for it.
        if (!IsIdentifierName(guid)) // never a file name outside the identifier form
            guid.clear();
        m_entries.push_back({json::ToString(json::Member(item, "MacroName")), guid});
    }
    // Needs the complete list, since sharing shows only when all guids are known.
    SeparateSharedFiles();
}

// Each entry on its own file (a byte copy), so deleting one never takes
// another's events.
void MacroLibrary::SeparateSharedFiles() {
    // Runs parallel to m_entries: ids[i] goes back to entry i below.
    std::vector<std::string> ids;
    for (const MacroEntry& e : m_entries)
        ids.push_back(e.guid);
    const auto copy = [this](std::size_t, const std::string& from, const std::string& to) {
        return CopyMacroFile(m_folder, from, to);
    };
    if (!SeparateSharedIdentifiers(m_folder, ".mac", ids, copy))
        return;
    for (std::size_t i = 0; i < ids.size(); ++i)
        m_entries[i].guid = ids[i];
    WriteList(m_entries);
}

std::vector<std::string> MacroLibrary::Names() const {
    std::vector<std::string> names;
    for (const MacroEntry& e : m_entries)
        names.push_back(e.name);
    return names;
}

// An empty path stands for a position out of range as well as for an entry without a usable guid,
// so callers test just the path.
fs::path MacroLibrary::MacroFile(int index) const {
    if (index < 0 || index >= Count() || m_entries[index].guid.empty())
        return {};
    return m_folder / (m_entries[index].guid + ".mac");
}

// Rename passes its own index as `except`, which lets "Jump" become "jump" without clashing with
// itself.
bool MacroLibrary::HasName(const std::string& name, int except) const {
    for (int i = 0; i < Count(); ++i)
        if (i != except && SameNoCase(m_entries[i].name, name))
            return true;
    return false;
}

bool MacroLibrary::WriteList(const std::vector<MacroEntry>& entries) const {
    if (!m_listReplaceable)
        return false;
    // Read again before writing, so that other members of the root object survive; only
    // "MacroInfo" is replaced.
    Json::Value root = json::ParseJsonFile(m_folder / kListFile);
    if (!root.isObject())
        root = Json::Value(Json::objectValue);
    Json::Value list(Json::arrayValue);
    for (const MacroEntry& e : entries) {
        Json::Value item(Json::objectValue);
        item["MacroName"] = e.name;
        item["Guid"] = e.guid;
        list.append(item);
    }
    root["MacroInfo"] = list;
    std::error_code ec;
    // The error code is not looked at, because the write below decides the result.
    fs::create_directories(m_folder, ec);
    return json::WriteJsonFile(m_folder / kListFile, root);
}

MacroResult MacroLibrary::Append(const std::string& name) {
    // A new macro has no file until its first save: the names the list holds
    // are taken too, or two macros added in one millisecond would share a file.
    std::set<std::string> taken;
    for (const MacroEntry& e : m_entries)
        taken.insert(e.guid);
    auto when = std::chrono::system_clock::now();
    const std::string guid = MakeUniqueTimestampName(m_folder, ".mac", taken, when);
    if (guid.empty())
        return MacroResult::WriteFailed;
    std::vector<MacroEntry> entries = m_entries;
    entries.push_back({name, guid});
    if (!WriteList(entries))
        return MacroResult::WriteFailed;
    m_entries = std::move(entries);
    return MacroResult::Ok;
}

MacroResult MacroLibrary::Add(std::string* name) {
    if (Count() >= kMaxMacros)
        return MacroResult::LimitReached;
    std::string candidate;
    // Takes the lowest free number: with macro_1 and macro_3 present the new one is macro_2. Fewer
    // than 50 entries exist here, so one of the first 50 names is free.
    for (int n = 1; candidate.empty() || HasName(candidate); ++n)
        candidate = "macro_" + std::to_string(n);
    const MacroResult r = Append(candidate);
    if (r == MacroResult::Ok && name)
        *name = candidate;
    return r;
}

MacroResult MacroLibrary::Rename(int index, const std::string& name) {
    if (index < 0 || index >= Count())
        return MacroResult::NoSuchMacro;
    if (IsBlank(name))
        return MacroResult::EmptyName;
    if (HasName(name, index))
        return MacroResult::DuplicateName;
    std::vector<MacroEntry> entries = m_entries;
    entries[index].name = name;
    if (!WriteList(entries))
        return MacroResult::WriteFailed;
    m_entries = std::move(entries);
    return MacroResult::Ok;
}

// Removing a macro moves those behind it up by one. With 2 deleted, an assignment to 2 returns to
// the key's default, 3 becomes 2 and 1 stays.
bool RenumberMacroAssignments(Json::Value& keyList, int deleted) {
    // Works on a parsed copy; the JSON is written to only if some key changed.
    std::vector<KeyListEntry> keys = KeyListFromJson(keyList);
    bool changed = false;
    for (KeyListEntry& k : keys) {
        if (!IsMacroCode(k.current))
            continue;
        if (k.current.value1 == deleted) {
            k.current = k.defaultCode;
            changed = true;
        } else if (k.current.value1 > deleted) {
            --k.current.value1;
            changed = true;
        }
    }
    if (changed)
        WriteAssignments(keyList, keys);
    return changed;
}

namespace {

// One profile's key lists renumbered; written back only when changed. A file
// that is not a profile object is none of ours to change.
bool RepairProfile(const fs::path& path, int deleted) {
    Json::Value root = json::ParseJsonFile(path);
    // Tested before the non-const root["Device"], which would add the member where it is missing.
    if (!json::Member(root, "Device").isArray())
        return false;
    Json::Value& devices = root["Device"];
    bool changed = false;
    // The call stands left of the ||, so it runs for each device even after an earlier one has
    // changed.
    for (Json::Value& device : devices)
        if (json::Member(device, "KeyList").isArray())
            changed = RenumberMacroAssignments(device["KeyList"], deleted) || changed;
    // True only when the changed file was also written.
    return changed && json::WriteJsonFile(path, root);
}

// Every profile file of the folder (identifier-named ".Json" files); true when
// the current one changed.
bool RepairProfiles(const fs::path& folder, int deleted, const fs::path& current) {
    bool currentChanged = false;
    std::error_code ec;
    // With the error-code overloads a folder that cannot be read ends the loop instead of
    // throwing.
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        const fs::path& path = it->path();
        if (path.extension() != ".Json" || !IsIdentifierName(path.stem().string()))
            continue;
        // equivalent compares the files themselves, so differing spellings of one path still
        // match. RepairProfile comes first in the condition and therefore runs for each profile,
        // current or not.
        std::error_code same;
        if (RepairProfile(path, deleted) && fs::equivalent(path, current, same))
            currentChanged = true;
    }
    return currentChanged;
}

} // namespace

MacroResult MacroLibrary::Delete(int index, bool* currentProfileChanged,
                                 const fs::path& currentProfile) {
    if (index < 0 || index >= Count())
        return MacroResult::NoSuchMacro;
    std::vector<MacroEntry> entries = m_entries;
    // Taken before the entry goes, because afterwards the same index means the next macro.
    const fs::path file = MacroFile(index);
    entries.erase(entries.begin() + index);
    // The list goes first: if it cannot be written, no profile is touched.
    if (!WriteList(entries))
        return MacroResult::WriteFailed;
    m_entries = std::move(entries);
    // `index` is the position before the deletion, which is what the profiles still hold.
    const bool changed = RepairProfiles(m_folder, index, currentProfile);
    if (currentProfileChanged)
        *currentProfileChanged = changed;
    // A file that cannot be removed does not fail the deletion, since no list entry refers to it
    // any more.
    std::error_code ec;
    if (!file.empty())
        fs::remove(file, ec);
    return MacroResult::Ok;
}

std::vector<Json::Value> MacroLibrary::LoadEvents(int index) const {
    const Json::Value root = json::ParseJsonFile(MacroFile(index));
    const Json::Value& list = json::Member(root, "Events");
    std::vector<Json::Value> events;
    // When "Events" is not an array the loop does not run and the result is empty.
    for (Json::ArrayIndex i = 0; list.isArray() && i < list.size(); ++i) {
        MacroEvent e = MacroEventFromJson(list[i]);
        // Any delay out of range is shown as the maximum: both -5 and 70000 become 65535.
        if (e.delay < 0 || e.delay > kMaxMacroDelay)
            e.delay = kMaxMacroDelay;
        // Starts from the stored object, so members this code does not know are kept; an element
        // that is not an object becomes one holding just "Delay".
        Json::Value shown = list[i].isObject() ? list[i] : Json::Value(Json::objectValue);
        shown["Delay"] = std::to_string(e.delay);
        events.push_back(shown);
    }
    return events;
}

MacroResult MacroLibrary::SaveEvents(int index, const std::vector<Json::Value>& events) {
    const fs::path file = MacroFile(index);
    if (file.empty())
        return MacroResult::NoSuchMacro;
    const size_t kept = std::min(events.size(), static_cast<size_t>(kMaxMacroEvents));
    Json::Value list(Json::arrayValue);
    for (size_t i = 0; i < kept; ++i) {
        if (events[i].isNull() || !events[i].isObject())
            return MacroResult::MissingEvent; // never a silently shortened macro
        Json::Value e = events[i];
        MacroEvent parsed = MacroEventFromJson(e);
        e["Delay"] = std::to_string(std::clamp(parsed.delay, 0, kMaxMacroDelay));
        list.append(e);
    }
    Json::Value root(Json::objectValue);
    root["Events"] = list;
    root["Guid"] = m_entries[index].guid;
    root["MacroName"] = m_entries[index].name;
    root["Version"] = kMacroFileVersion;
    if (!MayReplaceMacroFile(file) || !json::WriteJsonFile(file, root))
        return MacroResult::WriteFailed;
    return events.size() > kept ? MacroResult::TooManyEvents : MacroResult::Ok;
}

MacroResult MacroLibrary::Export(int index, const fs::path& target) const {
    const fs::path file = MacroFile(index);
    if (file.empty() || target.empty())
        return MacroResult::NoSuchMacro;
    // The file is copied byte for byte. A macro whose events were never saved has no file, and
    // that too ends as NoSuchMacro.
    const json::FileBytes bytes = json::ReadFileBytes(file);
    if (bytes.status != json::ReadStatus::Ok)
        return MacroResult::NoSuchMacro;
    return json::WriteFileAtomic(target, bytes.bytes) ? MacroResult::Ok : MacroResult::WriteFailed;
}

MacroResult MacroLibrary::Import(const fs::path& source, std::string* name) {
    if (Count() >= kMaxMacros)
        return MacroResult::LimitReached;
    const json::ParsedFile file = json::ReadJsonFile(source);
    const Json::Value& events = json::Member(file.root, "Events");
    // Checked before anything is stored: a file from elsewhere must be a macro.
    if (file.status != json::ReadStatus::Ok || !events.isArray() ||
        events.size() > static_cast<Json::ArrayIndex>(kMaxMacroEvents))
        return MacroResult::InvalidFile;
    // One invalid event refuses the whole file, as does a count above 250; an import is never
    // shortened the way SaveEvents shortens.
    for (const Json::Value& e : events)
        if (!IsValidMacroEvent(e))
            return MacroResult::InvalidFile;
    std::string candidate = FileBaseName(source);
    if (IsBlank(candidate))
        candidate = "macro";
    // Numbers are appended to the name already tried: if "jump" and "jump1" are taken, the next is
    // "jump12".
    for (int n = 1; HasName(candidate); ++n)
        candidate += std::to_string(n);
    if (const MacroResult r = Append(candidate); r != MacroResult::Ok)
        return r;
    // Append has put the new entry last, hence Count() - 1. The source bytes are stored unchanged,
    // so a guid or name inside them may differ from the list, which is the one that counts.
    if (!json::WriteFileAtomic(MacroFile(Count() - 1), file.bytes))
        return MacroResult::WriteFailed;
    if (name)
        *name = candidate;
    return MacroResult::Ok;
}

} // namespace kx
