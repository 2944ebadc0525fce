#include "platform/net/web_client.h"
#include "support/http_test_server.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <thread>
#include <vector>

namespace kx::net {
namespace {

using test::HttpAnswer;
using test::HttpRequest;
using test::HttpTestServer;

class WebClientTest : public ::testing::Test {
protected:
    // The test server is on loopback; a proxy of the machine must not take it.
    void SetUp() override { setenv("no_proxy", "127.0.0.1,localhost,::1", 1); }
    std::vector<char> reply = std::vector<char>(1024, '\0');
    WebClient client;
};

std::span<const std::uint8_t> Bytes(const std::string& s) {
    return {reinterpret_cast<const std::uint8_t*>(s.data()), s.size()};
}

TEST_F(WebClientTest, PostSendsBodyWithItsNulAndTheThreeHeadersOnce) {
    HttpTestServer server([](const HttpRequest&) { return HttpAnswer{200, R"({"a":1})"}; });
    const std::string body("app_key=x&version=102\0", 22);
    client.WebReset();
    const long n = client.WebRequest("post", server.Url("/api/updates"), Bytes(body), reply);
    ASSERT_EQ(n, 7);
    EXPECT_EQ(std::string(reply.data(), 7), R"({"a":1})");
    EXPECT_EQ(client.WebLastStatus(), 200);
    EXPECT_EQ(client.WebLastError(), weberr::kNone);
    const auto requests = server.Requests();
    ASSERT_EQ(requests.size(), 1u);
    const HttpRequest& r = requests[0];
    EXPECT_EQ(r.raw.substr(0, 5), "POST ");
    EXPECT_EQ(r.target, "/api/updates");
    EXPECT_EQ(r.body, body) << "the terminating zero byte goes out too";
    EXPECT_EQ(r.Count("Content-Length:"), 1);
    EXPECT_EQ(r.Count("Content-Length: 22"), 1);
    EXPECT_EQ(r.Count("Content-Type: application/x-www-form-urlencoded"), 1);
    EXPECT_EQ(r.Count("Accept: application/prs.Zenth.v1+json"), 1);
    EXPECT_EQ(r.Count("Expect:"), 0);
}

TEST_F(WebClientTest, RefusedRequestsSetTheirErrorAndSendNothing) {
    struct Case {
        const char* method;
        std::string url;
        int error;
    };
    const Case cases[] = {
        {"POST", "", weberr::kEmptyUrl},
        {"PUT", "https://example.invalid/api/updates", weberr::kBadMethod},
        {"post ", "https://example.invalid/api/updates", weberr::kBadMethod},
        {"POST", "http://example.com/api/updates", weberr::kRefusedUrl},
        {"POST", "http://10.0.0.1/api/updates", weberr::kRefusedUrl},
        {"POST", "ftp://127.0.0.1/api/updates", weberr::kRefusedUrl},
        {"GET", "file:///etc/passwd", weberr::kRefusedUrl},
        {"POST", "not a url", weberr::kRefusedUrl},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(client.WebRequest(c.method, c.url, {}, reply), -1) << c.method << " " << c.url;
        EXPECT_EQ(client.WebLastError(), c.error) << c.url;
    }
}

TEST_F(WebClientTest, PlainHttpOnlyToLoopback) {
    const std::pair<const char*, bool> cases[] = {
        {"https://updates.example.com/api/", true},
        {"HTTPS://updates.example.com/api/", true},
        {"http://127.0.0.1:8080/api/", true},
        {"http://127.1.2.3/api/", true},
        {"http://localhost/api/", true},
        {"http://[::1]:99/api/", true},
        {"http://127.0.0.1.evil.com/api/", false},
        {"http://localhost.evil.com/", false},
        {"http://192.168.1.1/api/", false},
        {"gopher://127.0.0.1/", false},
    };
    for (const auto& [url, allowed] : cases)
        EXPECT_EQ(WebClient::UrlAllowed(url), allowed) << url;
}

TEST_F(WebClientTest, NothingListeningGivesNoLinkServerAndZeroBytes) {
    const int port = test::RefusingPort();
    const long n = client.WebRequest(
        "POST", "http://127.0.0.1:" + std::to_string(port) + "/api/updates", Bytes("a"), reply);
    EXPECT_EQ(n, 0);
    EXPECT_STREQ(reply.data(), "NO_LINK_SERVER");
    EXPECT_GT(client.WebLastError(), weberr::kCurlBase);
}

TEST_F(WebClientTest, ErrorStatusStillYieldsItsBodyAndStatus) {
    HttpTestServer server([](const HttpRequest&) { return HttpAnswer{500, "oops"}; });
    EXPECT_EQ(client.WebRequest("GET", server.Url(), {}, reply), 4);
    EXPECT_EQ(client.WebLastStatus(), 500);
    EXPECT_EQ(server.Requests().at(0).raw.substr(0, 4), "GET ");
    EXPECT_EQ(server.Requests().at(0).Count("Content-Length: 0"), 1);
}

TEST_F(WebClientTest, ReplyFillingTheBufferFitsOneByteMoreIsRefused) {
    for (const size_t size : {reply.size(), reply.size() + 1}) {
        HttpTestServer server([size](const HttpRequest&) {
            return HttpAnswer{200, std::string(size, 'x')};
        });
        std::fill(reply.begin(), reply.end(), '\0');
        const long n = client.WebRequest("POST", server.Url(), Bytes("a"), reply);
        if (size == reply.size()) {
            EXPECT_EQ(n, static_cast<long>(size));
        } else {
            EXPECT_EQ(n, 0);
            EXPECT_EQ(client.WebLastError(), weberr::kReplyTooLarge);
            EXPECT_EQ(reply[0], '\0') << "no part of a reply cut short is handed on";
        }
    }
}

TEST_F(WebClientTest, CancelEndsAWaitingRequestAtOnce) {
    HttpTestServer server([](const HttpRequest&) { return HttpAnswer{200, "{}", 5000}; });
    WebCancel cancel;
    std::thread canceller([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(150));
        cancel.Cancel();
    });
    const auto start = std::chrono::steady_clock::now();
    const long n = client.WebRequest("POST", server.Url(), Bytes("a"), reply, &cancel);
    const auto took = std::chrono::steady_clock::now() - start;
    canceller.join();
    EXPECT_EQ(n, 0);
    EXPECT_EQ(client.WebLastError(), weberr::kCancelled);
    EXPECT_LT(took, std::chrono::milliseconds(1000));
}

TEST_F(WebClientTest, StalledServerFailsAfterTheStallTime) {
    HttpTestServer server([](const HttpRequest&) { return HttpAnswer{200, "{}", 3000}; });
    client.WebReset();
    client.Settings().stallTimeoutMs = 1000;
    const long n = client.WebRequest("POST", server.Url(), Bytes("a"), reply);
    EXPECT_EQ(n, 0);
    EXPECT_EQ(client.WebLastError(), weberr::kCurlBase + 28) << "CURLE_OPERATION_TIMEDOUT";
}

// However the server spends the time, silent or a byte at a time (never slow
// enough for the stall limit), the request ends at its overall limit.
TEST_F(WebClientTest, EveryRequestEndsAtItsOverallLimit) {
    EXPECT_EQ(WebSettings{}.totalTimeoutMs, kRequestLimitMs);
    EXPECT_EQ(kRequestLimitMs, 30000);
    struct Case {
        const char* what;
        HttpAnswer answer;
        long limitMs;
        long length; // what the request gives back
    };
    const std::string body(200, 'x');
    const Case cases[] = {
        {"a byte every 20 ms", {200, body, 0, 20}, 800, 0},
        {"silent for 5 s", {200, body, 5000, 0}, 800, 0},
        {"quick", {200, body, 0, 0}, 800, 200},
        {"a byte every 2 ms, done in time", {200, "{}", 0, 2}, 3000, 2},
    };
    for (const Case& c : cases) {
        HttpTestServer server([&c](const HttpRequest&) { return c.answer; });
        client.WebReset();
        EXPECT_EQ(client.Settings().totalTimeoutMs, kRequestLimitMs) << "back to the default";
        client.Settings().totalTimeoutMs = c.limitMs;
        const auto start = std::chrono::steady_clock::now();
        const long n = client.WebRequest("POST", server.Url(), Bytes("a"), reply);
        const auto took = std::chrono::steady_clock::now() - start;
        EXPECT_EQ(n, c.length) << c.what;
        EXPECT_LT(took, std::chrono::milliseconds(c.limitMs + 700)) << c.what;
        if (c.length == 0) {
            EXPECT_EQ(client.WebLastError(), weberr::kCurlBase + 28) << c.what;
        }
    }
}

} // namespace
} // namespace kx::net
