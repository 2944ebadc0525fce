/*
 * Asks the update server about one target after another and reports the rows to a sink.
 * RunUpdateCheck first hands out placeholder rows, then calls CheckUpdate for each target with one
 * shared client, and last derives the page status from the filled rows. A placeholder has the same
 * state as a current target, so the answered and tried flags tell them apart. Cancelling ends the
 * run without the finished call.
 */
#include "update/update_check.h"

#include "update/update_reply.h"
#include "update/update_request.h"
#include "update/update_time_file.h"

#include <algorithm>
#include <cstdlib>
#include <system_error>

namespace kx::update {
namespace {

std::filesystem::path CacheRoot() {
    // Only an absolute XDG_CACHE_HOME counts; a relative one is passed over in favour of HOME, and
    // without that /tmp.
    if (const char* xdg = std::getenv("XDG_CACHE_HOME"); xdg && *xdg == '/')
        return xdg;
    const char* home = std::getenv("HOME");
    return std::filesystem::path(home && *home ? home : "/tmp") / ".cache";
}

UpdateInfo Placeholder(const UpdateTarget& target) {
    UpdateInfo info;
    info.state = RowState::UpToDate;
    info.installedText = InstalledText(target);
    return info;
}

template <class F, class... A> void Tell(const F& f, A&&... args) {
    if (f)
        f(std::forward<A>(args)...);
}

} // namespace

std::filesystem::path LocalUpdateFile(const std::string& name) {
    if (name.empty())
        return {};
    const std::filesystem::path folder = CacheRoot() / "Kestrelix" / "UpdateData";
    std::error_code ec;
    // With ec given, a folder that cannot be created does not throw, and the path is still
    // returned.
    std::filesystem::create_directories(folder, ec);
    return folder / (name + ".exe");
}

CheckResult CheckUpdate(net::WebClient& client, const std::string& baseUrl,
                        const UpdateTarget& target, net::WebCancel* cancel,
                        std::chrono::milliseconds limit) {
    CheckResult result{Placeholder(target), false};
    // The early returns up to the parsed reply give the placeholder as unanswered. A limit of 0 or
    // less means the whole check ran out of time.
    if (baseUrl.empty() || limit.count() <= 0)
        return result;
    client.WebReset();
    client.Settings().totalTimeoutMs = static_cast<long>(limit.count());
    const bool hex = target.Hexadecimal();
    const auto body = UpdateRequestBody(ApplicationKey(target), target.installedVersion, hex);
    std::vector<char> reply(kReplyCapacity, '\0');
    const long n = client.WebRequest("POST", UpdateRequestUrl(baseUrl), body, reply, cancel);
    const long status = client.WebLastStatus();
    if (n <= 0 || status < 200 || status > 299)
        return result;
    const auto parsed =
        ParseUpdateReply(std::string_view(reply.data(), static_cast<size_t>(n)), hex);
    if (!parsed)
        return result;
    // Set before the name test: a reply offering no download still counts as answered, so it adds
    // no failure and its row reads as up to date.
    result.answered = true;
    // No name, no download: nothing could ever fetch what is offered.
    if (parsed->name.empty())
        return result;
    UpdateInfo& info = result.info;
    info.deviceId = parsed->deviceId;
    info.name = parsed->name;
    info.versionName = parsed->versionName;
    info.path = parsed->path;
    info.localFile = LocalUpdateFile(info.name).string();
    // Strictly greater: installed 5 and offered 6 need an update, 5 and 5 do not.
    const bool newer = static_cast<unsigned long long>(target.installedVersion) < parsed->offered;
    info.state = newer ? RowState::NeedUpdate : RowState::UpToDate;
    if (newer)
        info.offeredText = "V" + (hex ? parsed->version : parsed->versionName);
    return result;
}

const char* RowText(const UpdateRow& row) {
    if (row.info.state != RowState::UpToDate || row.answered)
        return RowStateText(row.info.state);
    return row.tried ? "UpdateNoServerText" : "LessUpdateText";
}

bool RunUpdateCheck(const std::vector<UpdateTarget>& targets, const CheckOptions& options,
                    const UpdateCheckSink& sink, net::WebCancel* cancel) {
    Tell(sink.status, PageStatus::Checking);
    std::vector<UpdateRow> rows;
    for (const UpdateTarget& t : targets)
        rows.push_back({t.IsApplication() ? std::string("AP") : t.shortName, Placeholder(t)});
    Tell(sink.rows, rows);
    net::WebClient client;
    int failures = 0;
    bool dated = false;
    using Clock = std::chrono::steady_clock;
    // A steady clock, so a change of the system time cannot stretch or cut the limit.
    const Clock::time_point deadline = Clock::now() + options.checkLimit;
    for (std::size_t k = 0; k < targets.size(); ++k) {
        if (cancel && cancel->IsCancelled())
            return false;
        // Once the check's time is up the rest are not asked at all.
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
        // With a request limit of 15000 ms and 4000 ms left, the request gets 4000. Once left is 0
        // or negative, CheckUpdate returns without asking and the target counts as a failure.
        CheckResult r = CheckUpdate(client, options.baseUrl, targets[k], cancel,
                                    std::min(options.requestLimit, left));
        // Asked again because a cancelled request looks like a silent server and would otherwise
        // be reported as one.
        if (cancel && cancel->IsCancelled())
            return false;
        if (!r.answered)
            ++failures;
        rows[k].info = std::move(r.info);
        rows[k].tried = true;
        rows[k].answered = r.answered;
        Tell(sink.rowFilled, static_cast<int>(k), rows[k]);
        // Written at the first answer; while the write gives false, the next answered target tries
        // again.
        if (r.answered && !dated && !options.dateFile.empty())
            dated = WriteLastCheckDate(options.dateFile, TodayText());
    }
    bool ticked = false;
    for (UpdateRow& row : rows) {
        row.checkable = row.ticked = row.info.state != RowState::UpToDate;
        ticked = ticked || row.ticked;
    }
    // An update outweighs failures. NoServer needs every target to have failed: with one of three
    // answered and nothing newer, the page says AllCurrent.
    const PageStatus status = ticked ? PageStatus::HaveUpdate
                              : failures == static_cast<int>(targets.size())
                                  ? PageStatus::NoServer
                                  : PageStatus::AllCurrent;
    Tell(sink.finished, rows, status);
    return true;
}

} // namespace kx::update
