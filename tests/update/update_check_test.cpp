#include "profile/json_helpers.h"
#include "support/http_test_server.h"
#include "support/temp_dir.h"
#include "update/update_check.h"
#include "update/update_request.h"
#include "update/update_time_file.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <thread>

namespace kx::update {
namespace {

using namespace std::chrono_literals;
using test::HttpAnswer;
using test::HttpRequest;
using test::HttpTestServer;

UpdateTarget Device(int format, int installed) {
    return {format, 1, installed, "ZENTH", "Lorien", "MS", "MS", ""};
}
UpdateTarget Program(int installed, const std::string& text) {
    return {0, 1, installed, "ZENTH", "ALL", "Gaming device", "AP", text};
}

std::string Reply(const std::string& version, const std::string& versionName = "1.0.3",
                  const std::string& name = "MS_fw",
                  const std::string& path = "https://dl.example.com/MS_fw.bin") {
    Json::Value v(Json::objectValue);
    v["path"] = path;
    v["name"] = name;
    v["version_name"] = versionName;
    v["version"] = version;
    v["device_id"] = 7;
    return Json::writeString(Json::StreamWriterBuilder(), v);
}

class UpdateCheckTest : public ::testing::Test {
protected:
    void SetUp() override {
        setenv("no_proxy", "127.0.0.1,localhost", 1);
        setenv("XDG_CACHE_HOME", dir.Path().c_str(), 1);
    }
    test::TempDir dir;
    net::WebClient client;
};

TEST(UpdateTargets, BuiltFromThePagesAndTheProgram) {
    std::array<PageVersion, kPageCount> pages{};
    pages[0] = {true, 0x0102, false};  // mouse, wired
    pages[1] = {true, 0x0200, true};   // keyboard through its receiver
    pages[2] = {false, 0x0300, false}; // pad not connected
    const auto targets = BuildUpdateTargets(pages, 10, "0.1.0");
    ASSERT_EQ(targets.size(), 3u);
    EXPECT_EQ(ApplicationKey(targets[0]), "ZENTH_1_Lorien_MS_1");
    EXPECT_EQ(targets[0].installedVersion, 0x0102);
    EXPECT_EQ(ApplicationKey(targets[1]), "ZENTH_1_Marsen_Gaming device_-1");
    EXPECT_TRUE(targets[2].IsApplication());
    EXPECT_EQ(ApplicationKey(targets[2]), "ZENTH_0_ALL_Gaming device_1");
    EXPECT_EQ(InstalledText(targets[2]), "V0.1.0");
    EXPECT_EQ(InstalledText(targets[0]), "V0102");
    EXPECT_EQ(ApplicationKey(Device(1, 0)), "NULL");
    EXPECT_TRUE(BuildUpdateTargets({}, 0, "").empty()) << "nothing present, nothing asked";
}

TEST(UpdateRequest, BodyCarriesItsZeroByte) {
    const auto hex = UpdateRequestBody("ZENTH_1_Lorien_MS_1", 0x0102, true);
    EXPECT_EQ(std::string(hex.begin(), hex.end()),
              std::string("app_key=ZENTH_1_Lorien_MS_1&version=102\0", 40));
    const auto dec = UpdateRequestBody("K", 102, false);
    EXPECT_EQ(std::string(dec.begin(), dec.end()), std::string("app_key=K&version=102\0", 22));
    EXPECT_EQ(UpdateRequestUrl("https://u.example.com/api/"), "https://u.example.com/api/updates");
}

TEST_F(UpdateCheckTest, VersionExamplesAndTheRequestOnTheWire) {
    struct Case {
        UpdateTarget target;
        std::string version;
        RowState state;
        const char* installed;
        const char* offered;
    };
    const Case cases[] = {
        {Device(1, 0x0102), "0103", RowState::NeedUpdate, "V0102", "V0103"},
        {Device(1, 0x0102), "0102", RowState::UpToDate, "V0102", ""},
        {Device(1, 0x0102), "0a00", RowState::NeedUpdate, "V0102", "V0a00"},
        {Device(1, 0x0102), "00ff", RowState::UpToDate, "V0102", ""},
        {Program(102, "V1.0.2"), "102", RowState::UpToDate, "V1.0.2", ""},
        {Program(102, "V1.0.2"), "103", RowState::NeedUpdate, "V1.0.2", "V1.0.3"},
        {Program(102, "V1.0.2"), "99", RowState::UpToDate, "V1.0.2", ""},
    };
    for (const Case& c : cases) {
        HttpTestServer server([&](const HttpRequest&) {
            return HttpAnswer{200, Reply(c.version)};
        });
        const CheckResult r = CheckUpdate(client, server.Url(), c.target);
        EXPECT_TRUE(r.answered) << c.version;
        EXPECT_EQ(r.info.state, c.state) << c.version;
        EXPECT_EQ(r.info.installedText, c.installed);
        EXPECT_EQ(r.info.offeredText, c.offered) << c.version;
        EXPECT_EQ(r.info.deviceId, 7);
        EXPECT_EQ(r.info.path, "https://dl.example.com/MS_fw.bin");
        EXPECT_EQ(r.info.localFile,
                  (std::filesystem::path(dir.Path()) / "Kestrelix/UpdateData/MS_fw.exe").string());
        const auto requests = server.Requests();
        ASSERT_EQ(requests.size(), 1u);
        const auto body = UpdateRequestBody(ApplicationKey(c.target), c.target.installedVersion,
                                            c.target.Hexadecimal());
        EXPECT_EQ(requests[0].target, "/api/updates");
        EXPECT_EQ(requests[0].body, std::string(body.begin(), body.end()));
        EXPECT_EQ(requests[0].Count("Content-Length: " + std::to_string(body.size())), 1);
    }
}

TEST_F(UpdateCheckTest, AnswersThatAreNoAnswer) {
    const std::string big = R"({"path":"https://a/b","name":")" + std::string(110000, 'n') +
                            R"(","version_name":"1","version":"0103","device_id":1})";
    const std::pair<const char*, HttpAnswer> cases[] = {
        {"non-JSON", {200, "<html>maintenance</html>"}},
        {"array", {200, "[1]"}},
        {"empty", {200, ""}},
        {"version a number",
         {200, R"({"path":"","name":"a","version_name":"1","version":259,"device_id":1})"}},
        {"device_id a text",
         {200, R"({"path":"","name":"a","version_name":"1","version":"0103","device_id":"1"})"}},
        {"member missing", {200, R"({"path":"","name":"a","version":"0103","device_id":1})"}},
        {"version not hex", {200, Reply("01z3")}},
        {"status 500 with a good body", {500, Reply("0103")}},
        {"status 404", {404, Reply("0103")}},
        {"over 100 KB", {200, big}},
    };
    for (const auto& [what, answer] : cases) {
        HttpTestServer server([answer](const HttpRequest&) { return answer; });
        const CheckResult r = CheckUpdate(client, server.Url(), Device(1, 0x0102));
        EXPECT_FALSE(r.answered) << what;
        EXPECT_EQ(r.info.state, RowState::UpToDate) << what;
        EXPECT_EQ(r.info.installedText, "V0102") << what;
        EXPECT_TRUE(r.info.offeredText.empty()) << what;
    }
}

// A newer version is offered each time; one whose name is empty, or is no
// plain file name, names no download: the row keeps its placeholder.
TEST_F(UpdateCheckTest, HostileNameAndPathAreTamed) {
    struct Case {
        std::string name, path, safeName, safePath;
    };
    const Case cases[] = {
        {"../../.bashrc", "https://dl.example.com/x", ".bashrc", "https://dl.example.com/x"},
        {"..\\..\\evil", "http://dl.example.com/x", "evil", ""},
        {"fw", "https://dl.example.com/a b", "fw", ""},
        {"", "https://dl.example.com/x", "", ""},
        {"..", "https://dl.example.com/x", "", ""},
        {"a/", "javascript:alert(1)", "", ""},
    };
    for (const Case& c : cases) {
        const std::string body = Reply("0103", "1", c.name, c.path);
        HttpTestServer server([&](const HttpRequest&) { return HttpAnswer{200, body}; });
        const CheckResult r = CheckUpdate(client, server.Url(), Device(1, 0x0102));
        ASSERT_TRUE(r.answered) << c.name << ": the server did answer";
        EXPECT_EQ(r.info.name, c.safeName);
        EXPECT_EQ(r.info.path, c.safePath) << c.path;
        if (!c.safeName.empty()) {
            EXPECT_EQ(r.info.state, RowState::NeedUpdate) << c.name;
            EXPECT_EQ(r.info.offeredText, "V0103");
            EXPECT_EQ(std::filesystem::path(r.info.localFile).parent_path(),
                      std::filesystem::path(dir.Path()) / "Kestrelix/UpdateData");
        } else {
            EXPECT_EQ(r.info.state, RowState::UpToDate) << c.name;
            EXPECT_STREQ(RowStateText(r.info.state), "UpdateOkText");
            EXPECT_EQ(r.info.installedText, "V0102");
            EXPECT_TRUE(r.info.offeredText.empty()) << c.name;
            EXPECT_EQ(r.info.deviceId, 0) << c.name;
            EXPECT_TRUE(r.info.localFile.empty());
        }
    }
}

// The whole check: a server answering per application key.
TEST_F(UpdateCheckTest, RowStatesPageStatusAndTheDate) {
    HttpTestServer server([](const HttpRequest& r) {
        if (r.body.find("Lorien") != std::string::npos)
            return HttpAnswer{200, Reply("0103")};
        if (r.body.find("Marsen") != std::string::npos)
            return HttpAnswer{200, Reply("0200")};
        return HttpAnswer{500, ""};
    });
    const std::vector<UpdateTarget> targets = {
        Device(1, 0x0102),
        {1, -1, 0x0200, "ZENTH", "Marsen", "Gaming device", "Gaming device", ""},
        Program(10, "V0.1.0")};
    const auto dateFile = std::filesystem::path(dir.Path()) / "Kestrelix" / kUpdateTimeFile;
    std::vector<PageStatus> statuses;
    std::vector<UpdateRow> placeholders, final;
    std::vector<int> filled;
    PageStatus end = PageStatus::Checking;
    const UpdateCheckSink sink{
        [&](PageStatus s) { statuses.push_back(s); },
        [&](const std::vector<UpdateRow>& rows) { placeholders = rows; },
        [&](int k, const UpdateRow&) { filled.push_back(k); },
        [&](const std::vector<UpdateRow>& rows, PageStatus s) { final = rows, end = s; }};
    ASSERT_TRUE(RunUpdateCheck(targets, {server.Url(), dateFile}, sink));
    EXPECT_EQ(statuses, std::vector<PageStatus>{PageStatus::Checking});
    ASSERT_EQ(placeholders.size(), 3u);
    for (const auto& row : placeholders) {
        EXPECT_EQ(row.info.state, RowState::UpToDate);
        EXPECT_STREQ(RowText(row), "LessUpdateText") << "not asked yet, so not up to date";
    }
    EXPECT_EQ(placeholders[2].shortName, "AP");
    EXPECT_EQ(filled, (std::vector<int>{0, 1, 2}));
    ASSERT_EQ(final.size(), 3u);
    EXPECT_EQ(final[0].info.state, RowState::NeedUpdate);
    EXPECT_TRUE(final[0].checkable && final[0].ticked);
    EXPECT_STREQ(RowText(final[0]), "NeedUpdateText");
    EXPECT_EQ(final[1].info.state, RowState::UpToDate);
    EXPECT_STREQ(RowText(final[1]), "UpdateOkText");
    EXPECT_FALSE(final[1].checkable || final[1].ticked);
    EXPECT_EQ(final[2].info.state, RowState::UpToDate);
    EXPECT_STREQ(RowText(final[2]), "UpdateNoServerText") << "its server answered 500";
    EXPECT_FALSE(final[2].checkable || final[2].ticked);
    EXPECT_EQ(end, PageStatus::HaveUpdate);
    EXPECT_EQ(ReadLastCheckDate(dateFile), TodayText());
    // A second check on the same day leaves the one date.
    ASSERT_TRUE(RunUpdateCheck(targets, {server.Url(), dateFile}, sink));
    EXPECT_EQ(json::ParseJsonFile(dateFile).getMemberNames(),
              std::vector<std::string>{"updatelasttime"});
    EXPECT_EQ(ReadLastCheckDate(dateFile), TodayText());
}

TEST_F(UpdateCheckTest, PageStatusFromWhatTheServersSaid) {
    struct Case {
        const char* what;
        std::function<HttpAnswer()> answer;
        PageStatus status;
        bool dated;
        const char* rowText;
    };
    const Case cases[] = {
        {"all current",
         [] {
             return HttpAnswer{200, Reply("0102")};
         },
         PageStatus::AllCurrent, true, "UpdateOkText"},
        {"all broken",
         [] {
             return HttpAnswer{200, "[1]"};
         },
         PageStatus::NoServer, false, "UpdateNoServerText"},
        {"all failing",
         [] {
             return HttpAnswer{503, ""};
         },
         PageStatus::NoServer, false, "UpdateNoServerText"},
    };
    for (const Case& c : cases) {
        test::TempDir here;
        HttpTestServer server([&](const HttpRequest&) { return c.answer(); });
        PageStatus end = PageStatus::Checking;
        std::vector<UpdateRow> final;
        const auto dateFile = std::filesystem::path(here.Path()) / kUpdateTimeFile;
        ASSERT_TRUE(RunUpdateCheck(
            {Device(1, 0x0102), Device(1, 0x0102)}, {server.Url(), dateFile},
            {{}, {}, {}, [&](const auto& rows, PageStatus s) { final = rows, end = s; }}));
        EXPECT_EQ(end, c.status) << c.what;
        for (const auto& row : final) {
            EXPECT_EQ(row.info.state, RowState::UpToDate) << c.what;
            EXPECT_STREQ(RowText(row), c.rowText) << c.what;
        }
        EXPECT_EQ(std::filesystem::exists(dateFile), c.dated) << c.what;
    }
}

TEST_F(UpdateCheckTest, NoServerAtAllAndNoneConfigured) {
    const std::string refused =
        "http://127.0.0.1:" + std::to_string(test::RefusingPort()) + "/api/";
    for (const std::string& url : {refused, std::string()}) {
        PageStatus end = PageStatus::Checking;
        std::vector<UpdateRow> final;
        ASSERT_TRUE(RunUpdateCheck(
            {Device(1, 0x0102), Program(10, "V0.1.0")}, {url, {}},
            {{}, {}, {}, [&](const auto& rows, PageStatus s) { final = rows, end = s; }}));
        EXPECT_EQ(end, PageStatus::NoServer) << url;
        EXPECT_STREQ(PageStatusText(end), "NoUpdateInfoText");
        ASSERT_EQ(final.size(), 2u);
        for (const auto& row : final) {
            EXPECT_EQ(row.info.state, RowState::UpToDate) << "the placeholder stays";
            EXPECT_STREQ(RowText(row), "UpdateNoServerText") << url;
        }
    }
}

// A silent server and one sending a byte now and then: each request ends at
// its limit, the whole check at its own, and every row says its server was
// not reached instead of claiming to be current.
TEST_F(UpdateCheckTest, SlowAndSilentServersEndAtTheLimits) {
    struct Case {
        const char* what;
        HttpAnswer answer;
        std::chrono::milliseconds request, check;
    };
    const Case cases[] = {
        {"silent, request limit", {200, Reply("0103"), 20000}, 250ms, 5000ms},
        {"trickling, request limit", {200, Reply("0103"), 0, 40}, 250ms, 5000ms},
        {"silent, check limit", {200, Reply("0103"), 20000}, 5000ms, 600ms},
        {"trickling, check limit", {200, Reply("0103"), 0, 40}, 5000ms, 600ms},
    };
    const std::vector<UpdateTarget> targets = {Device(1, 0x0102), Device(1, 0x0200),
                                               Program(10, "V0.1.0")};
    for (const Case& c : cases) {
        HttpTestServer server([&c](const HttpRequest&) { return c.answer; });
        PageStatus end = PageStatus::Checking;
        std::vector<UpdateRow> final;
        CheckOptions options{server.Url(), {}};
        options.requestLimit = c.request;
        options.checkLimit = c.check;
        const auto start = std::chrono::steady_clock::now();
        ASSERT_TRUE(RunUpdateCheck(
            targets, options,
            {{}, {}, {}, [&](const auto& rows, PageStatus s) { final = rows, end = s; }}));
        const auto took = std::chrono::steady_clock::now() - start;
        const auto bound = std::min(c.request * static_cast<int>(targets.size()), c.check);
        EXPECT_LT(took, bound + 500ms) << c.what;
        EXPECT_GE(took, std::min(c.request, c.check) - 50ms) << c.what;
        EXPECT_EQ(end, PageStatus::NoServer) << c.what;
        ASSERT_EQ(final.size(), targets.size());
        for (std::size_t k = 0; k < final.size(); ++k) {
            EXPECT_FALSE(final[k].answered) << c.what;
            EXPECT_EQ(final[k].info.state, RowState::UpToDate) << c.what;
            EXPECT_EQ(final[k].info.installedText, InstalledText(targets[k])) << c.what;
            EXPECT_TRUE(final[k].info.offeredText.empty()) << c.what;
            EXPECT_STREQ(RowText(final[k]), "UpdateNoServerText") << c.what;
        }
    }
    EXPECT_EQ(CheckOptions{}.requestLimit, 30s);
    EXPECT_EQ(CheckOptions{}.checkLimit, kCheckLimit);
}

TEST_F(UpdateCheckTest, CancelStopsTheCheckAtOnce) {
    HttpTestServer server([](const HttpRequest&) { return HttpAnswer{200, Reply("0103"), 5000}; });
    net::WebCancel cancel;
    bool finished = false;
    std::thread stopper([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        cancel.Cancel();
    });
    const auto start = std::chrono::steady_clock::now();
    const bool done =
        RunUpdateCheck({Device(1, 0x0102), Device(1, 0x0102)}, {server.Url(), {}},
                       {{}, {}, {}, [&](const auto&, PageStatus) { finished = true; }}, &cancel);
    const auto took = std::chrono::steady_clock::now() - start;
    stopper.join();
    EXPECT_FALSE(done);
    EXPECT_FALSE(finished);
    EXPECT_LT(took, std::chrono::milliseconds(1000));
}

} // namespace
} // namespace kx::update
