// One check per opening of the settings window: every target asked in turn,
// rows handed out as they are known, the page status at the end. Runs on the
// caller's thread (a worker); the sink decides where its calls land.
#pragma once

#include "platform/net/web_client.h"
#include "update/update_info.h"
#include "update/update_target.h"

#include <chrono>
#include <filesystem>
#include <functional>
#include <vector>

namespace kx::update {

inline constexpr std::size_t kReplyCapacity = 102400;

// However slow or silent the server, one request ends after kRequestLimit and
// the whole check after kCheckLimit; what was not answered by then counts as
// a server that could not be reached.
inline constexpr std::chrono::milliseconds kRequestLimit{net::kRequestLimitMs};
inline constexpr std::chrono::milliseconds kCheckLimit{60000};

struct CheckResult {
    UpdateInfo info;
    bool answered = false; // a 2xx reply of the expected shape came back
};

// One request and its evaluation: state 1 when the offered version is newer,
// else 7; an unanswered check, and an answer naming no download (an empty or
// unsafe "name"), leave the placeholder (state 7, installed text).
CheckResult CheckUpdate(net::WebClient& client, const std::string& baseUrl,
                        const UpdateTarget& target, net::WebCancel* cancel = nullptr,
                        std::chrono::milliseconds limit = kRequestLimit);

// Where an update of that name would be kept: "UpdateData" of the user's
// cache folder, the name + ".exe"; empty for an empty name.
std::filesystem::path LocalUpdateFile(const std::string& name);

struct UpdateRow {
    std::string shortName; // the row's caption ("AP" for the program)
    UpdateInfo info;
    bool checkable = false;
    bool ticked = false;
    bool tried = false;    // its turn in the check came (asked, or out of time)
    bool answered = false; // the target's server answered
};

// The text key a row shows: its state's, but a placeholder says that its
// server is still to be asked or did not answer rather than "up to date".
const char* RowText(const UpdateRow& row);

struct UpdateCheckSink {
    std::function<void(PageStatus)> status;
    // The placeholder rows, before the first request.
    std::function<void(const std::vector<UpdateRow>&)> rows;
    std::function<void(int index, const UpdateRow&)> rowFilled;
    // The rows with their check boxes as the check leaves them, and the page status.
    std::function<void(const std::vector<UpdateRow>&, PageStatus)> finished;
};

struct CheckOptions {
    std::string baseUrl;
    std::filesystem::path dateFile; // written with today's date when a server answered
    std::chrono::milliseconds requestLimit = kRequestLimit;
    std::chrono::milliseconds checkLimit = kCheckLimit;
};

// False when cancelled before the end (the sink then hears no "finished").
bool RunUpdateCheck(const std::vector<UpdateTarget>& targets, const CheckOptions& options,
                    const UpdateCheckSink& sink, net::WebCancel* cancel = nullptr);

} // namespace kx::update
