// A macro library written into a folder the way the macro editor leaves it:
// "macro.config" naming the macros in order and one "<identifier>.mac" each.
#pragma once

#include "profile/json_helpers.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

namespace kx::model::test {

struct StoredEvent {
    int type;
    int button;
    const char* action;
    Json::Value delay; // text as saved, or a number as a fresh recording holds it
};

struct StoredMacro {
    std::vector<StoredEvent> events;
    bool hasFile = true;
};

inline std::string MacroIdentifier(int index) {
    char id[32];
    std::snprintf(id, sizeof id, "2024_05_01_10_00_00_%03d", index);
    return id;
}

inline void WriteMacroLibrary(const std::filesystem::path& folder,
                              const std::vector<StoredMacro>& macros) {
    std::filesystem::create_directories(folder);
    Json::Value list(Json::objectValue);
    list["MacroInfo"] = Json::Value(Json::arrayValue);
    for (std::size_t i = 0; i < macros.size(); ++i) {
        const std::string id = MacroIdentifier(static_cast<int>(i));
        Json::Value entry;
        entry["MacroName"] = "macro_" + std::to_string(i + 1);
        entry["Guid"] = id;
        list["MacroInfo"].append(entry);
        if (!macros[i].hasFile)
            continue;
        Json::Value file;
        file["Guid"] = id;
        file["MacroName"] = entry["MacroName"];
        file["Version"] = 64;
        file["Events"] = Json::Value(Json::arrayValue);
        for (const StoredEvent& e : macros[i].events) {
            Json::Value event;
            event["Type"] = e.type;
            event["Button"] = e.button;
            event["Action"] = e.action;
            event["Delay"] = e.delay;
            file["Events"].append(event);
        }
        ASSERT_TRUE(json::WriteJsonFile(folder / (id + ".mac"), file));
    }
    ASSERT_TRUE(json::WriteJsonFile(folder / "macro.config", list));
}

// A macro of `count` key events, presses and releases alternating.
inline StoredMacro MacroOfEvents(int count) {
    StoredMacro m;
    for (int i = 0; i < count; ++i)
        m.events.push_back({10, 0x04 + i % 26, i % 2 ? "up" : "down", std::to_string(10 + i)});
    return m;
}

} // namespace kx::model::test
