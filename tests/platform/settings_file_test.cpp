// The INI files (Kestrelix.ini, main.ini) through the safe reader: values as
// QSettings reads them; a FIFO, a file past the limit or one that cannot be
// read gives the defaults at once and is never written; a link is replaced,
// never written through; a file QSettings could not parse is kept as ".bak"
// before it is rewritten.
#include "platform/audioconf/audio_conf_lib.h"
#include "platform/file_io.h"
#include "platform/installed_version.h"
#include "platform/settings_file.h"

#include "support/hostile_files.h"
#include "support/temp_dir.h"

#include <QSettings>
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>

namespace kx {
namespace {

namespace fs = std::filesystem;
using test::FileText;
using test::IdentityOf;

// Each test gets a folder of its own through m_dir, so the same file names can be used again
// without one test seeing what another left.
class SettingsFileTest : public ::testing::Test {
protected:
    // The name may hold a subfolder, such as "new/Kestrelix.ini"; nothing is created on disk here.
    fs::path Path(const std::string& name) const { return fs::path(m_dir.Path()) / name; }
    void Write(const fs::path& path, const std::string& text) const {
        // Binary mode puts the exact bytes on disk, which the byte comparisons rely on. The
        // unnamed stream closes at the end of the statement, so the file is complete when Write
        // returns. The folder must exist already, as ofstream creates none.
        std::ofstream(path, std::ios::binary | std::ios::trunc) << text;
    }
    test::TempDir m_dir;
};

TEST_F(SettingsFileTest, ValuesReadAsQSettingsReadsThem) {
    // Keys under [General] are asked for by their bare name, those of the other sections as
    // "SECTION/key".
    const std::string text = "[General]\nLANGUAGE=520\nDisplayVersion=1.0.2\n\n"
                             "[SKINIMAGE]\nFLAGS=1\nIMAGE=image/skins/glacier.svg\n"
                             "[Headset]\nAudioConfig=alsa\n";
    Write(Path("a.ini"), text);
    const SettingsFile file(Path("a.ini"));
    EXPECT_EQ(file.Status(), SettingsStatus::Ok);
    const QSettings reference(QString::fromStdString(Path("a.ini").string()), QSettings::IniFormat);
    // Whole QVariants are compared, for the keys QSettings itself finds. With no keys found the
    // loop would pass without a check, so the literal values below pin the result as well.
    for (const QString& key : reference.allKeys())
        EXPECT_EQ(file.Value(key), reference.value(key)) << key.toStdString();
    EXPECT_EQ(file.Value("LANGUAGE").toInt(), 520);
    EXPECT_EQ(file.Value("SKINIMAGE/IMAGE").toString(), "image/skins/glacier.svg");
    // The second argument comes back only because the file has no such key.
    EXPECT_EQ(file.Value("none", 7).toInt(), 7);
    EXPECT_EQ(FileText(Path("a.ini")), text) << "reading writes nothing";
}

// Two files start with the same bytes; one is changed through SettingsFile, the other through
// QSettings, and the results must match byte for byte.
TEST_F(SettingsFileTest, WritingGivesWhatQSettingsWrites) {
    const std::string text = "[General]\nLANGUAGE=520\nOther=x y\n";
    Write(Path("ours.ini"), text);
    Write(Path("theirs.ini"), text);
    SettingsFile ours(Path("ours.ini"));
    // One key is replaced and one opens a new section, while "Other" has to come through
    // unchanged.
    ASSERT_TRUE(ours.SetValues({{"LANGUAGE", 1033}, {"SKINIMAGE/FLAGS", "1"}}));
    {
        // The block ends the life of this QSettings, whose destructor writes pending changes to
        // disk. Without it the comparison could read the file before the change.
        QSettings theirs(QString::fromStdString(Path("theirs.ini").string()), QSettings::IniFormat);
        theirs.setValue("LANGUAGE", 1033);
        theirs.setValue("SKINIMAGE/FLAGS", "1");
    }
    EXPECT_EQ(FileText(Path("ours.ini")), FileText(Path("theirs.ini")));
    // The object that wrote also answers with the new value, without being opened again.
    EXPECT_EQ(ours.Value("LANGUAGE").toInt(), 1033);
    EXPECT_FALSE(fs::exists(Path("ours.ini.bak"))) << "a file that parsed needs no copy";
    // A missing file and its folder are created.
    SettingsFile fresh(Path("new/Kestrelix.ini"));
    // Missing is a status apart from Unreadable: a missing file may be written, an unreadable one
    // may not.
    EXPECT_EQ(fresh.Status(), SettingsStatus::Missing);
    ASSERT_TRUE(fresh.SetValues({{"LANGUAGE", 520}}));
    EXPECT_EQ(SettingsFile(Path("new/Kestrelix.ini")).Value("LANGUAGE").toInt(), 520);
}

TEST_F(SettingsFileTest, TheUserFileIsWhereQSettingsKeepsIt) {
    const char* before = std::getenv("XDG_CONFIG_HOME");
    // The value is copied because setenv may invalidate the pointer that getenv returned.
    const std::optional<std::string> saved =
        before ? std::optional<std::string>(before) : std::nullopt;
    // Has to come before the reference and the calls below, which derive their paths from this
    // variable.
    setenv("XDG_CONFIG_HOME", m_dir.Path().c_str(), 1);
    const QSettings reference(QSettings::IniFormat, QSettings::UserScope, "Kestrelix", "Kestrelix");
    EXPECT_EQ(UserSettingsFile(), fs::path(reference.fileName().toStdString()));
    EXPECT_EQ(UserSettingsFile(), Path("Kestrelix/Kestrelix.ini"));
    // An empty path selects the user file; a given path comes back as it is, whether or not the
    // file exists.
    EXPECT_EQ(SettingsFileOrUser(""), UserSettingsFile());
    EXPECT_EQ(SettingsFileOrUser("/x/y.ini"), fs::path("/x/y.ini"));
    // The environment belongs to the whole process, so it is put back for later tests. A variable
    // that was not set is removed, since an empty one is a different state. The checks above are
    // EXPECT, so a failure still reaches this point.
    if (saved)
        setenv("XDG_CONFIG_HOME", saved->c_str(), 1);
    else
        unsetenv("XDG_CONFIG_HOME");
}

// Each form in the place of the file gives the defaults and is left exactly as it was.
TEST_F(SettingsFileTest, WhatCannotBeReadGivesTheDefaultsAndIsNeverWritten) {
    // make puts the form at the given path. byPermissionOnly marks a form that only its permission
    // bits make unreadable, which does not hold for root.
    const struct {
        const char* what;
        std::function<void(const fs::path&)> make;
        bool byPermissionOnly = false;
    } forms[] = {
        {"a FIFO", [](const fs::path& p) { ASSERT_TRUE(test::MakeFifo(p)); }},
        {"100 MB",
         [](const fs::path& p) {
             // The text at the start is valid INI. A reader that parsed just the beginning would
             // return 1033, so the missing value below shows that nothing was taken.
             test::MakeSparseFile(p, 100u << 20, "[General]\nLANGUAGE=1033\n");
         }},
        {"just past the limit",
         [](const fs::path& p) {
             // One byte over the limit, the smallest size that has to be refused.
             test::MakeSparseFile(p, fileio::kMaxSettingsFileSize + 1,
                                  "[General]\nLANGUAGE=1033\n");
         }},
        {"a folder", [](const fs::path& p) { fs::create_directory(p); }},
        {"no read permission",
         [](const fs::path& p) {
             std::ofstream(p) << "[General]\nLANGUAGE=1033\n";
             // The owner may still write, so an untouched file means SetValues declined, not that
             // the system refused it.
             fs::permissions(p, fs::perms::owner_write);
         },
         true},
    };
    for (const auto& form : forms) {
        SCOPED_TRACE(form.what);
        if (form.byPermissionOnly && test::RootReadsEverything()) {
            std::cout << "[ skipped  ] " << form.what << ": root reads any file\n";
            continue;
        }
        const fs::path path = Path("Kestrelix.ini");
        // The forms share one path, and the former one may be a file, a FIFO or a folder.
        fs::remove_all(path);
        form.make(path);
        const test::FileIdentity before = IdentityOf(path);
        std::optional<SettingsFile> file;
        // Starts as true, so the check below passes only if SetValues really returned false.
        bool written = true;
        // Opening a FIFO for reading normally waits for a writer. The whole use is therefore
        // timed: opening, writing and the two other readers of this file.
        EXPECT_TRUE(test::ReturnsPromptly(
            [&] {
                file.emplace(path);
                written = file->SetValues({{"LANGUAGE", 520}});
                InstalledVersionText(path.string());
                audioconf::ConfiguredBackend(path.string());
            },
            {path}))
            << "blocked on the file";
        EXPECT_EQ(file->Status(), SettingsStatus::Unreadable);
        EXPECT_FALSE(file->Value("LANGUAGE").isValid()) << "the defaults";
        EXPECT_FALSE(written);
        EXPECT_EQ(IdentityOf(path), before) << "the file is left as it was";
        EXPECT_FALSE(fs::exists(Path("Kestrelix.ini.bak")));
        // The other readers fall back too: the version to that of the build, the backend to
        // "simulated".
        EXPECT_EQ(InstalledVersionText(path.string()), BuildVersionText());
        EXPECT_EQ(audioconf::ConfiguredBackend(path.string()), "simulated");
        fs::permissions(path, fs::perms::owner_all, fs::perm_options::add);
    }
}

TEST_F(SettingsFileTest, ALinkIsReplacedAndItsTargetOutsideTheFolderIsNotWritten) {
    fs::create_directory(Path("outside"));
    fs::create_directory(Path("data"));
    const std::string theirs = "[General]\nsecret=1\n";
    Write(Path("outside/target.ini"), theirs);
    const fs::path link = Path("data/main.ini");
    fs::create_symlink(Path("outside/target.ini"), link);
    SettingsFile file(link);
    // Only the write treats a link differently; reading follows it to the target.
    EXPECT_EQ(file.Value("secret").toInt(), 1) << "a link is read like any file";
    ASSERT_TRUE(file.SetValues({{"SKINIMAGE/FLAGS", "1"}}));
    // The save leaves a regular file in place of the link, holding the target's old values plus
    // the new one, while the target keeps its bytes.
    EXPECT_FALSE(fs::is_symlink(link));
    EXPECT_EQ(FileText(Path("outside/target.ini")), theirs);
    const SettingsFile after(link);
    EXPECT_EQ(after.Value("SKINIMAGE/FLAGS").toString(), "1");
    EXPECT_EQ(after.Value("secret").toInt(), 1) << "what the file held is kept";
}

// What QSettings cannot parse it drops when it writes: the file as it was is
// kept as ".bak" first, and the values that did parse stay.
TEST_F(SettingsFileTest, AFileThatDidNotParseIsKeptAsBakBeforeItIsRewritten) {
    const struct {
        const char* what;
        std::string text;
    } forms[] = {
        {"a line without a value", "[General]\nLANGUAGE=1033\nwhat is this\n"},
        {"an unclosed section", "[General\nLANGUAGE=1033\n"},
        {"not UTF-8", "[General]\nLANGUAGE=1033\nname=\xff\xfe\x80\n"},
    };
    for (const auto& form : forms) {
        SCOPED_TRACE(form.what);
        const fs::path path = Path("main.ini");
        // A copy left by the previous form would hide a missing one in this round.
        fs::remove(Path("main.ini.bak"));
        Write(path, form.text);
        SettingsFile file(path);
        ASSERT_TRUE(file.SetValues({{"SKINIMAGE/FLAGS", "0"}}));
        // The copy is compared as raw bytes, which matters for the text that is not UTF-8.
        EXPECT_EQ(FileText(Path("main.ini.bak")), form.text);
        EXPECT_EQ(SettingsFile(path).Value("SKINIMAGE/FLAGS").toString(), "0");
    }
}

} // namespace
} // namespace kx
