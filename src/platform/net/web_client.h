// One synchronous HTTP request at a time on libcurl: a form-encoded body with
// a fixed set of headers, the raw reply body back. Proxies come from the
// environment (http_proxy, https_proxy, no_proxy); TLS certificates are always
// verified. Plain http is refused except to the loopback interface, where
// nothing crosses a network (local test servers).
#pragma once

#include <atomic>
#include <cstdint>
#include <mutex>
#include <span>
#include <string>
#include <string_view>

namespace kx::net {

// Cancels the request running with it from another thread, at once.
class WebCancel {
public:
    void Cancel();
    bool IsCancelled() const { return m_cancelled.load(); }
    void Reset() { m_cancelled = false; }

private:
    friend class WebClient;
    void Attach(void* multi);
    std::atomic<bool> m_cancelled{false};
    std::mutex m_lock;
    void* m_multi = nullptr; // the running request's CURLM, under m_lock
};

// The longest a request may take from start to end, whatever the server
// does: one trickling a few bytes a second never trips the stall limit.
inline constexpr long kRequestLimitMs = 30000;

struct WebSettings {
    std::string agent = "Kestrelix/1.0";
    long connectTimeoutMs = 60000;
    // Send and receive: a transfer that moves fewer than 1 byte a second for
    // this long fails.
    long stallTimeoutMs = 30000;
    long totalTimeoutMs = kRequestLimitMs;
};

// Last error codes of our own; a libcurl failure stores its CURLcode + 1000.
namespace weberr {
inline constexpr int kNone = 0;
inline constexpr int kEmptyUrl = 3;
inline constexpr int kBadMethod = 87;
inline constexpr int kRefusedUrl = 2; // not http(s), or http beyond loopback
inline constexpr int kReplyTooLarge = 8;
inline constexpr int kCancelled = 1223;
inline constexpr int kCurlBase = 1000;
} // namespace weberr

// Written into the reply when the request could not be sent at all.
inline constexpr std::string_view kNoLinkServer = "NO_LINK_SERVER";

class WebClient {
public:
    // Back to the default settings and no last error.
    void WebReset();
    // method "GET" or "POST" (case ignored). The reply body goes into `reply`
    // (never past its end); returns its length, 0 when the request was sent
    // but no reply came (or it did not fit), or -1 for a refused request.
    // When it could not be sent, `reply` starts with "NO_LINK_SERVER\0".
    long WebRequest(std::string_view method, const std::string& url,
                    std::span<const std::uint8_t> body, std::span<char> reply,
                    WebCancel* cancel = nullptr);
    int WebLastError() const { return m_lastError; }
    // The HTTP status of the last reply, 0 when none came.
    long WebLastStatus() const { return m_lastStatus; }
    WebSettings& Settings() { return m_settings; }

    // Whether the client may ask this URL: https anywhere, http only to a
    // loopback host (127.0.0.0/8, ::1, localhost).
    static bool UrlAllowed(const std::string& url);

private:
    WebSettings m_settings;
    int m_lastError = 0;
    long m_lastStatus = 0;
};

} // namespace kx::net
