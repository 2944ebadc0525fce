// String helpers shared by the profile files and the panels: UTF conversions
// for the places that keep UTF-16 or wide text, the colour word of the colour
// picker file and the "prefix_number" control names.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace kx {

// Malformed input never fails: each bad sequence becomes U+FFFD.
std::u16string Utf16FromUtf8(std::string_view text);
std::string Utf8FromUtf16(std::u16string_view text);
std::wstring WideFromUtf8(std::string_view text);
std::string Utf8FromWide(std::wstring_view text);

// Eight upper-case hex digits, most significant first: 0xFFFF8000 -> "FFFF8000".
std::string HexWord(std::uint32_t value);

// "key_12" -> {"key_", 12}. Nothing when there is no underscore or the part
// after the last one is not a plain decimal number that fits an int.
struct IndexedName {
    std::string prefix; // up to and including the last underscore
    int number = 0;
};
std::optional<IndexedName> SplitIndexedName(std::string_view name);

// File name without folder and extension: "/a/b/abc.json" -> "abc".
std::string FileBaseName(const std::filesystem::path& path);

} // namespace kx
