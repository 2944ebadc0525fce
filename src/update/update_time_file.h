// "updatetime.config": the date of the last check that reached a server,
// {"updatelasttime": {"value": "2024-5-7"}}.
#pragma once

#include <filesystem>
#include <optional>
#include <string>

namespace kx::update {

inline constexpr const char* kUpdateTimeFile = "updatetime.config";

// The file in the per-user folder ("Kestrelix" of the local data folder).
std::filesystem::path UpdateTimePath();
// "%d-%d-%d" of today's local date.
std::string TodayText();
// Null when the file is missing or holds no date text.
std::optional<std::string> ReadLastCheckDate(const std::filesystem::path& file);
bool WriteLastCheckDate(const std::filesystem::path& file, const std::string& date);

} // namespace kx::update
