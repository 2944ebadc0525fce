// Why a present node is closed to this user, decided from what an
// unprivileged program can find out, and the words that tell the user.
#pragma once

#include <string>
#include <vector>

namespace kx::hid {

// uaccess hands a node to the user of the active session on its seat.
enum class SeatSession { None, Background, Active };

struct AccessFacts {
    std::string installedRule; // the rule file udev reads; empty when none or masked
    std::string ruleSource;    // a copy of the rule to install; empty when none found
    bool nodeTagged = false;   // udev has tagged the node "uaccess"
    std::string seat = "seat0";
    SeatSession session = SeatSession::None; // this user's on the node's seat
};

// In order of what has to be mended first.
enum class AccessCause { RuleMissing, NotTagged, NoSeatSession, SessionInBackground, Refused };

AccessCause DiagnoseAccess(const AccessFacts& facts);
// The fact the message for `cause` names: where to copy the rule from, the
// installed rule, or the seat.
std::string AccessDetail(AccessCause cause, const AccessFacts& facts);

// A message's text id in the language files and its English text; %1 is the
// node, %2 the ids ("320f:5055"), %3 the detail.
struct AccessText {
    const char* id;
    const char* english;
};
const AccessText& AccessTextOf(AccessCause cause);

// `text` with %1, %2 ... replaced by args[0], args[1] ...
std::string FillText(const std::string& text, const std::vector<std::string>& args);

} // namespace kx::hid
