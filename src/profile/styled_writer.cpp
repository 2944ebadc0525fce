// The styled form of the JSON files, written straight into a string. It is
// byte for byte what jsoncpp's styled stream writer produces (three-space
// indent, right margin 74, UTF-8 kept), without the stream overhead that made
// serialising a full keyboard profile the larger part of a save.
#include "profile/json_helpers.h"

#include <charconv>
#include <string>
#include <system_error>
#include <vector>

namespace kx::json {

namespace {

// An array goes on one line only while its text is shorter than this. The count covers the array
// itself, not the indent or the member name in front of it.
constexpr std::size_t kRightMargin = 74;
constexpr std::string_view kIndentStep = "   ";

void AppendHex16(std::string& out, unsigned value) {
    static constexpr char kDigits[] = "0123456789abcdef";
    out += "\\u";
    for (int shift = 12; shift >= 0; shift -= 4) {
        out += kDigits[(value >> shift) & 0xF];
    }
}

void AppendQuoted(std::string& out, const char* text, std::size_t length) {
    out += '"';
    for (std::size_t i = 0; i < length; ++i) {
        char c = text[i];
        switch (c) {
        case '"':
            out += "\\\"";
            break;
        case '\\':
            out += "\\\\";
            break;
        case '\b':
            out += "\\b";
            break;
        case '\f':
            out += "\\f";
            break;
        case '\n':
            out += "\\n";
            break;
        case '\r':
            out += "\\r";
            break;
        case '\t':
            out += "\\t";
            break;
        default:
            // Without the cast, a platform with signed char would see UTF-8 bytes from 0x80 up as
            // negative and escape them; they have to pass through unchanged.
            if (static_cast<unsigned char>(c) < 0x20) {
                AppendHex16(out, static_cast<unsigned char>(c));
            } else {
                out += c;
            }
        }
    }
    out += '"';
}

template <class Number> void AppendNumber(std::string& out, Number number) {
    // The longest 64-bit value takes 20 characters, sign included, and to_chars adds no
    // terminator, so 24 are enough.
    char buffer[24];
    auto [end, error] = std::to_chars(buffer, buffer + sizeof buffer, number);
    out.append(buffer, error == std::errc() ? end : buffer);
}

// Text of a value that is not a non-empty container.
void AppendScalar(std::string& out, const Json::Value& value) {
    switch (value.type()) {
    case Json::nullValue:
        out += "null";
        break;
    case Json::intValue:
        AppendNumber(out, value.asLargestInt());
        break;
    case Json::uintValue:
        AppendNumber(out, value.asLargestUInt());
        break;
    case Json::realValue:
        // Reals go through jsoncpp's own formatter, since its choice of digits has to be matched
        // exactly; only integers take the faster route.
        out += Json::valueToString(value.asDouble());
        break;
    case Json::booleanValue:
        out += value.asBool() ? "true" : "false";
        break;
    case Json::stringValue: {
        const char* begin = nullptr;
        const char* end = nullptr;
        if (value.getString(&begin, &end)) {
            AppendQuoted(out, begin, static_cast<std::size_t>(end - begin));
        }
        break;
    }
    case Json::arrayValue:
        out += "[]";
        break;
    case Json::objectValue:
        out += "{}";
        break;
    }
}

bool IsNonEmptyContainer(const Json::Value& value) {
    return (value.isArray() || value.isObject()) && !value.empty();
}

// Writes the tree recursively into the caller's string, which must outlive the writer. indent_
// holds the current margin. indented_ means the line for the next bracket or member has already
// been started, so BeginLine must not start another; it begins as true to keep the output from
// opening with a blank line.
class StyledWriter {
public:
    explicit StyledWriter(std::string& out) : out_(out) {}

    void WriteRoot(const Json::Value& root) {
        WriteValue(root);
        out_ += '\n';
    }

private:
    void WriteIndent() {
        out_ += '\n';
        out_ += indent_;
    }

    // Starts a line unless the caller just did.
    void BeginLine() {
        if (!indented_) {
            WriteIndent();
        }
        indented_ = false;
    }

    void WriteWithIndent(std::string_view text) {
        BeginLine();
        out_ += text;
    }

    void WriteValue(const Json::Value& value) {
        if (value.isObject() && !value.empty()) {
            WriteObject(value);
        } else if (value.isArray() && !value.empty()) {
            WriteArray(value);
        } else {
            AppendScalar(out_, value);
        }
    }

    void WriteObject(const Json::Value& value) {
        WriteWithIndent("{");
        indent_ += kIndentStep;
        for (auto it = value.begin(); it != value.end();) {
            const char* end = nullptr;
            const char* name = it.memberName(&end);
            BeginLine();
            AppendQuoted(out_, name, static_cast<std::size_t>(end - name));
            out_ += " : ";
            // A non-empty object, or an array too long for one line, starts its bracket on a new
            // line at the member's indent; other values follow the colon directly.
            WriteValue(*it);
            if (++it != value.end()) {
                out_ += ',';
            }
        }
        // The indent is taken back before the closing brace so that it lines up with the opening
        // one.
        indent_.resize(indent_.size() - kIndentStep.size());
        WriteWithIndent("}");
    }

    // Short arrays of scalars stay on one line: "[ 1, 2, 3 ]".
    bool OneLine(const Json::Value& value, std::vector<std::string>& children) {
        Json::ArrayIndex size = value.size();
        // Each element needs at least one character plus a separator of two, so 25 elements (75)
        // are refused without formatting them, while 24 (72) go on to the exact count.
        if (size * 3 >= kRightMargin) {
            return false;
        }
        for (const Json::Value& child : value) {
            if (IsNonEmptyContainer(child)) {
                return false;
            }
        }
        // Four characters for the outer brackets and their spaces, two for each ", " between
        // elements: [ 1, 2, 3 ] gives 4 + 4 + 3 = 11. The size is at least 1 here, because
        // WriteValue sends empty arrays to AppendScalar; zero would wrap around.
        std::size_t lineLength = 4 + (size - 1) * 2;
        children.reserve(size);
        for (const Json::Value& child : value) {
            AppendScalar(children.emplace_back(), child);
            lineLength += children.back().size();
        }
        return lineLength < kRightMargin;
    }

    void WriteArray(const Json::Value& value) {
        std::vector<std::string> children;
        bool oneLine = OneLine(value, children);
        if (oneLine) {
            out_ += "[ ";
            for (std::size_t i = 0; i < children.size(); ++i) {
                out_ += i > 0 ? ", " : "";
                out_ += children[i];
            }
            out_ += " ]";
            return;
        }
        WriteWithIndent("[");
        indent_ += kIndentStep;
        for (Json::ArrayIndex i = 0; i < value.size(); ++i) {
            // OneLine leaves its texts behind when only the total width was too great, and they
            // are reused here. An empty vector means it gave up earlier, so the elements are
            // written through WriteValue.
            if (!children.empty()) {
                WriteWithIndent(children[i]);
            } else {
                if (!indented_) {
                    WriteIndent();
                }
                // The line is already started, so a nested bracket must not start a second one.
                // Scalars and one-line arrays never clear the flag, hence the reset after the
                // call; otherwise the next bracket would stay on the same line.
                indented_ = true;
                WriteValue(value[i]);
                indented_ = false;
            }
            if (i + 1 < value.size()) {
                out_ += ',';
            }
        }
        indent_.resize(indent_.size() - kIndentStep.size());
        WriteWithIndent("]");
    }

    std::string& out_;
    std::string indent_;
    bool indented_ = true;
};

} // namespace

std::string StyledText(const Json::Value& value) {
    std::string out;
    out.reserve(4096);
    StyledWriter(out).WriteRoot(value);
    return out;
}

} // namespace kx::json
