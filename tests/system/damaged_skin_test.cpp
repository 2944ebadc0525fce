// A damaged installation: the program says what is wrong on stderr and ends
// with a failure status, never silently with success.
#include "support/process.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>

namespace kx {
namespace {

namespace fs = std::filesystem;

// A program folder like the real one, with links to its files, except that
// `damaged` (relative to it) is a file of its own with `content`.
void MirrorWithDamage(const fs::path& real, const fs::path& mirror, const fs::path& damaged,
                      const std::string& content) {
    fs::create_directories(mirror);
    const fs::path first = *damaged.begin();
    for (const auto& entry : fs::directory_iterator(real)) {
        const fs::path name = entry.path().filename();
        if (name != first)
            fs::create_symlink(fs::canonical(entry.path()), mirror / name);
    }
    if (std::distance(damaged.begin(), damaged.end()) == 1) {
        std::ofstream(mirror / first) << content;
        return;
    }
    MirrorWithDamage(real / first, mirror / first, fs::relative(damaged, first), content);
}

TEST(DamagedSkin, ProgramSaysWhatIsWrongAndFails) {
    struct Case {
        const char* file;
        std::string content;
    };
    const Case cases[] = {
        {"skin/res.xml", "<Resource><Font id=\"1\" "},
        {"skin/XML/main.xml", "<Window size=\"800,572\"><VerticalLayout>"},
        {"skin/XML/main.xml", std::string(3000, '\0')},
    };
    const fs::path real = fs::path(KX_KESTRELIX).parent_path();
    for (const Case& c : cases) {
        test::TempDir dir;
        MirrorWithDamage(real, dir / "home", c.file, c.content);
        const test::RunResult r = test::Run(
            {KX_KESTRELIX}, {{"KESTRELIX_HOME", dir / "home"},
                             {"QT_QPA_PLATFORM", "offscreen"},
                             {"XDG_RUNTIME_DIR", dir.Path()},
                             {"XDG_DATA_HOME", dir / "data"},
                             {"XDG_CONFIG_HOME", dir / "config"},
                             {"DBUS_SESSION_BUS_ADDRESS", "unix:path=" + (dir / "nobus")}});
        EXPECT_NE(r.exitCode, 0) << c.file;
        const std::string name = fs::path(c.file).filename().string();
        EXPECT_NE(r.err.find(name), std::string::npos) << c.file << ": " << r.err;
    }
}

} // namespace
} // namespace kx
