// `--check-updates` without a window: its lines in the words of the language
// file, and its end at the check's limits however the server behaves.
#include "app/check_updates_command.h"

#include "support/http_test_server.h"
#include "support/temp_dir.h"
#include "ui/resource_context.h"

#include <gtest/gtest.h>

#include <chrono>
#include <sstream>

namespace kx {
namespace {

using namespace std::chrono_literals;
using test::HttpAnswer;
using test::HttpRequest;
using test::HttpTestServer;

// The version is spliced in between two raw strings, while version_name stays "1.0.3". The
// expected output shows V0103, so the line is built from version.
std::string Reply(const std::string& version) {
    return R"({"path":"https://dl.example.com/f.bin","name":"fw","version_name":"1.0.3",)"
           R"("version":")" +
           version + R"(","device_id":3})";
}

TEST(CheckUpdatesCommand, WordsAndLimits) {
    // Keeps a proxy set in the environment from taking the requests meant for the local server.
    setenv("no_proxy", "127.0.0.1,localhost", 1);
    test::TempDir dir;
    // Sends whatever goes to the user's cache directory into the temporary one.
    setenv("XDG_CACHE_HOME", dir.Path().c_str(), 1);
    ui::CResourceContext context;
    context.SetResourcePath(QStringLiteral(KX_SKIN_DIR));
    ASSERT_TRUE(context.Resources().LoadLanguage(QStringLiteral("lan_en.xml")));
    // The lookup refers to the context, which must outlive every run below.
    const TextLookup english = [&context](const char* key) {
        return context.Resources().GetText(QString::fromLatin1(key)).toStdString();
    };
    const std::vector<update::UpdateTarget> targets = {
        {1, 1, 0x0102, "ZENTH", "Lorien", "MS", "MS", ""},
        {0, 1, 10, "ZENTH", "ALL", "Gaming device", "AP", "V0.1.0"}};
    // Each target gives one line with four columns split by tabs: name, present version, offered
    // version or "-", and the result. Version 0x0102 is shown as V0102, while the second target
    // shows its own text. The silent server waits 20 s; the trickling one starts at once but sends
    // its answer slowly.
    const struct {
        const char* what;
        HttpAnswer answer;
        const char* out;
        int exitCode;
    } cases[] = {
        {"answers",
         {200, Reply("0103")},
         "MS\tV0102\tV0103\tUpdate available\nAP\tV0.1.0\t-\tUp to date\n",
         0},
        {"silent",
         {200, Reply("0103"), 20000},
         "MS\tV0102\t-\tServer not reached\nAP\tV0.1.0\t-\tServer not reached\n",
         1},
        {"trickling",
         {200, Reply("0103"), 0, 40},
         "MS\tV0102\t-\tServer not reached\nAP\tV0.1.0\t-\tServer not reached\n",
         1},
    };
    for (const auto& c : cases) {
        // The request for the program itself is told apart by "ALL" in its body; it keeps the
        // case's delays, so both targets meet the same server behaviour.
        HttpTestServer server([&c](const HttpRequest& r) {
            // The program's own version (10) is offered again: nothing newer.
            return r.body.find("ALL") != std::string::npos
                       ? HttpAnswer{c.answer.status, Reply("10"), c.answer.delayMs,
                                    c.answer.trickleMs}
                       : c.answer;
        });
        update::CheckOptions options{server.Url(), dir / "updatetime.config"};
        // The limits are far below the silent server's 20 s, so waiting it out would break the
        // 1200 ms bound below. That bound leaves room above the 500 ms for a slow machine.
        options.requestLimit = 300ms;
        options.checkLimit = 500ms;
        std::ostringstream out, err;
        const auto start = std::chrono::steady_clock::now();
        EXPECT_EQ(RunCheckUpdates(targets, options, english, out, err), c.exitCode) << c.what;
        EXPECT_LT(std::chrono::steady_clock::now() - start, 1200ms) << c.what;
        EXPECT_EQ(out.str(), c.out) << c.what;
        // An unreached server is told in the output and the exit code, not on the error stream.
        EXPECT_EQ(err.str(), "") << c.what;
    }
}

} // namespace
} // namespace kx
