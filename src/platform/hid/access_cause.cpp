#include "platform/hid/access_cause.h"

#include <array>
#include <cstddef>

namespace kx::hid {
namespace {

constexpr std::array<AccessText, 5> kTexts = {{
    {"access_rule_missing_text",
     "No permission to open %1 (%2): the udev rule that grants it, 60-kestrelix.rules, is not "
     "installed. Copy %3 into /etc/udev/rules.d/, run \"sudo udevadm control --reload\" and "
     "replug the device."},
    {"access_not_tagged_text",
     "No permission to open %1 (%2): the udev rule is installed (%3), but the device has not "
     "been through it since. Replug the device or run \"sudo udevadm trigger "
     "--subsystem-match=hidraw\"."},
    {"access_no_session_text",
     "No permission to open %1 (%2): it is given to the user logged in at %3, and you have no "
     "session there (a remote or su login has none). Log in at the computer itself."},
    {"access_background_text",
     "No permission to open %1 (%2): it is given to the active session on %3, and yours is in "
     "the background. Switch to your session."},
    {"access_refused_text",
     "No permission to open %1 (%2), although the udev rule has tagged it and your session on "
     "%3 is active. Replug the device; if that does not help, look at its access list with "
     "\"getfacl %1\"."},
}};

} // namespace

AccessCause DiagnoseAccess(const AccessFacts& facts) {
    if (facts.installedRule.empty())
        return AccessCause::RuleMissing;
    if (!facts.nodeTagged)
        return AccessCause::NotTagged;
    switch (facts.session) {
    case SeatSession::None:
        return AccessCause::NoSeatSession;
    case SeatSession::Background:
        return AccessCause::SessionInBackground;
    case SeatSession::Active:
        break;
    }
    return AccessCause::Refused;
}

std::string AccessDetail(AccessCause cause, const AccessFacts& facts) {
    switch (cause) {
    case AccessCause::RuleMissing:
        return facts.ruleSource.empty() ? "data/udev/60-kestrelix.rules of the Kestrelix sources"
                                        : facts.ruleSource;
    case AccessCause::NotTagged:
        return facts.installedRule;
    default:
        return facts.seat;
    }
}

const AccessText& AccessTextOf(AccessCause cause) {
    return kTexts[static_cast<size_t>(cause)];
}

std::string FillText(const std::string& text, const std::vector<std::string>& args) {
    std::string out;
    for (size_t i = 0; i < text.size(); ++i) {
        const size_t n = i + 1 < text.size() ? static_cast<size_t>(text[i + 1] - '1') : args.size();
        if (text[i] == '%' && n < args.size() && n < 9) {
            out += args[n];
            ++i;
        } else {
            out += text[i];
        }
    }
    return out;
}

} // namespace kx::hid
