#include "platform/hid/access_facts.h"

#include "platform/app_paths.h"

#include <cstdlib>
#include <systemd/sd-login.h>
#include <unistd.h>

namespace kx::hid {
namespace fs = std::filesystem;
namespace {

bool Masked(const fs::path& rule) {
    std::error_code ec;
    return fs::read_symlink(rule, ec) == "/dev/null" || fs::file_size(rule, ec) == 0;
}

// Whether `seat` is in sd-login's NULL-terminated list, which this frees.
bool TakeSeats(int count, char** seats, const std::string& seat) {
    bool found = false;
    for (int i = 0; count > 0 && seats && seats[i]; ++i) {
        found = found || seat == seats[i];
        std::free(seats[i]);
    }
    std::free(seats);
    return found;
}

bool OnSeat(uid_t uid, bool active, const std::string& seat) {
    char** seats = nullptr;
    const int count = sd_uid_get_seats(uid, active ? 1 : 0, &seats);
    return TakeSeats(count, seats, seat);
}

} // namespace

std::vector<fs::path> UdevRuleFolders() {
    return {"/etc/udev/rules.d", "/run/udev/rules.d", "/usr/lib/udev/rules.d", "/lib/udev/rules.d"};
}

std::vector<fs::path> RuleCopyFolders() {
    return {paths::ProgramFolder() / "data/udev",
            paths::ExecutableFolder().parent_path() / KX_UDEV_RULES_DIR};
}

std::string InstalledRule(const std::vector<fs::path>& folders) {
    std::error_code ec;
    for (const fs::path& folder : folders) {
        const fs::path rule = folder / kUdevRuleName;
        if (fs::is_symlink(rule, ec) || fs::exists(rule, ec))
            return Masked(rule) ? std::string() : rule.string();
    }
    return {};
}

std::string RuleCopy(const std::vector<fs::path>& folders) {
    std::error_code ec;
    for (const fs::path& folder : folders) {
        const fs::path rule = (folder / kUdevRuleName).lexically_normal();
        if (fs::is_regular_file(rule, ec) && access(rule.c_str(), R_OK) == 0)
            return rule.string();
    }
    return {};
}

SeatSession SessionOnSeat(uid_t uid, const std::string& seat) {
    if (OnSeat(uid, true, seat))
        return SeatSession::Active;
    return OnSeat(uid, false, seat) ? SeatSession::Background : SeatSession::None;
}

AccessFacts SystemAccessFacts(bool nodeTagged, const std::string& seat) {
    AccessFacts facts;
    facts.installedRule = InstalledRule(UdevRuleFolders());
    facts.ruleSource = RuleCopy(RuleCopyFolders());
    facts.nodeTagged = nodeTagged;
    if (!seat.empty())
        facts.seat = seat;
    facts.session = SessionOnSeat(getuid(), facts.seat);
    return facts;
}

} // namespace kx::hid
