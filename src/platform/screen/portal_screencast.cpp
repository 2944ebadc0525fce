/*
 * Holds the portal conversation on a worker thread: create a session, select a monitor, start the
 * cast, open the PipeWire remote, then block in FollowScreenCast until the end. The first three
 * steps go through Ask, which listens for the Response signal before it calls and then pumps the
 * bus until OnResponse has filled the Answer. The worker uses a bus connection of its own; it
 * shares with other threads the atomic flags and, under the mutex, m_lastEnd. Once a session
 * exists, each way out of Run closes it, and End then records the reason and clears m_running.
 */
#include "platform/screen/portal_screencast.h"

#include "platform/debug_out.h"
#include "platform/file_io.h"
#include "platform/screen/pipewire_frames.h"
#include "platform/thread_name.h"

#include <systemd/sd-bus.h>

#include <fcntl.h>
#include <random>
#include <unistd.h>

namespace kx::audio {

namespace {

constexpr const char* kPortal = "org.freedesktop.portal.Desktop";
constexpr const char* kPortalPath = "/org/freedesktop/portal/desktop";
constexpr const char* kScreenCast = "org.freedesktop.portal.ScreenCast";
constexpr uint32_t kSourceMonitor = 1;
constexpr uint32_t kCursorHidden = 1;
constexpr uint32_t kPersistUntilRevoked = 2;
constexpr uint32_t kResponseCancelled = 1;
// Bounds both directions: LoadToken reads with this limit, and Run keeps only tokens shorter than
// it.
constexpr size_t kMaxToken = 4096;

struct BusUnref {
    void operator()(sd_bus* b) const { sd_bus_flush_close_unref(b); }
};
struct MessageUnref {
    void operator()(sd_bus_message* m) const { sd_bus_message_unref(m); }
};
struct SlotUnref {
    void operator()(sd_bus_slot* s) const { sd_bus_slot_unref(s); }
};
using Bus = std::unique_ptr<sd_bus, BusUnref>;
using Message = std::unique_ptr<sd_bus_message, MessageUnref>;
using Slot = std::unique_ptr<sd_bus_slot, SlotUnref>;

// The answer a portal request gives through its Request object.
struct Answer {
    // Tells a real answer from a call that failed or a wait that was stopped; in those cases
    // `code` stays at its initial 2 and counts as a failure.
    bool done = false;
    uint32_t code = 2; // 0 granted, 1 cancelled by the user, 2 other failure
    Message results;
};

// sd-bus owns the message only for this call, so a reference is taken for ReadResults. Reading the
// code leaves the read position at the a{sv} that follows. An unreadable message still sets
// `done`, which ends the wait with code 2.
int OnResponse(sd_bus_message* m, void* data, sd_bus_error*) {
    auto* answer = static_cast<Answer*>(data);
    uint32_t code = 2;
    if (sd_bus_message_read(m, "u", &code) >= 0) {
        answer->code = code;
        answer->results.reset(sd_bus_message_ref(m));
    }
    answer->done = true;
    return 0;
}

// The pid separates processes and the counter separates requests, as in kestrelix4200_1. The token
// becomes part of an object path, which allows only letters, digits and underscores.
std::string Token() {
    static std::atomic<unsigned> counter{0};
    return "kestrelix" + std::to_string(getpid()) + "_" + std::to_string(++counter);
}

// The Request object the portal will answer on, known before the call so
// that the answer cannot come before we listen for it.
std::string RequestPath(sd_bus* bus, const std::string& token) {
    // Turns the connection's unique name into a path element: ":1.42" becomes "1_42", giving
    // /org/freedesktop/portal/desktop/request/1_42/kestrelix4200_1. An empty result makes Ask give
    // up before calling.
    const char* unique = nullptr;
    if (sd_bus_get_unique_name(bus, &unique) < 0 || !unique || *unique != ':')
        return {};
    std::string sender(unique + 1);
    for (char& c : sender)
        if (c == '.')
            c = '_';
    return std::string(kPortalPath) + "/request/" + sender + "/" + token;
}

// Entries of one a{sv} in a request's options.
struct Option {
    // `key` and `text` are borrowed, so the strings behind them must live until Ask returns.
    const char* key;
    char type; // 's', 'u' or 'b'
    const char* text = nullptr;
    uint32_t number = 0;
};

// Each "{sv}" takes the key, the signature of the variant, then its value. The first failure ends
// the loop and leaves the container open, so the message must not be sent after a negative result.
int AppendOptions(sd_bus_message* m, const std::vector<Option>& options) {
    int r = sd_bus_message_open_container(m, 'a', "{sv}");
    for (const Option& o : options) {
        if (r < 0)
            return r;
        if (o.type == 's')
            r = sd_bus_message_append(m, "{sv}", o.key, "s", o.text);
        else if (o.type == 'b')
            r = sd_bus_message_append(m, "{sv}", o.key, "b", static_cast<int>(o.number));
        else
            r = sd_bus_message_append(m, "{sv}", o.key, "u", o.number);
    }
    return r < 0 ? r : sd_bus_message_close_container(m);
}

// Calls a ScreenCast method that answers through a Request, and waits for
// the answer (or the stop). `session` empty for CreateSession.
Answer Ask(sd_bus* bus, std::stop_token& stop, const char* method, const std::string& session,
           std::vector<Option> options, bool parentWindow = false) {
    Answer answer;
    const std::string token = Token();
    const std::string path = RequestPath(bus, token);
    sd_bus_slot* raw = nullptr;
    if (path.empty() ||
        sd_bus_match_signal(bus, &raw, kPortal, path.c_str(), "org.freedesktop.portal.Request",
                            "Response", OnResponse, &answer) < 0)
        return answer;
    // Declared after `answer` and so released before it: the match is gone before the object its
    // callback writes to.
    Slot slot(raw);
    sd_bus_message* call = nullptr;
    if (sd_bus_message_new_method_call(bus, &call, kPortal, kPortalPath, kScreenCast, method) < 0)
        return answer;
    Message request(call);
    // Makes the portal answer on the path already being listened to.
    options.push_back({"handle_token", 's', token.c_str()});
    // Arguments must follow the method's signature: session path, then parent window, then
    // options. CreateSession takes the options alone, SelectSources adds the session, Start takes
    // all three.
    int r = session.empty() ? 0 : sd_bus_message_append(request.get(), "o", session.c_str());
    if (r >= 0 && parentWindow)
        r = sd_bus_message_append(request.get(), "s", "");
    if (r >= 0)
        r = AppendOptions(request.get(), options);
    sd_bus_error error = SD_BUS_ERROR_NULL;
    sd_bus_message* reply = nullptr;
    // This reply only acknowledges the request; the outcome comes later as the signal. The path in
    // the reply is not needed, as it was worked out beforehand.
    if (r >= 0)
        r = sd_bus_call(bus, request.get(), 0, &error, &reply);
    sd_bus_message_unref(reply);
    if (r < 0) {
        DebugOut::Line(std::string("screen cast: ") + method +
                       " refused: " + (error.message ? error.message : "no answer"));
        sd_bus_error_free(&error);
        return answer;
    }
    // The user's answer may take as long as the user likes; a stop ends the wait.
    while (!answer.done && !stop.stop_requested()) {
        // A positive result means a message was handled and more may be queued, so the loop runs
        // again without waiting. At 0 it sleeps for at most 100 ms, then looks at the stop again.
        // A broken connection returns with `done` still false.
        r = sd_bus_process(bus, nullptr);
        if (r < 0)
            return answer;
        if (r == 0)
            sd_bus_wait(bus, 100'000); // us
    }
    return answer;
}

// Walks the a{sv} of a Response's results; `take` reads the value of a key it
// wants and returns true, every other value is skipped.
template <class Take> bool ReadResults(sd_bus_message* m, Take take) {
    // When `take` returns true it must have read the whole variant; otherwise leaving the entry
    // fails and the walk ends with false.
    if (sd_bus_message_enter_container(m, 'a', "{sv}") < 0)
        return false;
    while (sd_bus_message_enter_container(m, 'e', "sv") > 0) {
        const char* key = nullptr;
        if (sd_bus_message_read(m, "s", &key) < 0)
            return false;
        if (!take(std::string(key), m) && sd_bus_message_skip(m, "v") < 0)
            return false;
        if (sd_bus_message_exit_container(m) < 0)
            return false;
    }
    return sd_bus_message_exit_container(m) >= 0;
}

// Copies the text, since the pointer belongs to the message. Fails when the variant holds another
// type than a string.
bool ReadText(sd_bus_message* m, std::string& out) {
    const char* text = nullptr;
    if (sd_bus_message_read(m, "v", "s", &text) < 0 || !text)
        return false;
    out = text;
    return true;
}

// The first stream's PipeWire node.
bool ReadFirstNode(sd_bus_message* m, uint32_t& node, bool& found) {
    // The value is a variant holding an array of (node id, properties). All entries are walked
    // even though only the first counts, because the read position must end up behind the value:
    // nodes 57 and 61 give 57.
    if (sd_bus_message_enter_container(m, 'v', "a(ua{sv})") < 0 ||
        sd_bus_message_enter_container(m, 'a', "(ua{sv})") < 0)
        return false;
    while (sd_bus_message_enter_container(m, 'r', "ua{sv}") > 0) {
        uint32_t id = 0;
        if (sd_bus_message_read(m, "u", &id) < 0 || sd_bus_message_skip(m, "a{sv}") < 0 ||
            sd_bus_message_exit_container(m) < 0)
            return false;
        if (!found)
            node = id;
        found = true;
    }
    // Leaves the array, then the variant, the reverse of how they were entered.
    return sd_bus_message_exit_container(m) >= 0 && sd_bus_message_exit_container(m) >= 0;
}

// An empty result means no usable token; Run then leaves the option out. The accepted range starts
// after the space, so blanks void a token just as control and non-ASCII bytes do.
std::string LoadToken(const std::filesystem::path& file) {
    const fileio::FileBytes got = fileio::ReadFileBytes(file, kMaxToken);
    if (got.status != fileio::ReadStatus::Ok)
        return {};
    std::string token = got.bytes;
    // A trailing line break would fail the character check below, so it is trimmed first.
    while (!token.empty() && (token.back() == '\n' || token.back() == '\r'))
        token.pop_back();
    // A token is printable text; anything else is not one the portal gave.
    for (char c : token)
        if (c < 0x21 || c > 0x7e)
            return {};
    return token;
}

void KeepToken(const std::filesystem::path& file, const std::string& token) {
    std::error_code ec;
    // The error is not looked at: without the directory the write fails and is reported there. The
    // cast goes on either way.
    std::filesystem::create_directories(file.parent_path(), ec);
    if (!fileio::WriteFileAtomic(file, token, {.ownerOnly = true}))
        DebugOut::Line("screen cast: the restore token could not be kept");
}

void CloseSession(sd_bus* bus, const std::string& session) {
    // Neither error nor reply is asked for, as the cast is over whatever the answer.
    sd_bus_call_method(bus, kPortal, session.c_str(), "org.freedesktop.portal.Session", "Close",
                       nullptr, nullptr, "");
}

} // namespace

PortalScreenCast::PortalScreenCast(ColoursFn onColours, std::filesystem::path tokenFile)
    : m_onColours(std::move(onColours)), m_tokenFile(std::move(tokenFile)) {}

PortalScreenCast::~PortalScreenCast() {
    // The worker uses this object's members, so it must be joined before they are destroyed.
    Stop();
}

bool PortalScreenCast::Start() {
    if (Running())
        return true;
    // A worker that ended by itself is still joinable; this joins it before m_thread is reused. It
    // also means m_refused below is final for the last cast.
    Stop();
    if (m_refused)
        return false;
    // Only tests that the session bus can be reached, then closes again. Later failures do not
    // show in Start's result but in LastEnd.
    sd_bus* probe = nullptr;
    if (sd_bus_open_user(&probe) < 0) {
        DebugOut::Line("screen cast: no session bus; screen colours are off");
        return false;
    }
    sd_bus_flush_close_unref(probe);
    {
        std::lock_guard lock(m_mutex);
        m_lastEnd.clear();
    }
    // Set before the thread exists: a worker failing at once clears the flag in End, and setting
    // it afterwards would leave it true for good.
    m_running = true;
    m_thread = std::jthread([this](std::stop_token stop) {
        NameThisThread("kx screencast");
        Run(stop);
    });
    return true;
}

// Ask and FollowScreenCast look at the stop about every 100 ms, so the join is normally short. It
// must not be called from the colours callback, which runs on the worker and would be joining
// itself.
void PortalScreenCast::Stop() {
    if (m_thread.joinable()) {
        m_thread.request_stop();
        m_thread.join();
    }
    m_thread = {};
    m_running = false;
}

bool PortalScreenCast::Running() const {
    return m_running;
}

std::string PortalScreenCast::LastEnd() const {
    std::lock_guard lock(m_mutex);
    return m_lastEnd;
}

void PortalScreenCast::End(const std::string& why) {
    if (!why.empty())
        DebugOut::Line("screen cast: " + why);
    // The reason is stored before m_running is cleared, so a caller that sees Running() turn false
    // finds it in LastEnd.
    std::lock_guard lock(m_mutex);
    m_lastEnd = why;
    m_running = false;
}

void PortalScreenCast::Run(std::stop_token stop) {
    sd_bus* raw = nullptr;
    if (sd_bus_open_user(&raw) < 0)
        return End("no session bus");
    Bus bus(raw);
    const std::string sessionToken = Token();
    Answer created = Ask(bus.get(), stop, "CreateSession", {},
                         {{"session_handle_token", 's', sessionToken.c_str()}});
    std::string session;
    // Code 0 is set only together with the results, so they are present when read here. A stop
    // during the wait leaves code 2 and is recorded as an empty reason.
    if (created.code != 0 ||
        !ReadResults(created.results.get(),
                     [&](const std::string& key, sd_bus_message* m) {
                         return key == "session_handle" && ReadText(m, session);
                     }) ||
        session.empty())
        return End(stop.stop_requested() ? "" : "the portal offers no screen cast session");

    const std::string restore = LoadToken(m_tokenFile);
    // One monitor only, without its cursor, and with a permission that lasts until revoked, for
    // which the portal hands out a restore token.
    std::vector<Option> sources = {{"types", 'u', nullptr, kSourceMonitor},
                                   {"multiple", 'b', nullptr, 0},
                                   {"cursor_mode", 'u', nullptr, kCursorHidden},
                                   {"persist_mode", 'u', nullptr, kPersistUntilRevoked}};
    if (!restore.empty())
        sources.push_back({"restore_token", 's', restore.c_str()});
    const Answer selected = Ask(bus.get(), stop, "SelectSources", session, sources);
    if (selected.code != 0) {
        CloseSession(bus.get(), session);
        return End(stop.stop_requested() ? "" : "the portal refused the monitor source");
    }

    Answer started = Ask(bus.get(), stop, "Start", session, {}, true);
    if (started.code != 0) {
        CloseSession(bus.get(), session);
        // Only the user's own refusal blocks later starts; a failed call or a stop leaves
        // m_refused alone.
        if (started.code == kResponseCancelled && started.done)
            m_refused = true; // not asked again in this run
        return End(stop.stop_requested() ? ""
                   : m_refused           ? "the user declined the screen cast"
                                         : "the screen cast did not start");
    }
    uint32_t node = 0;
    bool found = false;
    std::string token;
    // The keys may come in any order. The walk's own result is not needed: `found` and an empty
    // `token` tell what was read.
    ReadResults(started.results.get(), [&](const std::string& key, sd_bus_message* m) {
        if (key == "streams")
            return ReadFirstNode(m, node, found);
        return key == "restore_token" && ReadText(m, token);
    });
    // Each token serves once: the new one replaces it.
    if (!token.empty() && token.size() < kMaxToken && token != restore)
        KeepToken(m_tokenFile, token);
    if (!found) {
        CloseSession(bus.get(), session);
        return End("the screen cast has no stream");
    }

    sd_bus_message* reply = nullptr;
    sd_bus_error error = SD_BUS_ERROR_NULL;
    int fd = -1;
    if (sd_bus_call_method(bus.get(), kPortal, kPortalPath, kScreenCast, "OpenPipeWireRemote",
                           &error, &reply, "oa{sv}", session.c_str(), 0) >= 0) {
        int received = -1;
        // The received descriptor belongs to the reply and is closed with it, so a duplicate is
        // made before the unref. The 3 keeps it clear of the standard streams, and CLOEXEC keeps
        // it out of child programs.
        if (sd_bus_message_read(reply, "h", &received) >= 0)
            fd = fcntl(received, F_DUPFD_CLOEXEC, 3);
    }
    sd_bus_message_unref(reply);
    sd_bus_error_free(&error);
    if (fd < 0) {
        CloseSession(bus.get(), session);
        return End("no PipeWire remote for the screen cast");
    }
    // Blocks for the whole cast and takes over `fd`, so nothing closes it here. The session has to
    // stay open until this returns.
    const std::string ended = FollowScreenCast(fd, node, stop, kPassInterval, m_onColours);
    CloseSession(bus.get(), session);
    End(ended);
}

} // namespace kx::audio
