// `kestrelix --check-updates` as a script runs it: one line per target with
// the row's status in the words of the user's interface language.
#include "support/http_test_server.h"
#include "support/process.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace kx {
namespace {

// Only the version number varies; version_name stays 1.2.0. The "102" answer therefore has to
// count as up to date against the stored 1.0.2 although its name looks newer, while "120" yields
// the update row.
std::string Reply(const std::string& version) {
    return R"({"path":"https://dl.example.com/ap.bin","name":"ap","version_name":"1.2.0",)"
           R"("version":")" +
           version + R"(","device_id":0})";
}

TEST(CheckUpdates, PrintsEachRowsStatusInTheUsersLanguage) {
    test::HttpTestServer newer([](const test::HttpRequest&) {
        return test::HttpAnswer{200, Reply("120")};
    });
    test::HttpTestServer same([](const test::HttpRequest&) {
        return test::HttpAnswer{200, Reply("102")};
    });
    test::HttpTestServer broken([](const test::HttpRequest&) {
        return test::HttpAnswer{503, "maintenance"};
    });
    const std::string refused =
        "http://127.0.0.1:" + std::to_string(test::RefusingPort()) + "/api/";
    // A found update still exits with 0; only an unreached server gives 1. An HTTP 503 must read
    // the same as a refused connection. The line is compared whole, tabs and newline included, so
    // an extra row fails the case too.
    const struct {
        std::string url;
        int language; // stored interface language, 0 for none
        const char* line;
        int exitCode;
    } cases[] = {
        {newer.Url(), 0, "AP\tV1.0.2\tV1.2.0\tUpdate available\n", 0},
        {same.Url(), 0, "AP\tV1.0.2\t-\tUp to date\n", 0},
        {same.Url(), 2052, "AP\tV1.0.2\t-\t已是最新\n", 0},
        {refused, 0, "AP\tV1.0.2\t-\tServer not reached\n", 1},
        {refused, 2052, "AP\tV1.0.2\t-\t无法连接服务器\n", 1},
        {broken.Url(), 0, "AP\tV1.0.2\t-\tServer not reached\n", 1},
    };
    // Each case gets its own home, so no language setting or cached file carries over from the
    // case before.
    for (const auto& c : cases) {
        test::TempDir home;
        std::filesystem::create_directories(home / "config/Kestrelix");
        std::ofstream ini(home / "config/Kestrelix/Kestrelix.ini");
        ini << "[General]\nDisplayVersion=1.0.2\n";
        // With 0 the key is left out altogether, which tests the language used when none is
        // stored, here expected to be English.
        if (c.language)
            ini << "LANGUAGE=" << c.language << "\n";
        // Closing flushes the stream; otherwise the text could still sit in its buffer when the
        // program starts and reads the file.
        ini.close();
        std::filesystem::create_directories(home / "vhid");
        const test::RunResult r =
            test::Run({KX_KESTRELIX, "--check-updates"},
                      {{"HOME", home.Path()},
                       {"XDG_CONFIG_HOME", home / "config"},
                       {"XDG_DATA_HOME", home / "data"},
                       {"XDG_CACHE_HOME", home / "cache"},
                       {"KESTRELIX_VHID_DIR", home / "vhid"}, // no device: the program's row alone
                       {"KESTRELIX_UPDATE_URL", c.url},
                       {"no_proxy", "127.0.0.1,localhost"}});
        EXPECT_EQ(r.out, c.line) << c.url << " " << c.language << ": " << r.err;
        EXPECT_EQ(r.exitCode, c.exitCode) << c.url;
    }
}

} // namespace
} // namespace kx
