/*
 * Sends one blocking HTTP request through libcurl and writes the reply body into a buffer the
 * caller owns. WebRequest checks the method and URL, sets up an easy handle and drives it with a
 * multi handle, so that WebCancel can break the wait from another thread. The outcome is kept in
 * m_lastError and m_lastStatus; the first tells an empty reply from a failed transfer, as both
 * return 0.
 */
#include "platform/net/web_client.h"

#include <curl/curl.h>

#include <algorithm>
#include <arpa/inet.h>
#include <cstring>
#include <memory>
#include <mutex>

namespace kx::net {
namespace {

void GlobalInit() {
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

std::string Lower(std::string s) {
    std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return std::tolower(c); });
    return s;
}

// Expects a lowercased host. ntohl puts the first octet in the top byte, so every IPv4 address
// starting with 127 counts. Names other than localhost are not resolved.
bool LoopbackHost(const std::string& host) {
    if (host == "localhost" || host == "[::1]")
        return true;
    in_addr v4{};
    return inet_pton(AF_INET, host.c_str(), &v4) == 1 && (ntohl(v4.s_addr) >> 24) == 127;
}

// The reply body, kept within the caller's buffer.
struct Sink {
    std::span<char> reply;
    size_t used = 0;
    bool overflow = false;
};

size_t Write(char* data, size_t size, size_t count, void* user) {
    auto* sink = static_cast<Sink*>(user);
    const size_t n = size * count;
    // used never exceeds the buffer size, so the subtraction cannot wrap. With 100 bytes of buffer
    // and 90 used, a block of 10 still fits and one of 11 is refused.
    if (n > sink->reply.size() - sink->used) {
        sink->overflow = true;
        return 0; // ends the transfer: a reply cut short is never handed on
    }
    std::memcpy(sink->reply.data() + sink->used, data, n);
    sink->used += n;
    return n;
}

struct EasyDeleter {
    void operator()(CURL* c) const { curl_easy_cleanup(c); }
};
struct MultiDeleter {
    void operator()(CURLM* m) const { curl_multi_cleanup(m); }
};
struct ListDeleter {
    void operator()(curl_slist* l) const { curl_slist_free_all(l); }
};

} // namespace

void WebCancel::Cancel() {
    // The flag is set before the wakeup, so the loop in WebRequest finds it when curl_multi_poll
    // returns. A transfer that attaches later sees the flag at its first check.
    m_cancelled = true;
    std::lock_guard lock(m_lock);
    if (m_multi)
        curl_multi_wakeup(static_cast<CURLM*>(m_multi));
}

void WebCancel::Attach(void* multi) {
    // With the lock held here, Cancel cannot still be using the multi handle once Attach(nullptr)
    // returns, so the handle may then be destroyed.
    std::lock_guard lock(m_lock);
    m_multi = multi;
}

void WebClient::WebReset() {
    m_settings = WebSettings{};
    m_lastError = weberr::kNone;
    m_lastStatus = 0;
}

bool WebClient::UrlAllowed(const std::string& url) {
    GlobalInit();
    CURLU* u = curl_url();
    if (!u)
        return false;
    bool allowed = false;
    char* scheme = nullptr;
    char* host = nullptr;
    // With flags 0, a URL that has no scheme fails to parse and is refused.
    if (curl_url_set(u, CURLUPART_URL, url.c_str(), 0) == CURLUE_OK &&
        curl_url_get(u, CURLUPART_SCHEME, &scheme, 0) == CURLUE_OK &&
        curl_url_get(u, CURLUPART_HOST, &host, 0) == CURLUE_OK) {
        const std::string s = Lower(scheme);
        allowed = s == "https" || (s == "http" && LoopbackHost(Lower(host)));
    }
    curl_free(scheme);
    curl_free(host);
    curl_url_cleanup(u);
    return allowed;
}

long WebClient::WebRequest(std::string_view method, const std::string& url,
                           std::span<const std::uint8_t> body, std::span<char> reply,
                           WebCancel* cancel) {
    m_lastStatus = 0;
    if (url.empty()) {
        m_lastError = weberr::kEmptyUrl;
        return -1;
    }
    const std::string verb = Lower(std::string(method));
    if (verb != "get" && verb != "post") {
        m_lastError = weberr::kBadMethod;
        return -1;
    }
    if (!UrlAllowed(url)) {
        m_lastError = weberr::kRefusedUrl;
        return -1;
    }
    GlobalInit();
    std::unique_ptr<CURL, EasyDeleter> easy(curl_easy_init());
    std::unique_ptr<CURLM, MultiDeleter> multi(curl_multi_init());
    if (!easy || !multi) {
        m_lastError = weberr::kCurlBase + CURLE_FAILED_INIT;
        return -1;
    }
    CURL* c = easy.get();
    // Three headers, one Content-Length (ours; libcurl then adds none), and
    // no "Expect: 100-continue" round trip.
    std::unique_ptr<curl_slist, ListDeleter> headers;
    for (const std::string& line :
         {"Content-Length: " + std::to_string(body.size()),
          std::string("Content-Type: application/x-www-form-urlencoded"),
          std::string("Accept: application/prs.Zenth.v1+json"), std::string("Expect:")}) {
        curl_slist* next = curl_slist_append(headers.get(), line.c_str());
        if (!next) {
            m_lastError = weberr::kCurlBase + CURLE_OUT_OF_MEMORY;
            return -1;
        }
        // The append returns the list's head, which after the first line is the pointer already
        // held, so release comes first to keep reset from freeing the live list.
        headers.release();
        headers.reset(next);
    }
    Sink sink{reply};
    curl_easy_setopt(c, CURLOPT_URL, url.c_str());
    curl_easy_setopt(c, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(c, CURLOPT_USERAGENT, m_settings.agent.c_str());
    curl_easy_setopt(c, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(c, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(c, CURLOPT_SSL_VERIFYHOST, 2L);
    curl_easy_setopt(c, CURLOPT_CONNECTTIMEOUT_MS, m_settings.connectTimeoutMs);
    // libcurl takes 0 as no limit, so the total and stall limits are kept at 1 or more; a stall
    // time of 500 ms would otherwise round down to 0 seconds.
    curl_easy_setopt(c, CURLOPT_TIMEOUT_MS, std::max(1L, m_settings.totalTimeoutMs));
    curl_easy_setopt(c, CURLOPT_LOW_SPEED_LIMIT, 1L);
    curl_easy_setopt(c, CURLOPT_LOW_SPEED_TIME, std::max(1L, m_settings.stallTimeoutMs / 1000));
    curl_easy_setopt(c, CURLOPT_HTTPHEADER, headers.get());
    curl_easy_setopt(c, CURLOPT_WRITEFUNCTION, &Write);
    curl_easy_setopt(c, CURLOPT_WRITEDATA, &sink);
    if (verb == "post" || !body.empty()) {
        curl_easy_setopt(c, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(body.size()));
        // libcurl does not copy the body, so it must stay valid until the transfer ends. An empty
        // body passes "" because a null pointer would make libcurl ask a read callback for data.
        curl_easy_setopt(c, CURLOPT_POSTFIELDS,
                         body.empty() ? static_cast<const void*>("")
                                      : static_cast<const void*>(body.data()));
        if (verb == "get")
            curl_easy_setopt(c, CURLOPT_CUSTOMREQUEST, "GET");
    } else {
        curl_easy_setopt(c, CURLOPT_HTTPGET, 1L);
    }

    curl_multi_add_handle(multi.get(), c);
    if (cancel)
        cancel->Attach(multi.get());
    CURLcode result = CURLE_OK;
    bool cancelled = false;
    for (;;) {
        if (cancel && cancel->IsCancelled()) {
            cancelled = true;
            break;
        }
        int running = 0;
        if (curl_multi_perform(multi.get(), &running) != CURLM_OK) {
            result = CURLE_FAILED_INIT;
            break;
        }
        if (running == 0) {
            int left = 0;
            while (CURLMsg* m = curl_multi_info_read(multi.get(), &left))
                if (m->msg == CURLMSG_DONE)
                    result = m->data.result;
            break;
        }
        // Waits at most a second; socket activity or a Cancel ends the wait sooner.
        curl_multi_poll(multi.get(), nullptr, 0, 1000, nullptr);
    }
    if (cancel)
        cancel->Attach(nullptr);
    long requestSize = 0;
    curl_easy_getinfo(c, CURLINFO_REQUEST_SIZE, &requestSize);
    curl_easy_getinfo(c, CURLINFO_RESPONSE_CODE, &m_lastStatus);
    curl_multi_remove_handle(multi.get(), c);

    if (cancelled) {
        m_lastError = weberr::kCancelled;
        std::fill(reply.begin(), reply.begin() + static_cast<long>(sink.used), '\0');
        return 0;
    }
    // No request bytes went out, for instance because the connection failed. The buffer gets the
    // kNoLinkServer text, cut to fit and NUL-terminated only if there is room, yet the return
    // value is 0.
    if (requestSize == 0) {
        m_lastError = weberr::kCurlBase + (result == CURLE_OK ? CURLE_SEND_ERROR : result);
        const size_t n = std::min(reply.size(), kNoLinkServer.size() + 1);
        std::memcpy(reply.data(), kNoLinkServer.data(), std::min(n, kNoLinkServer.size()));
        if (n > kNoLinkServer.size())
            reply[kNoLinkServer.size()] = '\0';
        return 0;
    }
    // A refusal by Write also makes libcurl report a write error, so overflow is tested first to
    // give the more exact code.
    if (sink.overflow || result != CURLE_OK) {
        m_lastError = sink.overflow ? weberr::kReplyTooLarge : weberr::kCurlBase + result;
        std::fill(reply.begin(), reply.begin() + static_cast<long>(sink.used), '\0');
        return 0;
    }
    // An HTTP error such as 404 also ends here, with its body in the buffer and its code in
    // m_lastStatus. No NUL is added, so the caller must go by the returned count.
    m_lastError = weberr::kNone;
    return static_cast<long>(sink.used);
}

} // namespace kx::net
