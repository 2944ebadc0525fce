// One device family's macro library: "macro.config" naming the macros in
// order (the order is the macro number) and one "<identifier>.mac" file of
// events per macro. The editor panel drives it; refusals come back as the
// message key the user is shown.
#pragma once

#include "macro/macro_event.h"

#include <filesystem>
#include <string>
#include <vector>

namespace kx {

struct MacroEntry {
    std::string name;
    std::string guid; // the file's identifier; empty when the list held no usable one
};

enum class MacroResult {
    Ok,
    LimitReached,  // "message_text_30": a 51st macro
    EmptyName,     // "message_text_5_1"
    DuplicateName, // "message_text_5"
    TooManyEvents, // "message_text_17": saved up to the limit
    MissingEvent,  // a row without event data: nothing saved
    NoSuchMacro,
    InvalidFile, // an import that is not a macro file
    WriteFailed, // "macro_write_failed_text": the file could not be written
};

// The message key shown for a refusal; empty for Ok.
const char* MessageKeyOf(MacroResult result);

class MacroLibrary {
public:
    explicit MacroLibrary(std::filesystem::path folder);

    // Reads "macro.config". A damaged one (unreadable, too large, not JSON or
    // not a list) is set aside as "macro.config.damaged-<time>" and the library
    // starts empty. Entries sharing an identifier are given their own, each
    // with its own copy of the file.
    void Load();
    const std::vector<MacroEntry>& Entries() const { return m_entries; }
    std::vector<std::string> Names() const;
    int Count() const { return static_cast<int>(m_entries.size()); }
    std::filesystem::path MacroFile(int index) const; // empty when none
    const std::filesystem::path& Folder() const { return m_folder; }

    // The lowest free "macro_n"; the new entry is the last.
    MacroResult Add(std::string* name = nullptr);
    MacroResult Rename(int index, const std::string& name);
    // Writes the shortened list first, then renumbers the key assignments of
    // every profile in the folder, then removes the macro file. A failed list
    // write changes nothing.
    MacroResult Delete(int index, bool* currentProfileChanged = nullptr,
                       const std::filesystem::path& currentProfile = {});

    std::vector<Json::Value> LoadEvents(int index) const;
    // Saves the rows as the macro's events; more than the limit are cut to it
    // (and reported). A null row saves nothing and is reported. The macro's
    // file is never lost: one that cannot be read (no permission, a FIFO, too
    // large) is not replaced (WriteFailed); one that is not a macro file (not
    // JSON, not an object, "Events" not a list of objects) is kept as
    // "<file>.bak" before the events are saved over it.
    MacroResult SaveEvents(int index, const std::vector<Json::Value>& events);

    MacroResult Export(int index, const std::filesystem::path& target) const;
    MacroResult Import(const std::filesystem::path& source, std::string* name = nullptr);

private:
    bool HasName(const std::string& name, int except = -1) const;
    bool WriteList(const std::vector<MacroEntry>& entries) const;
    MacroResult Append(const std::string& name);
    void SeparateSharedFiles();

    std::filesystem::path m_folder;
    std::vector<MacroEntry> m_entries;
    bool m_listReplaceable = true; // false while a damaged list could not be set aside
};

// Key assignments after macro `deleted` went: keys on it get their default
// code back, keys on later macros move down by one. True when anything changed.
bool RenumberMacroAssignments(Json::Value& keyList, int deleted);

} // namespace kx
