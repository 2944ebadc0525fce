/*
 * Keeps the profile rules in memory together with the watch that tells which programs are in use.
 * Construction, SetRules and Reload each replace the rules and then call UpdateWatch, so a watch
 * is held only while there is a rule. ActiveRule joins both: it tests the rules in order against
 * the programs the watch reports.
 */
#include "app/auto_profiles.h"

#include <algorithm>
#include <cctype>

namespace kx {
namespace {

// As the profile list compares its names.
bool SameName(const std::string& a, const std::string& b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) ==
                      std::tolower(static_cast<unsigned char>(y));
           });
}

} // namespace

AutoProfiles::AutoProfiles(std::filesystem::path rulesFile, desktop::WatchKind kind)
    : m_file(std::move(rulesFile)), m_kind(kind) {
    m_rules = ReadProfileRules(m_file).rules;
    UpdateWatch();
}

AutoProfiles::~AutoProfiles() = default;

bool AutoProfiles::SetRules(std::vector<ProfileRule> rules) {
    // The file is written first, so a failed write leaves the rules in memory, the watch and the
    // listener untouched.
    if (!WriteProfileRules(m_file, rules))
        return false;
    m_rules = std::move(rules);
    UpdateWatch();
    if (m_onChange)
        m_onChange(false);
    return true;
}

void AutoProfiles::Reload() {
    m_rules = ReadProfileRules(m_file).rules;
    UpdateWatch();
    if (m_onChange)
        m_onChange(false);
}

bool AutoProfiles::ProfileExists(const ProfileRule& rule,
                                 const std::vector<std::string>& profiles) {
    return std::any_of(profiles.begin(), profiles.end(),
                       [&](const std::string& name) { return SameName(name, rule.profile); });
}

int AutoProfiles::ActiveRule(const std::string& family, int productId,
                             const std::vector<std::string>& profiles) const {
    // Without a watch there are no programs to compare, so no rule can apply.
    if (!m_watch)
        return -1;
    for (std::size_t i = 0; i < m_rules.size(); ++i) {
        const ProfileRule& rule = m_rules[i];
        if (!RuleNamesDevice(rule, family, productId) || !ProfileExists(rule, profiles))
            continue;
        for (const desktop::ProgramInfo& program : m_watch->Programs())
            if (RuleMatches(rule, program))
                return static_cast<int>(i);
    }
    return -1;
}

void AutoProfiles::UpdateWatch() {
    // No rule, no watch: nothing wakes the program for rules it does not have.
    if (m_rules.empty()) {
        m_watch.reset();
        return;
    }
    if (m_watch)
        return;
    // The start may yield null; ActiveRule then answers -1, and the next SetRules or Reload tries
    // again.
    m_watch = desktop::StartProgramWatch(m_kind);
    if (m_watch)
        m_watch->SetOnChange([this] {
            // m_onChange is read when the watch fires, so a callback set after construction is
            // still reached.
            if (m_onChange)
                m_onChange(true);
        });
}

} // namespace kx
