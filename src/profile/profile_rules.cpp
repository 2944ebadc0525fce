/*
 * Reads and writes the ordered rule list, and tests a rule against a running program and a device.
 * On reading, RuleFrom turns each array element into a checked ProfileRule or drops it. The
 * matching functions take one rule at a time and leave the choice between several matches to the
 * caller. Nothing is cached here except the fixed list of device names.
 */
#include "profile/profile_rules.h"

#include "platform/app_paths.h"
#include "profile/json_helpers.h"

#include <algorithm>
#include <string_view>

namespace kx {
namespace {

constexpr const char* kRulesKey = "rules";

struct MatchName {
    RuleMatch match;
    const char* name;
};
// Serves both directions, so what NameOf writes MatchOf reads back. A new RuleMatch needs a row
// here, or it would be saved as "program".
constexpr MatchName kMatchNames[] = {{RuleMatch::Program, "program"},
                                     {RuleMatch::WindowClass, "class"}};

std::optional<RuleMatch> MatchOf(const std::string& name) {
    for (const MatchName& m : kMatchNames)
        if (name == m.name)
            return m.match;
    return std::nullopt;
}

const char* NameOf(RuleMatch match) {
    for (const MatchName& m : kMatchNames)
        if (m.match == match)
            return m.name;
    return "program";
}

// The size test comes first because std::equal reads b for the full length of a. The casts keep
// negative char values out of std::tolower, where they are undefined.
bool SameIgnoringCase(std::string_view a, std::string_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) ==
                      std::tolower(static_cast<unsigned char>(y));
           });
}

// The last part of a path; Windows paths too (a program under Wine).
std::string_view FileNameOf(std::string_view path) {
    const std::size_t slash = path.find_last_of("/\\");
    return slash == std::string_view::npos ? path : path.substr(slash + 1);
}

// A rule's program against one executable path or command word.
bool ProgramIs(const std::string& wanted, std::string_view candidate) {
    if (candidate.empty())
        return false;
    // A wanted "/usr/bin/foo" must equal the whole candidate, while "foo" matches it by its last
    // part. Both comparisons respect letter case.
    if (wanted.find('/') != std::string::npos)
        return candidate == wanted;
    return FileNameOf(candidate) == wanted;
}

std::optional<ProfileRule> RuleFrom(const Json::Value& value) {
    ProfileRule rule;
    rule.program = json::ToString(json::Member(value, "program"));
    const std::optional<RuleMatch> match = MatchOf(json::ToString(json::Member(value, "match")));
    rule.device = json::ToString(json::Member(value, "device"));
    const std::int64_t product = json::IntMember(value, "productId");
    rule.profile = json::ToString(json::Member(value, "profile"));
    const auto& devices = RuleDeviceNames();
    // The product stays 64 bits wide until this range check, so 65537 is refused rather than
    // narrowed. A missing id reads as 0, which stands for any product.
    if (rule.program.empty() || rule.profile.empty() || !match || product < 0 || product > 0xFFFF ||
        std::find(devices.begin(), devices.end(), rule.device) == devices.end())
        return std::nullopt;
    rule.match = *match;
    rule.productId = static_cast<int>(product);
    return rule;
}

} // namespace

const std::vector<std::string>& RuleDeviceNames() {
    static const std::vector<std::string> names = {"keyboard", "mouse", "mousepad", "headset"};
    return names;
}

bool RuleMatches(const ProfileRule& rule, const desktop::ProgramInfo& program) {
    if (rule.match == RuleMatch::WindowClass)
        return SameIgnoringCase(rule.program, program.windowClass) ||
               SameIgnoringCase(rule.program, program.windowInstance);
    // For "python3 /opt/tool.py", a rule "tool.py" fails on the interpreter's executable and on
    // the first word, then matches the second. Words starting with '-' are taken as options and
    // never match.
    if (ProgramIs(rule.program, program.exe))
        return true;
    // The first word is the program as started; the second the script or
    // program an interpreter or compatibility layer runs.
    for (std::size_t i = 0; i < program.args.size() && i < 2; ++i)
        if (!program.args[i].starts_with('-') && ProgramIs(rule.program, program.args[i]))
            return true;
    return false;
}

bool RuleNamesDevice(const ProfileRule& rule, const std::string& family, int productId) {
    return rule.device == family && (rule.productId == 0 || rule.productId == productId);
}

std::filesystem::path ProfileRulesPath() {
    return paths::UserDataRoot() / kProfileRulesFile;
}

RuleFile ReadProfileRules(const std::filesystem::path& file) {
    RuleFile result;
    json::ParsedFile parsed = json::ReadJsonFile(file);
    result.status = parsed.status;
    if (parsed.status != fileio::ReadStatus::Ok && parsed.status != fileio::ReadStatus::Malformed)
        return result;
    const Json::Value& list = json::Member(parsed.root, kRulesKey);
    if (parsed.status == fileio::ReadStatus::Malformed || !list.isArray()) {
        // Kept before anything replaces it; the user's rules may be mended by hand.
        fileio::KeepBackup(file, parsed.bytes);
        // Valid JSON without a rule array arrives here as Ok, so the status is changed to let
        // callers see one kind of damage.
        result.status = fileio::ReadStatus::Malformed;
        return result;
    }
    // A bad element is skipped alone; the others keep their file order.
    for (const Json::Value& value : list)
        if (std::optional<ProfileRule> rule = RuleFrom(value))
            result.rules.push_back(std::move(*rule));
    return result;
}

bool WriteProfileRules(const std::filesystem::path& file, const std::vector<ProfileRule>& rules) {
    Json::Value root(Json::objectValue);
    // Created as an array up front, so that an empty rule list is still a list when read back, not
    // a damaged file.
    Json::Value& list = root[kRulesKey] = Json::Value(Json::arrayValue);
    for (const ProfileRule& rule : rules) {
        Json::Value value(Json::objectValue);
        value["program"] = rule.program;
        value["match"] = NameOf(rule.match);
        value["device"] = rule.device;
        value["productId"] = rule.productId;
        value["profile"] = rule.profile;
        list.append(value);
    }
    return json::WriteJsonFile(file, root);
}

} // namespace kx
