/*
 * Converts text between UTF-8, UTF-16 and wide strings, and formats or takes apart a few short
 * names. The conversions run through single code points: a decoder reads one and moves the
 * position on, and an encoder appends it to the output. Since a decoder consumes at least one unit
 * per call, the loops end on malformed input too, with U+FFFD in place of what could not be read.
 */
#include "profile/text_utils.h"

#include <charconv>

namespace kx {

namespace {

constexpr char32_t kReplacement = 0xFFFD;

bool IsContinuation(unsigned char c) {
    return (c & 0xC0) == 0x80;
}

// Decodes one code point at text[pos], advancing pos past it (or past one bad
// byte). Overlong forms, surrogates and values above U+10FFFF are rejected.
char32_t DecodeUtf8(std::string_view text, std::size_t& pos) {
    // The caller guarantees pos < text.size(). For C3 A9 the lead gives 3 and one extra byte, and
    // (3 << 6) | 0x29 is U+00E9.
    auto lead = static_cast<unsigned char>(text[pos++]);
    if (lead < 0x80) {
        return lead;
    }
    int extra = 0;
    char32_t cp = 0;
    char32_t minimum = 0;
    if ((lead & 0xE0) == 0xC0) {
        extra = 1, cp = lead & 0x1F, minimum = 0x80;
    } else if ((lead & 0xF0) == 0xE0) {
        extra = 2, cp = lead & 0x0F, minimum = 0x800;
    } else if ((lead & 0xF8) == 0xF0) {
        extra = 3, cp = lead & 0x07, minimum = 0x10000;
    } else {
        return kReplacement;
    }
    std::size_t start = pos;
    for (int i = 0; i < extra; ++i) {
        if (pos >= text.size() || !IsContinuation(static_cast<unsigned char>(text[pos]))) {
            // Going back to just after the lead lets the following bytes be decoded afresh, so a
            // valid character behind a cut-off sequence is not swallowed.
            pos = start;
            return kReplacement;
        }
        cp = (cp << 6) | (static_cast<unsigned char>(text[pos++]) & 0x3F);
    }
    // The minimum catches overlong forms: C0 80 decodes to 0, below 0x80, and ends up as two
    // U+FFFD, one per byte.
    if (cp < minimum || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) {
        pos = start; // each byte of an invalid form is replaced on its own
        return kReplacement;
    }
    return cp;
}

void EncodeUtf8(char32_t cp, std::string& out) {
    // Needed for 32-bit wide text, where a character can hold any value; a negative wchar_t
    // becomes a huge number here and is replaced as well.
    if (cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) {
        cp = kReplacement;
    }
    if (cp < 0x80) {
        out += static_cast<char>(cp);
    } else if (cp < 0x800) {
        out += static_cast<char>(0xC0 | (cp >> 6));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        out += static_cast<char>(0xE0 | (cp >> 12));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (cp >> 18));
        out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    }
}

// Decodes one UTF-16 code point; a lone surrogate becomes U+FFFD.
char32_t DecodeUtf16(std::u16string_view text, std::size_t& pos) {
    char16_t unit = text[pos++];
    if (unit < 0xD800 || unit > 0xDFFF) {
        return unit;
    }
    // A high surrogate without a low one after it leaves the next unit unread, so that unit is
    // decoded on its own. D83D DE00 gives 0x10000 + (0x3D << 10) + 0x200 = U+1F600.
    if (unit <= 0xDBFF && pos < text.size() && text[pos] >= 0xDC00 && text[pos] <= 0xDFFF) {
        char32_t low = text[pos++];
        return 0x10000 + ((static_cast<char32_t>(unit) - 0xD800) << 10) + (low - 0xDC00);
    }
    return kReplacement;
}

} // namespace

std::u16string Utf16FromUtf8(std::string_view text) {
    std::u16string out;
    // A byte yields at most one UTF-16 unit, so this reservation is enough for any input.
    out.reserve(text.size());
    for (std::size_t pos = 0; pos < text.size();) {
        char32_t cp = DecodeUtf8(text, pos);
        if (cp >= 0x10000) {
            cp -= 0x10000;
            out += static_cast<char16_t>(0xD800 + (cp >> 10));
            out += static_cast<char16_t>(0xDC00 + (cp & 0x3FF));
        } else {
            out += static_cast<char16_t>(cp);
        }
    }
    return out;
}

std::string Utf8FromUtf16(std::u16string_view text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t pos = 0; pos < text.size();) {
        EncodeUtf8(DecodeUtf16(text, pos), out);
    }
    return out;
}

std::wstring WideFromUtf8(std::string_view text) {
    std::wstring out;
    out.reserve(text.size());
    // wchar_t holds UTF-16 units where it is two bytes wide, as on Windows, and whole code points
    // otherwise. Outside a template both branches must still compile.
    if constexpr (sizeof(wchar_t) == 2) {
        for (char16_t unit : Utf16FromUtf8(text)) {
            out += static_cast<wchar_t>(unit);
        }
    } else {
        for (std::size_t pos = 0; pos < text.size();) {
            out += static_cast<wchar_t>(DecodeUtf8(text, pos));
        }
    }
    return out;
}

std::string Utf8FromWide(std::wstring_view text) {
    if constexpr (sizeof(wchar_t) == 2) {
        return Utf8FromUtf16(std::u16string(text.begin(), text.end()));
    } else {
        std::string out;
        out.reserve(text.size());
        for (wchar_t c : text) {
            EncodeUtf8(static_cast<char32_t>(c), out);
        }
        return out;
    }
}

std::string HexWord(std::uint32_t value) {
    static constexpr char kDigits[] = "0123456789ABCDEF";
    std::string out(8, '0');
    // Filled from the right, lowest digit first; the leading zeros come from the initial string,
    // so 0x1A gives "0000001A".
    for (int i = 7; i >= 0; --i) {
        out[static_cast<std::size_t>(i)] = kDigits[value & 0xF];
        value >>= 4;
    }
    return out;
}

std::optional<IndexedName> SplitIndexedName(std::string_view name) {
    std::size_t cut = name.rfind('_');
    if (cut == std::string_view::npos) {
        return std::nullopt;
    }
    std::string_view digits = name.substr(cut + 1);
    IndexedName result;
    // from_chars would accept a minus sign for an int, so "key_-3" has to be turned away here.
    if (digits.empty() || digits.front() == '-' || digits.front() == '+') {
        return std::nullopt;
    }
    auto [end, error] =
        std::from_chars(digits.data(), digits.data() + digits.size(), result.number);
    // Parsing stops at the first non-digit, so "key_12a" is caught by the end check and a number
    // too large for an int by the error. Leading zeros are accepted: "key_007" gives 7.
    if (error != std::errc() || end != digits.data() + digits.size()) {
        return std::nullopt;
    }
    result.prefix = std::string(name.substr(0, cut + 1));
    return result;
}

std::string FileBaseName(const std::filesystem::path& path) {
    // Only the last extension goes: "a.b.json" gives "a.b".
    return path.stem().string();
}

} // namespace kx
