/*
 * Converts between the stored key list and entries in memory, matching them by array position
 * alone, so entries must keep their order between reading and writing.
 */
#include "profile/key_list_entry.h"

#include "profile/json_helpers.h"

namespace kx {

std::vector<KeyListEntry> KeyListFromJson(const Json::Value& keyList) {
    std::vector<KeyListEntry> entries;
    if (!keyList.isArray()) {
        return entries;
    }
    entries.reserve(keyList.size());
    for (Json::ArrayIndex i = 0; i < keyList.size(); ++i) {
        const Json::Value& element = keyList[i];
        KeyListEntry entry;
        entry.position = static_cast<std::uint16_t>(i);
        entry.defaultPosition = entry.position;
        // For example 131332 is 2 * 65536 + 1 * 256 + 4, giving type 2, value1 1, value2 4; a
        // missing member gives all zeros.
        entry.current = UnpackKeyCode(json::IntMember(element, "Assignment"));
        entry.defaultCode = UnpackKeyCode(json::IntMember(element, "DefaultAssignment"));
        entries.push_back(entry);
    }
    return entries;
}

void WriteAssignments(Json::Value& keyList, const std::vector<KeyListEntry>& entries) {
    for (std::size_t i = 0; i < entries.size(); ++i) {
        Json::Value& element = json::ElementRef(keyList, i);
        json::MemberRef(element, "Assignment") = Json::Value(PackKeyCode(entries[i].current));
    }
}

} // namespace kx
