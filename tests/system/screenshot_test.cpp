// The program started as the README's run command starts it where no display exists.
#include "support/process.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

namespace kx {
namespace {

uint32_t BigEndian(const std::string& b, size_t at) {
    return (uint32_t(uint8_t(b[at])) << 24) | (uint32_t(uint8_t(b[at + 1])) << 16) |
           (uint32_t(uint8_t(b[at + 2])) << 8) | uint32_t(uint8_t(b[at + 3]));
}

// A private runtime folder and no session bus: the instance guard falls back to
// a lock file there, so parallel runs do not see each other.
std::map<std::string, std::string> IsolatedEnvironment(const test::TempDir& dir) {
    return {{"QT_QPA_PLATFORM", "offscreen"},
            {"XDG_RUNTIME_DIR", dir.Path()},
            {"XDG_DATA_HOME", dir / "data"},
            {"XDG_CONFIG_HOME", dir / "config"},
            {"DBUS_SESSION_BUS_ADDRESS", "unix:path=" + (dir / "nobus")}};
}

TEST(Screenshot, DemoWindowIsSavedAsPng) {
    test::TempDir dir;
    const std::string file = dir / "shot.png";
    const test::RunResult r =
        test::Run({KX_KESTRELIX, "--demo", "--screenshot", file}, IsolatedEnvironment(dir));
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_NE(r.out.find("screenshot saved to " + file), std::string::npos) << r.out;
    std::ifstream in(file, std::ios::binary);
    const std::string png((std::istreambuf_iterator<char>(in)), {});
    ASSERT_GT(png.size(), 24u);
    EXPECT_EQ(png.substr(1, 3), "PNG");
    // Fitted to its monitor after start-up: 1000 x 640 at 96 dpi.
    EXPECT_EQ(BigEndian(png, 16), 1000u) << "width";
    EXPECT_EQ(BigEndian(png, 20), 640u) << "height";
    EXPECT_GT(png.size(), 10000u) << "a painted window, not an empty image";
}

uint32_t PngWidth(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    const std::string png((std::istreambuf_iterator<char>(in)), {});
    return png.size() > 24 && png.substr(1, 3) == "PNG" ? BigEndian(png, 16) : 0;
}

// The tour: a picture of every device page with each of its tabs, named for
// what it shows, and of the four windows, at the window's size.
TEST(Screenshot, TourSavesEveryPageTabAndWindow) {
    const char* pages[] = {"keyboard-lighting", "keyboard-keys",        "keyboard-macros",
                           "keyboard-system",   "mouse-lighting",       "mouse-keys",
                           "mouse-macros",      "mouse-system",         "mouse-performance",
                           "mouse-recoil",      "mousepad-lighting",    "headset-lighting",
                           "headset-sound",     "headset-voice-changer"};
    const char* windows[] = {"settings", "music", "colour-picker", "about"};
    for (const char* size : {"", "1500x960"}) {
        test::TempDir dir;
        const std::filesystem::path tour = dir / "tour";
        std::vector<std::string> args = {KX_KESTRELIX, "--demo", "--screenshot-tour", tour};
        if (*size) {
            args.push_back("--window-size");
            args.push_back(size);
        }
        auto env = IsolatedEnvironment(dir);
        env["KESTRELIX_UPDATE_URL"] = "http://127.0.0.1:9/"; // nothing asked of the internet
        const test::RunResult r = test::Run(args, env);
        ASSERT_EQ(r.exitCode, 0) << r.out << r.err;
        const uint32_t width = *size ? 1500 : 1000;
        for (const char* page : pages) {
            const std::filesystem::path file = tour / (std::string(page) + ".png");
            EXPECT_NE(r.out.find("saved " + file.string()), std::string::npos) << page;
            EXPECT_EQ(PngWidth(file), width) << page;
        }
        for (const char* window : windows)
            EXPECT_GT(PngWidth(tour / (std::string(window) + ".png")), 0u) << window;
        EXPECT_EQ(std::distance(std::filesystem::directory_iterator(tour),
                                std::filesystem::directory_iterator()),
                  std::size(pages) + std::size(windows))
            << "one picture per screen";
    }
}

TEST(Screenshot, TourIntoAFolderThatCannotBeMadeFails) {
    test::TempDir dir;
    std::ofstream(dir / "file") << "x";
    const test::RunResult r = test::Run({KX_KESTRELIX, "--demo", "--screenshot-tour",
                                         (std::filesystem::path(dir / "file") / "tour").string()},
                                        IsolatedEnvironment(dir));
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_NE(r.out.find("cannot make the folder"), std::string::npos) << r.out;
}

// A clean start says nothing on stderr: no warning from Qt about the
// pictures or about raising a window the platform cannot stack.
TEST(Screenshot, DemoStartPrintsNothingOnStandardError) {
    test::TempDir dir;
    const std::string file = dir / "shot.png";
    const test::RunResult r = test::Run({KX_KESTRELIX, "--demo", "--screenshot", file},
                                        IsolatedEnvironment(dir), {"KESTRELIX_DEBUG"});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_TRUE(std::filesystem::exists(file));
    EXPECT_EQ(r.err, "");
}

// A save killed half-way leaves its temporary file; the next start removes
// it, and nothing else in the data folder.
TEST(Screenshot, StartRemovesTemporariesOfKilledSaves) {
    test::TempDir dir;
    const std::filesystem::path folder =
        std::filesystem::path(dir / "data") / "Kestrelix" / "keyboard";
    std::filesystem::create_directories(folder);
    const auto stale = folder / ".2026_01_01.Json.999999999.1.tmp"; // its writer is gone
    const auto kept = folder / "notes.tmp";
    std::ofstream(stale) << "{";
    std::ofstream(kept) << "mine";
    const test::RunResult r =
        test::Run({KX_KESTRELIX, "--screenshot", dir / "shot.png"}, IsolatedEnvironment(dir));
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_FALSE(std::filesystem::exists(stale));
    EXPECT_TRUE(std::filesystem::exists(kept));
}

TEST(Screenshot, UnwritableTargetFails) {
    test::TempDir dir;
    const test::RunResult r = test::Run({KX_KESTRELIX, "--screenshot", dir / "no/such/dir/x.png"},
                                        IsolatedEnvironment(dir));
    EXPECT_EQ(r.exitCode, 1);
}

} // namespace
} // namespace kx
